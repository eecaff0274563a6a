#include "crypto/Checksum.h"

#include <array>
#include <cstring>

#include <boost/crc.hpp>

namespace qxa {

namespace crypto {
namespace {

// Slice-by-4 tables of the non-reflected CRC-16: table k gives the effect of a
// byte followed by k zero bytes.
using Crc16Tables = std::array<std::array<uint16_t, 256>, 4>;

constexpr Crc16Tables MakeCrc16Tables() {
    Crc16Tables t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = i << 8;
        for (int b = 0; b < 8; ++b) r = (r & 0x8000) ? ((r << 1) ^ 0x1021) : (r << 1);
        t[0][i] = static_cast<uint16_t>(r);
    }
    for (unsigned k = 1; k < 4; ++k)
        for (unsigned i = 0; i < 256; ++i) {
            const unsigned prev = t[k - 1][i];
            t[k][i] = static_cast<uint16_t>((prev << 8) ^ t[0][prev >> 8]);
        }
    return t;
}

constexpr Crc16Tables kCrc16 = MakeCrc16Tables();

inline uint16_t Crc16Byte(uint16_t crc, uint8_t b) {
    return static_cast<uint16_t>((crc << 8) ^ kCrc16[0][((crc >> 8) ^ b) & 0xFF]);
}

inline uint16_t Crc16Word(uint16_t crc, uint32_t w) {  // w: four bytes, first byte lowest
    return static_cast<uint16_t>(kCrc16[3][((crc >> 8) ^ w) & 0xFF] ^ kCrc16[2][((crc & 0xFF) ^ (w >> 8)) & 0xFF] ^
                                 kCrc16[1][(w >> 16) & 0xFF] ^ kCrc16[0][w >> 24]);
}

inline uint32_t LoadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Boost keeps a reflected CRC's register in the unreflected domain: a finished
// CRC is continued from the bit-reversed complement.
inline uint32_t Reverse32(uint32_t x) {
    x = (x >> 1 & 0x55555555u) | (x & 0x55555555u) << 1;
    x = (x >> 2 & 0x33333333u) | (x & 0x33333333u) << 2;
    x = (x >> 4 & 0x0F0F0F0Fu) | (x & 0x0F0F0F0Fu) << 4;
    return __builtin_bswap32(x);
}

using Crc32cEngine = boost::crc_optimal<32, 0x1EDC6F41, 0xFFFFFFFF, 0xFFFFFFFF, true, true>;

}  // namespace

uint16_t Crc16CcittUpdate(uint16_t crc, const void* data, std::size_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p) return crc;
    while (length && (reinterpret_cast<std::uintptr_t>(p) & 7)) {
        crc = Crc16Byte(crc, *p++);
        --length;
    }
    while (length >= 16) {
        crc = Crc16Word(crc, LoadLe32(p));
        crc = Crc16Word(crc, LoadLe32(p + 4));
        crc = Crc16Word(crc, LoadLe32(p + 8));
        crc = Crc16Word(crc, LoadLe32(p + 12));
        p += 16;
        length -= 16;
    }
    while (length--) crc = Crc16Byte(crc, *p++);
    return crc;
}

uint32_t Crc32cUpdate(uint32_t previous, const void* data, std::size_t length) {
    Crc32cEngine crc;
    crc.reset(Reverse32(~previous));
    if (data && length) crc.process_bytes(data, length);
    return crc.checksum();
}

uint32_t Crc32Update(uint32_t previous, const void* data, std::size_t length) {
    boost::crc_32_type crc;
    crc.reset(Reverse32(~previous));
    if (data && length) crc.process_bytes(data, length);
    return crc.checksum();
}

}  // namespace crypto

}  // namespace qxa
