#include "crypto/Gost28147.h"

#include <bit>
#include <cstring>
#include <utility>

#include <openssl/crypto.h>

#include "crypto/CipherKey.h"
#include "crypto/ProtocolConstants.h"

namespace qxa {

namespace crypto {
namespace {

// Compact sets: rows K8 .. K1, 16 entries each.
constexpr uint8_t kSetDesRows[128] = {
    14, 4,  13, 1,  2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0,  7,   // K8: DES S1 row 0
    15, 1,  8,  14, 6,  11, 3,  4,  9,  7,  2,  13, 12, 0,  5,  10,  // K7: S2
    10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,   // K6: S3
    7,  13, 14, 3,  0,  6,  9,  10, 1,  2,  8,  5,  11, 12, 4,  15,  // K5: S4
    2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0,  14, 9,   // K4: S5
    12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,  // K3: S6
    4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,   // K2: S7
    13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,   // K1: S8
};

// id-GostR3411-94-TestParamSet (RFC 4357), the S-box of RFC 5831's examples.
constexpr uint8_t kSetTestParams[128] = {
    1,  15, 13, 0,  5,  7,  10, 4,  9,  2,  3,  14, 6,  11, 8,  12,  // K8
    13, 11, 4,  1,  3,  15, 5,  9,  0,  10, 14, 7,  6,  8,  2,  12,  // K7
    4,  11, 10, 0,  7,  2,  1,  13, 3,  6,  8,  5,  9,  12, 15, 14,  // K6
    6,  12, 7,  1,  5,  15, 13, 8,  4,  10, 9,  14, 0,  3,  11, 2,   // K5
    7,  13, 10, 1,  0,  8,  9,  15, 14, 4,  6,  12, 11, 2,  5,  3,   // K4
    5,  8,  1,  13, 10, 3,  4,  2,  14, 15, 12, 7,  6,  0,  9,  11,  // K3
    14, 11, 4,  12, 6,  13, 15, 10, 2,  3,  8,  1,  0,  7,  5,  9,   // K2
    4,  10, 9,  2,  13, 8,  0,  14, 6,  11, 1,  12, 7,  15, 5,  3,   // K1
};

inline uint32_t LoadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void StoreLe32(uint8_t* p, uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 4);
    } else {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

inline uint64_t LoadBlock(const uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    } else {
        return static_cast<uint64_t>(LoadLe32(p)) | static_cast<uint64_t>(LoadLe32(p + 4)) << 32;
    }
}

inline void StoreBlock(uint8_t* p, uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 8);
    } else {
        for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

inline uint64_t Join(uint32_t n1, uint32_t n2) { return static_cast<uint64_t>(n2) << 32 | n1; }

// XORs the leading `count` bytes of the gamma block onto p (a short last block).
inline void XorPartial(uint8_t* p, uint64_t gamma, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) p[i] ^= static_cast<uint8_t>(gamma >> (8 * i));
}

// One round: n ^ f(x), f(x) = S(x) <<< 11 from the four per-byte tables, each
// with its substitution and rotation merged.
struct SubstRound {
    const uint32_t (*t)[256];
    // A lone block waits on each round: the lookups are XORed as a tree in the
    // order their indices are ready (byte 2 takes two steps to extract), so no
    // lookup waits on a serial chain of the others.
    uint32_t Latency(uint32_t n, uint32_t x) const {
        uint32_t a = n ^ t[0][x & 0xFF];
        uint32_t b = t[1][(x >> 8) & 0xFF] ^ t[3][x >> 24];
        // Keeps the compiler from folding the tree back into one chain.
        asm("" : "+r"(a), "+r"(b));
        return (a ^ b) ^ t[2][(x >> 16) & 0xFF];
    }
    // Several blocks in flight hide each other's latency; the fewest
    // instructions win.
    uint32_t Throughput(uint32_t n, uint32_t x) const {
        return n ^ t[0][x & 0xFF] ^ t[1][(x >> 8) & 0xFF] ^ t[2][(x >> 16) & 0xFF] ^ t[3][x >> 24];
    }
};

struct PlainRound {
    uint32_t Latency(uint32_t n, uint32_t x) const { return n ^ std::rotl(x, 11); }
    uint32_t Throughput(uint32_t n, uint32_t x) const { return n ^ std::rotl(x, 11); }
};

// The 32-round cycle 32-Z on `Lanes` independent blocks at once: keys K0..K7
// three times, then K7..K0; the halves alternate instead of being swapped, and
// the last round keeps them. With several lanes the rounds of one block fill
// the others' table-lookup latency (gamma and CFB decryption know their
// inputs ahead). Forced inline: as a call the halves would go through memory.
template <int Lanes, class F>
[[gnu::always_inline]] inline void Cycle(const uint32_t* key, uint32_t (&n1)[Lanes], uint32_t (&n2)[Lanes], F f) {
    const uint32_t k0 = key[0], k1 = key[1], k2 = key[2], k3 = key[3];
    const uint32_t k4 = key[4], k5 = key[5], k6 = key[6], k7 = key[7];
    auto round = [&f](uint32_t n, uint32_t x) { return Lanes == 1 ? f.Latency(n, x) : f.Throughput(n, x); };
    auto pair = [&](uint32_t ka, uint32_t kb) {
        for (int l = 0; l < Lanes; ++l) n2[l] = round(n2[l], n1[l] + ka);
        for (int l = 0; l < Lanes; ++l) n1[l] = round(n1[l], n2[l] + kb);
    };
    for (int r = 0; r < 3; ++r) {
        pair(k0, k1);
        pair(k2, k3);
        pair(k4, k5);
        pair(k6, k7);
    }
    pair(k7, k6);
    pair(k5, k4);
    pair(k3, k2);
    pair(k1, k0);
    for (int l = 0; l < Lanes; ++l) std::swap(n1[l], n2[l]);
}

template <class F>
[[gnu::always_inline]] inline void Cycle1(const uint32_t* key, uint32_t& a, uint32_t& b, F f) {
    uint32_t n1[1] = {a}, n2[1] = {b};
    Cycle<1>(key, n1, n2, f);
    a = n1[0];
    b = n2[0];
}

// Blocks processed together by gamma and CFB decryption.
constexpr int kLanes = 4;

template <class F>
uint64_t RunGamma(const GostKey& ctx, uint8_t* data, uint64_t length, F f) {
    uint32_t n3 = ctx.synchro[0], n4 = ctx.synchro[1];
    Cycle1(ctx.key, n3, n4, f);
    uint64_t left = length;
    for (; left >= 8 * kLanes; left -= 8 * kLanes, data += 8 * kLanes) {
        uint32_t g1[kLanes], g2[kLanes];
        for (int l = 0; l < kLanes; ++l) {
            n3 = Gost28147::StepN3(n3);
            n4 = Gost28147::StepN4(n4);
            g1[l] = n3;
            g2[l] = n4;
        }
        Cycle<kLanes>(ctx.key, g1, g2, f);
        for (int l = 0; l < kLanes; ++l) StoreBlock(data + 8 * l, LoadBlock(data + 8 * l) ^ Join(g1[l], g2[l]));
    }
    for (; left >= 8; left -= 8, data += 8) {
        n3 = Gost28147::StepN3(n3);
        n4 = Gost28147::StepN4(n4);
        uint32_t g1 = n3, g2 = n4;
        Cycle1(ctx.key, g1, g2, f);
        StoreBlock(data, LoadBlock(data) ^ Join(g1, g2));
    }
    if (left) {
        n3 = Gost28147::StepN3(n3);
        n4 = Gost28147::StepN4(n4);
        Cycle1(ctx.key, n3, n4, f);
        XorPartial(data, Join(n3, n4), static_cast<std::size_t>(left));
    }
    return (length + 7) & ~uint64_t{7};
}

template <bool Encrypting, class F>
uint64_t RunCfb(const GostKey& ctx, uint8_t* data, uint64_t length, F f) {
    uint32_t r1 = ctx.synchro[0], r2 = ctx.synchro[1];
    uint64_t left = length;
    if constexpr (!Encrypting) {
        // Decrypting, each block's gamma comes from the ciphertext before it,
        // so a run of blocks is known at once.
        for (; left >= 8 * kLanes; left -= 8 * kLanes, data += 8 * kLanes) {
            uint64_t c[kLanes];
            uint32_t g1[kLanes], g2[kLanes];
            for (int l = 0; l < kLanes; ++l) c[l] = LoadBlock(data + 8 * l);
            g1[0] = r1;
            g2[0] = r2;
            for (int l = 1; l < kLanes; ++l) {
                g1[l] = static_cast<uint32_t>(c[l - 1]);
                g2[l] = static_cast<uint32_t>(c[l - 1] >> 32);
            }
            Cycle<kLanes>(ctx.key, g1, g2, f);
            for (int l = 0; l < kLanes; ++l) StoreBlock(data + 8 * l, c[l] ^ Join(g1[l], g2[l]));
            r1 = static_cast<uint32_t>(c[kLanes - 1]);
            r2 = static_cast<uint32_t>(c[kLanes - 1] >> 32);
        }
    }
    // One block at a time (all of CFB encryption): the feedback stays in two
    // words, so nothing but the cycle lies between one block and the next.
    for (; left >= 8; left -= 8, data += 8) {
        Cycle1(ctx.key, r1, r2, f);
        const uint32_t in1 = LoadLe32(data), in2 = LoadLe32(data + 4);
        const uint32_t out1 = in1 ^ r1, out2 = in2 ^ r2;
        StoreLe32(data, out1);
        StoreLe32(data + 4, out2);
        r1 = Encrypting ? out1 : in1;
        r2 = Encrypting ? out2 : in2;
    }
    if (left) {
        Cycle1(ctx.key, r1, r2, f);
        XorPartial(data, Join(r1, r2), static_cast<std::size_t>(left));
    }
    return (length + 7) & ~uint64_t{7};
}

void Expand(const uint8_t* compact, uint8_t (&tables)[4][256]) {
    // Row r of the compact form is K(8-r).
    auto row = [compact](int j) { return compact + (8 - j) * 16; };
    for (int i = 0; i < 256; ++i) {
        const int hi = i >> 4, lo = i & 15;
        tables[3][i] = static_cast<uint8_t>(row(8)[hi] << 4 | row(7)[lo]);
        tables[2][i] = static_cast<uint8_t>(row(6)[hi] << 4 | row(5)[lo]);
        tables[1][i] = static_cast<uint8_t>(row(4)[hi] << 4 | row(3)[lo]);
        tables[0][i] = static_cast<uint8_t>(row(2)[hi] << 4 | row(1)[lo]);
    }
}

}  // namespace

int32_t Gost28147::SetKey(GostKey& ctx, const uint8_t* key, int32_t keyLength, const uint8_t* synchro) {
    if (key) {
        uint8_t normal[32];
        if (NormalizeCipherKey(key, keyLength, 32, normal) >= 0)
            for (int i = 0; i < 8; ++i) ctx.key[i] = LoadLe32(normal + 4 * i);
        OPENSSL_cleanse(normal, sizeof normal);
    }
    if (synchro) {
        ctx.synchro[0] = LoadLe32(synchro);
        ctx.synchro[1] = LoadLe32(synchro + 4);
    }
    return 32;
}

int32_t Gost28147::SetSBox(int choice) {
    switch (choice) {
        case 1: return SetSBox(kSetDesRows);
        case 2: return SetSBox(kSetTestParams);
        case 3:
            for (int k = 0; k < 4; ++k) std::memcpy(m_tables[k], kGostSBoxSet3[k].data(), 256);
            BuildRoundTables();
            return kContextSize;
        default: return 0;
    }
}

int32_t Gost28147::SetSBox(const uint8_t* compactSet) {
    if (!compactSet) return 0;
    Expand(compactSet, m_tables);
    BuildRoundTables();
    return kContextSize;
}

void Gost28147::SetTables(const uint8_t (&tables)[4][256]) {
    std::memcpy(m_tables, tables, sizeof m_tables);
    BuildRoundTables();
}

void Gost28147::BuildRoundTables() {
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 256; ++i) m_round[k][i] = std::rotl(static_cast<uint32_t>(m_tables[k][i]) << (8 * k), 11);
}

void Gost28147::EncryptBlock(uint32_t& n1, uint32_t& n2) const { Cycle1(m_key.key, n1, n2, SubstRound{m_round}); }

void Gost28147::DecryptBlock(uint32_t& n1, uint32_t& n2) const {
    const SubstRound f{m_round};
    const uint32_t* k = m_key.key;
    auto pair = [&](uint32_t ka, uint32_t kb) {
        n2 = f.Latency(n2, n1 + ka);
        n1 = f.Latency(n1, n2 + kb);
    };
    pair(k[0], k[1]);
    pair(k[2], k[3]);
    pair(k[4], k[5]);
    pair(k[6], k[7]);
    for (int r = 0; r < 3; ++r) {
        pair(k[7], k[6]);
        pair(k[5], k[4]);
        pair(k[3], k[2]);
        pair(k[1], k[0]);
    }
    std::swap(n1, n2);
}

void Gost28147::MacBlock(uint32_t& n1, uint32_t& n2) const {
    const SubstRound f{m_round};
    const uint32_t* k = m_key.key;
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 8; i += 2) {
            n2 = f.Latency(n2, n1 + k[i]);
            n1 = f.Latency(n1, n2 + k[i + 1]);
        }
}

int64_t Gost28147::Gamma(uint8_t* data, int64_t length) const {
    if (length <= 0 || !data) return 0;
    return static_cast<int64_t>(RunGamma(m_key, data, static_cast<uint64_t>(length), SubstRound{m_round}));
}

int64_t Gost28147::CfbEncrypt(uint8_t* data, int64_t length) const {
    if (length <= 0 || !data) return 0;
    return static_cast<int64_t>(RunCfb<true>(m_key, data, static_cast<uint64_t>(length), SubstRound{m_round}));
}

int64_t Gost28147::CfbDecrypt(uint8_t* data, int64_t length) const {
    if (length <= 0 || !data) return 0;
    return static_cast<int64_t>(RunCfb<false>(m_key, data, static_cast<uint64_t>(length), SubstRound{m_round}));
}

uint64_t Gost28147::GammaNoSubst(const GostKey& ctx, uint8_t* data, uint64_t length) {
    if (!length || !data) return 0;
    return RunGamma(ctx, data, length, PlainRound{});
}

uint64_t Gost28147::CfbEncryptNoSubst(const GostKey& ctx, uint8_t* data, uint64_t length) {
    if (!length || !data) return 0;
    return RunCfb<true>(ctx, data, length, PlainRound{});
}

uint64_t Gost28147::CfbDecryptNoSubst(const GostKey& ctx, uint8_t* data, uint64_t length) {
    if (!length || !data) return 0;
    return RunCfb<false>(ctx, data, length, PlainRound{});
}

void Gost28147::Wipe() { OPENSSL_cleanse(&m_key, sizeof m_key); }

}  // namespace crypto

}  // namespace qxa
