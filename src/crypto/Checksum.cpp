#include "crypto/Checksum.h"

#include <array>
#include <cstring>

#include <boost/crc.hpp>

namespace qxa {

namespace crypto {
namespace {

// Slice-by-16 tables of the non-reflected CRC-16: table k gives the effect of
// a byte followed by k zero bytes, so sixteen bytes take sixteen independent
// lookups instead of sixteen dependent steps.
constexpr int kSlices = 16;
using Crc16Tables = std::array<std::array<uint16_t, 256>, kSlices>;

constexpr Crc16Tables MakeCrc16Tables() {
    Crc16Tables t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = i << 8;
        for (int b = 0; b < 8; ++b) r = (r & 0x8000) ? ((r << 1) ^ 0x1021) : (r << 1);
        t[0][i] = static_cast<uint16_t>(r);
    }
    for (unsigned k = 1; k < kSlices; ++k)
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

// Sixteen bytes at once: the CRC enters the first two, byte i goes through
// the table of the 15 - i bytes after it.
inline uint16_t Crc16Block16(uint16_t crc, const uint8_t* p) {
    const unsigned b0 = p[0] ^ (crc >> 8), b1 = p[1] ^ (crc & 0xFF);
    return static_cast<uint16_t>(
        (kCrc16[15][b0] ^ kCrc16[14][b1] ^ kCrc16[13][p[2]] ^ kCrc16[12][p[3]]) ^
        (kCrc16[11][p[4]] ^ kCrc16[10][p[5]] ^ kCrc16[9][p[6]] ^ kCrc16[8][p[7]]) ^
        (kCrc16[7][p[8]] ^ kCrc16[6][p[9]] ^ kCrc16[5][p[10]] ^ kCrc16[4][p[11]]) ^
        (kCrc16[3][p[12]] ^ kCrc16[2][p[13]] ^ kCrc16[1][p[14]] ^ kCrc16[0][p[15]]));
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

uint16_t Crc16CcittBytewise(uint16_t crc, const void* data, std::size_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p) return crc;
    while (length--) crc = Crc16Byte(crc, *p++);
    return crc;
}

uint16_t Crc16CcittSliced(uint16_t crc, const void* data, std::size_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p) return crc;
    for (; length >= 16; length -= 16, p += 16) crc = Crc16Block16(crc, p);
    while (length--) crc = Crc16Byte(crc, *p++);
    return crc;
}

uint16_t Crc16CcittUpdate(uint16_t crc, const void* data, std::size_t length) {
    return Crc16CcittSliced(crc, data, length);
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
