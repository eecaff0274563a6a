#include "crypto/Gost28147.h"

#include <bit>
#include <cstring>

#include <openssl/crypto.h>

#include "crypto/CipherKey.h"
#include "crypto/ProtocolConstants.h"

namespace qxa {

namespace crypto {
namespace {

// Compact sets: rows K8 .. K1, 16 entries each.
constexpr uint8_t kSetDesRows[128] = {
    14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7,   // K8: DES S1 row 0
    15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10,   // K7: S2
    10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8,   // K6: S3
    7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15,   // K5: S4
    2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9,   // K4: S5
    12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11,   // K3: S6
    4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1,   // K2: S7
    13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7,   // K1: S8
};

// id-GostR3411-94-TestParamSet (RFC 4357), the S-box of RFC 5831's examples.
constexpr uint8_t kSetTestParams[128] = {
    1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12,   // K8
    13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12,   // K7
    4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14,   // K6
    6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2,   // K5
    7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3,   // K4
    5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11,   // K3
    14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9,   // K2
    4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3,   // K1
};

inline uint32_t LoadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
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

struct SubstRound {
    const uint32_t (*t)[256];
    uint32_t operator()(uint32_t x) const {
        return t[0][x & 0xFF] ^ t[1][(x >> 8) & 0xFF] ^ t[2][(x >> 16) & 0xFF] ^ t[3][x >> 24];
    }
};

struct PlainRound {
    uint32_t operator()(uint32_t x) const { return std::rotl(x, 11); }
};

// The 32-round cycle 32-Z: keys K0..K7 three times, then K7..K0; the halves
// alternate instead of being swapped, and the last round keeps them.
template <class F>
inline void Cycle(const uint32_t* key, uint32_t& a, uint32_t& b, F f) {
    const uint32_t k0 = key[0], k1 = key[1], k2 = key[2], k3 = key[3];
    const uint32_t k4 = key[4], k5 = key[5], k6 = key[6], k7 = key[7];
    uint32_t n1 = a, n2 = b;
    for (int r = 0; r < 3; ++r) {
        n2 ^= f(n1 + k0); n1 ^= f(n2 + k1); n2 ^= f(n1 + k2); n1 ^= f(n2 + k3);
        n2 ^= f(n1 + k4); n1 ^= f(n2 + k5); n2 ^= f(n1 + k6); n1 ^= f(n2 + k7);
    }
    n2 ^= f(n1 + k7); n1 ^= f(n2 + k6); n2 ^= f(n1 + k5); n1 ^= f(n2 + k4);
    n2 ^= f(n1 + k3); n1 ^= f(n2 + k2); n2 ^= f(n1 + k1); n1 ^= f(n2 + k0);
    a = n2;
    b = n1;
}

// Two independent blocks through the cycle at once: the rounds of one fill the
// other's table-lookup latency (gamma and CFB decryption know their inputs ahead).
template <class F>
inline void Cycle2(const uint32_t* key, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, F f) {
    uint32_t x1 = a, x2 = b, y1 = c, y2 = d;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 8; i += 2) {
            x2 ^= f(x1 + key[i]); y2 ^= f(y1 + key[i]);
            x1 ^= f(x2 + key[i + 1]); y1 ^= f(y2 + key[i + 1]);
        }
    for (int i = 7; i > 0; i -= 2) {
        x2 ^= f(x1 + key[i]); y2 ^= f(y1 + key[i]);
        x1 ^= f(x2 + key[i - 1]); y1 ^= f(y2 + key[i - 1]);
    }
    a = x2; b = x1; c = y2; d = y1;
}

template <class F>
uint64_t RunGamma(const GostKey& ctx, uint8_t* data, uint64_t length, F f) {
    uint32_t n3 = ctx.synchro[0], n4 = ctx.synchro[1];
    Cycle(ctx.key, n3, n4, f);
    uint64_t left = length;
    for (; left >= 16; left -= 16, data += 16) {
        uint32_t g1 = Gost28147::StepN3(n3), g2 = Gost28147::StepN4(n4);
        n3 = Gost28147::StepN3(g1);
        n4 = Gost28147::StepN4(g2);
        uint32_t h1 = n3, h2 = n4;
        Cycle2(ctx.key, g1, g2, h1, h2, f);
        StoreBlock(data, LoadBlock(data) ^ Join(g1, g2));
        StoreBlock(data + 8, LoadBlock(data + 8) ^ Join(h1, h2));
    }
    for (; left >= 8; left -= 8, data += 8) {
        n3 = Gost28147::StepN3(n3);
        n4 = Gost28147::StepN4(n4);
        uint32_t g1 = n3, g2 = n4;
        Cycle(ctx.key, g1, g2, f);
        StoreBlock(data, LoadBlock(data) ^ Join(g1, g2));
    }
    if (left) {
        n3 = Gost28147::StepN3(n3);
        n4 = Gost28147::StepN4(n4);
        Cycle(ctx.key, n3, n4, f);
        XorPartial(data, Join(n3, n4), static_cast<std::size_t>(left));
    }
    return (length + 7) & ~uint64_t{7};
}

template <bool Encrypting, class F>
uint64_t RunCfb(const GostKey& ctx, uint8_t* data, uint64_t length, F f) {
    uint32_t r1 = ctx.synchro[0], r2 = ctx.synchro[1];
    uint64_t left = length;
    if constexpr (!Encrypting) {
        // Decrypting, each block's gamma comes from the ciphertext before it.
        for (; left >= 16; left -= 16, data += 16) {
            const uint64_t c1 = LoadBlock(data), c2 = LoadBlock(data + 8);
            uint32_t s1 = static_cast<uint32_t>(c1), s2 = static_cast<uint32_t>(c1 >> 32);
            Cycle2(ctx.key, r1, r2, s1, s2, f);
            StoreBlock(data, c1 ^ Join(r1, r2));
            StoreBlock(data + 8, c2 ^ Join(s1, s2));
            r1 = static_cast<uint32_t>(c2);
            r2 = static_cast<uint32_t>(c2 >> 32);
        }
    }
    for (; left >= 8; left -= 8, data += 8) {
        Cycle(ctx.key, r1, r2, f);
        const uint64_t in = LoadBlock(data);
        const uint64_t out = in ^ Join(r1, r2);
        StoreBlock(data, out);
        const uint64_t cipher = Encrypting ? out : in;
        r1 = static_cast<uint32_t>(cipher);
        r2 = static_cast<uint32_t>(cipher >> 32);
    }
    if (left) {
        Cycle(ctx.key, r1, r2, f);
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

void Gost28147::EncryptBlock(uint32_t& n1, uint32_t& n2) const { Cycle(m_key.key, n1, n2, SubstRound{m_round}); }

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
