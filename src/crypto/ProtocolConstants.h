#pragma once
// Values of the wire protocol that the client and the trading server must share:
// the GOST S-box set 3, the key-stretch constants and the built-in initial
// stream key and synchro. They are defined here once; the test server includes
// this header too, so that both ends always agree.
//
// The initial stream key and synchro are secrets of the built-in cipher. They
// are a setting (StreamKeySetting) whose default comes from here; never log
// them and never copy them into other literals.
#include <array>
#include <cstdint>

namespace qxa {

namespace crypto {

// NormalizeCipherKey stretch step: rotate left by this many bits, then XOR the mask.
inline constexpr unsigned kKeyStretchRotation = 3;
inline constexpr uint8_t kKeyStretchMask = 0xA5;

// Bytes 12..15 of the fallback random seed (the seed itself also mixes in the
// system source and the clocks, so this value is not the seed's only content).
inline constexpr uint32_t kFallbackSeedConstant = 0x1619F80Au;

// S-box set 3 in expanded form: Tk substitutes byte k of a 32-bit word.
// Each table is a permutation of 0..255 that is not the product of two 4-bit
// substitutions. They were drawn once by Fisher-Yates shuffles driven by
// SHA-256 in counter mode over the labels "qxa-gost-sbox-3|T0".."|T3"
// (16-bit rejection sampling) and are fixed from then on.
using GostTables = std::array<std::array<uint8_t, 256>, 4>;
extern const GostTables kGostSBoxSet3;

// The key and synchro of the built-in stream cipher before a session key is
// agreed (login, relogin). Wiped when the setting is destroyed.
struct StreamKeySetting {
    std::array<uint8_t, 32> key{};
    std::array<uint8_t, 8> synchro{};

    StreamKeySetting() = default;
    StreamKeySetting(const StreamKeySetting&) = default;
    StreamKeySetting& operator=(const StreamKeySetting&) = default;
    ~StreamKeySetting();
};

// The default of the setting: the values the server is configured with.
StreamKeySetting DefaultStreamKeySetting();

}  // namespace crypto

}  // namespace qxa
