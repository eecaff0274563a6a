#include "crypto/Checksum.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
    return static_cast<uint16_t>((kCrc16[15][b0] ^ kCrc16[14][b1] ^ kCrc16[13][p[2]] ^ kCrc16[12][p[3]]) ^
                                 (kCrc16[11][p[4]] ^ kCrc16[10][p[5]] ^ kCrc16[9][p[6]] ^ kCrc16[8][p[7]]) ^
                                 (kCrc16[7][p[8]] ^ kCrc16[6][p[9]] ^ kCrc16[5][p[10]] ^ kCrc16[4][p[11]]) ^
                                 (kCrc16[3][p[12]] ^ kCrc16[2][p[13]] ^ kCrc16[1][p[14]] ^ kCrc16[0][p[15]]));
}

#if defined(__x86_64__)
// x^n mod P for the CRC-16 polynomial, P = x^16 + x^12 + x^5 + 1.
constexpr uint64_t XPowModP(unsigned n) {
    uint32_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r & 0x10000) r ^= 0x11021;
    }
    return r;
}

// Sixteen message bytes as a 128-bit polynomial, the first byte highest.
[[gnu::target("pclmul,ssse3")]] inline __m128i Load(const uint8_t* at, __m128i reverse) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), reverse);
}

// x^n acc + next mod P, with k = {x^n, x^(n + 64)} mod P (low, high).
[[gnu::target("pclmul,ssse3")]] inline __m128i Fold(__m128i acc, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(acc, k, 0x11), _mm_clmulepi64_si128(acc, k, 0x00)), next);
}

// Folding with carry-less multiplies. The message is read as one polynomial,
// first byte highest; a 128-bit accumulator A stays congruent mod P to the
// part read so far: A x^128 + B = A_hi x^192 + A_lo x^128 + B
// = A_hi (x^192 mod P) + A_lo (x^128 mod P) + B. The last accumulator is then
// sixteen message bytes of the same CRC, which the sliced tables finish.
[[gnu::target("pclmul,ssse3")]] uint16_t Crc16Clmul(uint16_t crc, const uint8_t* p, std::size_t length) {
    if (length < 32) return Crc16CcittSliced(crc, p, length);
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i k = _mm_set_epi64x(static_cast<long long>(XPowModP(192)), static_cast<long long>(XPowModP(128)));
    // The running CRC enters as the first two message bytes.
    uint8_t first[16];
    std::memcpy(first, p, 16);
    first[0] ^= static_cast<uint8_t>(crc >> 8);
    first[1] ^= static_cast<uint8_t>(crc);
    __m128i a = Load(first, reverse);
    p += 16;
    length -= 16;
    if (length >= 64) {
        // Four accumulators 64 bytes apart hide the multiplier's latency.
        const __m128i k4 = _mm_set_epi64x(static_cast<long long>(XPowModP(576)), static_cast<long long>(XPowModP(512)));
        __m128i a1 = Load(p, reverse), a2 = Load(p + 16, reverse), a3 = Load(p + 32, reverse);
        p += 48;
        length -= 48;
        for (; length >= 64; length -= 64, p += 64) {
            a = Fold(a, k4, Load(p, reverse));
            a1 = Fold(a1, k4, Load(p + 16, reverse));
            a2 = Fold(a2, k4, Load(p + 32, reverse));
            a3 = Fold(a3, k4, Load(p + 48, reverse));
        }
        a = Fold(Fold(Fold(a, k, a1), k, a2), k, a3);
    }
    for (; length >= 16; length -= 16, p += 16) a = Fold(a, k, Load(p, reverse));
    uint8_t folded[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), _mm_shuffle_epi8(a, reverse));
    return Crc16CcittSliced(Crc16CcittSliced(0, folded, 16), p, length);
}

bool HasClmul() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return has;
}
#endif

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

uint16_t Crc16CcittClmul(uint16_t crc, const void* data, std::size_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p) return crc;
#if defined(__x86_64__)
    if (HasClmul()) return Crc16Clmul(crc, p, length);
#endif
    return Crc16CcittSliced(crc, p, length);
}

uint16_t Crc16CcittUpdate(uint16_t crc, const void* data, std::size_t length) {
    return Crc16CcittClmul(crc, data, length);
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
