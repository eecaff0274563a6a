#include <gtest/gtest.h>

#include <boost/crc.hpp>

#include <cstring>
#include <random>
#include <vector>

#include "TestHex.h"
#include "crypto/CipherKey.h"
#include "crypto/Checksum.h"
#include "crypto/ProtocolConstants.h"

using namespace qxa;

using namespace crypto;
using testhex::Noise;

namespace {
const char kCheck[] = "123456789";
}  // namespace

TEST(Checksum, CatalogueCheckValues) {
    EXPECT_EQ(Crc16Ccitt(kCheck, 9), 0x29B1);
    EXPECT_EQ(Crc16Ccitt(kCheck, 0), 0xFFFF);
    EXPECT_EQ(Crc32c(kCheck, 9), 0xE3069283u);
    EXPECT_EQ(Crc32(kCheck, 9), 0xCBF43926u);
    EXPECT_EQ(Crc32(kCheck, 0), 0u);
}

// The sliced CRC-16 must equal the plain bytewise CRC for every length and
// alignment (the fast path only starts at an 8-byte boundary with 16 left).
TEST(Checksum, Crc16MatchesBytewiseAtAnyOffsetAndSplit) {
    const auto data = Noise(300, 7);
    for (std::size_t offset = 0; offset < 9; ++offset)
        for (std::size_t len : {0u, 1u, 7u, 15u, 16u, 17u, 31u, 33u, 64u, 200u, 291u}) {
            boost::crc_optimal<16, 0x1021, 0xFFFF, 0, false, false> ref;
            ref.process_bytes(data.data() + offset, len);
            ASSERT_EQ(Crc16Ccitt(data.data() + offset, len), ref.checksum()) << offset << "/" << len;
        }
    const uint16_t whole = Crc16Ccitt(data.data(), data.size());
    for (std::size_t cut = 0; cut <= data.size(); cut += 13)
        ASSERT_EQ(Crc16CcittUpdate(Crc16Ccitt(data.data(), cut), data.data() + cut, data.size() - cut), whole);
}

// Each fast path of the CRC-16 against the bytewise one on random contents,
// lengths, alignments and starting values.
TEST(Checksum, Crc16FastPathsMatchBytewise) {
    std::mt19937 rng(99);
    const auto data = Noise(5000, 11);
    for (int round = 0; round < 2000; ++round) {
        const std::size_t offset = rng() % 64;
        const std::size_t length = round < 100 ? static_cast<std::size_t>(round) : rng() % (data.size() - offset);
        const auto start = static_cast<uint16_t>(rng());
        const uint16_t expect = Crc16CcittBytewise(start, data.data() + offset, length);
        ASSERT_EQ(Crc16CcittSliced(start, data.data() + offset, length), expect) << offset << "/" << length;
        ASSERT_EQ(Crc16CcittClmul(start, data.data() + offset, length), expect) << offset << "/" << length;
        ASSERT_EQ(Crc16CcittUpdate(start, data.data() + offset, length), expect) << offset << "/" << length;
    }
    EXPECT_EQ(Crc16CcittBytewise(0x1234, nullptr, 10), 0x1234);
    EXPECT_EQ(Crc16CcittSliced(0x1234, nullptr, 10), 0x1234);
    EXPECT_EQ(Crc16CcittClmul(0x1234, nullptr, 10), 0x1234);
}

TEST(Checksum, Crc32UpdateContinuesAFinishedCrc) {
    const auto data = Noise(1000, 9);
    for (std::size_t cut : {0u, 1u, 8u, 500u, 999u, 1000u}) {
        EXPECT_EQ(Crc32Update(Crc32(data.data(), cut), data.data() + cut, data.size() - cut),
                  Crc32(data.data(), data.size()));
        EXPECT_EQ(Crc32cUpdate(Crc32c(data.data(), cut), data.data() + cut, data.size() - cut),
                  Crc32c(data.data(), data.size()));
    }
}

namespace {
uint8_t Stretched(uint8_t from, int addend) {
    const auto sum = static_cast<uint8_t>(from + addend);
    return static_cast<uint8_t>(static_cast<uint8_t>(sum << kKeyStretchRotation | sum >> (8 - kKeyStretchRotation)) ^
                                kKeyStretchMask);
}
}  // namespace

TEST(NormalizeCipherKey, CutsCopiesAndStretches) {
    const auto key = Noise(40, 3);
    uint8_t out[40];

    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(NormalizeCipherKey(key.data(), 40, 32, out), 1);
    EXPECT_EQ(0, std::memcmp(out, key.data(), 32));
    EXPECT_EQ(out[32], 0xEE);  // nothing past the wanted length

    EXPECT_EQ(NormalizeCipherKey(key.data(), 32, 32, out), 0);
    EXPECT_EQ(0, std::memcmp(out, key.data(), 32));

    // 20 -> 32: byte 20 + j is made from byte j with the addend 12 - j.
    EXPECT_EQ(NormalizeCipherKey(key.data(), 20, 32, out), 0);
    EXPECT_EQ(0, std::memcmp(out, key.data(), 20));
    for (int j = 0; j < 12; ++j) EXPECT_EQ(out[20 + j], Stretched(key[j], 12 - j)) << j;

    // 1 -> 32: each byte from the one just before it, itself stretched.
    EXPECT_EQ(NormalizeCipherKey(key.data(), 1, 32, out), 0);
    for (int i = 1; i < 32; ++i) EXPECT_EQ(out[i], Stretched(out[i - 1], 32 - i)) << i;
}

TEST(NormalizeCipherKey, InPlaceAndRefusals) {
    auto key = Noise(32, 4);
    uint8_t expect[32];
    NormalizeCipherKey(key.data(), 20, 32, expect);
    auto viaNull = key;
    EXPECT_EQ(NormalizeCipherKey(key.data(), 20, 32), 0);
    EXPECT_EQ(0, std::memcmp(key.data(), expect, 32));
    // A null output buffer also means in place.
    EXPECT_EQ(NormalizeCipherKey(viaNull.data(), 20, 32, nullptr), 0);
    EXPECT_EQ(0, std::memcmp(viaNull.data(), expect, 32));

    uint8_t out[32];
    std::memset(out, 0x5A, sizeof out);
    const auto before = key;
    EXPECT_EQ(NormalizeCipherKey(key.data(), 0, 32, out), -1);
    EXPECT_EQ(NormalizeCipherKey(key.data(), 20, 0, out), -1);
    EXPECT_EQ(NormalizeCipherKey(key.data(), -5, 32, out), -1);
    EXPECT_EQ(NormalizeCipherKey(nullptr, 20, 32, out), -1);
    EXPECT_EQ(NormalizeCipherKey(key.data(), 0, 32, nullptr), -1);
    EXPECT_EQ(key, before);
    for (uint8_t b : out) ASSERT_EQ(b, 0x5A);
}
