/*
 * Enciphers packets and wraps session keys with GOST 28147-89, driving the block cipher over
 * 8-byte blocks with the param-Z S-box. Packets go through GostMeshingCfb, which replaces its key
 * as gamma is used up, or through the CBC pair, which pads and chains from the key's own vector.
 * GostWrap and GostUnwrap mirror each other: both derive a key with GostDiversify, and the tag
 * from GostMac decides whether an unwrapped key is handed out. The free functions keep no state
 * between calls.
 */
#include "crypto/GostCipher.h"

#include <cstring>

#include <openssl/crypto.h>

#include "crypto/CspBlobs.h"
#include "crypto/Random.h"

namespace qxa {

namespace csp {

// id-tc26-gost-28147-param-Z (RFC 7836), rows K8 first.
const uint8_t kGostParamZ[128] = {
    0x1, 0x7, 0xE, 0xD, 0x0, 0x5, 0x8, 0x3, 0x4, 0xF, 0xA, 0x6, 0x9, 0xC, 0xB, 0x2, 0x8, 0xE, 0x2, 0x5, 0x6, 0x9,
    0x1, 0xC, 0xF, 0x4, 0xB, 0x0, 0xD, 0xA, 0x3, 0x7, 0x5, 0xD, 0xF, 0x6, 0x9, 0x2, 0xC, 0xA, 0xB, 0x7, 0x8, 0x1,
    0x4, 0x3, 0xE, 0x0, 0x7, 0xF, 0x5, 0xA, 0x8, 0x1, 0x6, 0xD, 0x0, 0x9, 0x3, 0xE, 0xB, 0x4, 0x2, 0xC, 0xC, 0x8,
    0x2, 0x1, 0xD, 0x4, 0xF, 0x6, 0x7, 0x0, 0xA, 0x5, 0x3, 0xE, 0x9, 0xB, 0xB, 0x3, 0x5, 0x8, 0x2, 0xF, 0xA, 0xD,
    0xE, 0x1, 0x7, 0x4, 0xC, 0x9, 0x6, 0x0, 0x6, 0x8, 0x2, 0x3, 0x9, 0xA, 0x5, 0xC, 0x1, 0xE, 0x4, 0x7, 0xB, 0xD,
    0x0, 0xF, 0xC, 0x4, 0x6, 0x2, 0xA, 0x5, 0xB, 0x9, 0xE, 0x8, 0xD, 0x7, 0x0, 0x3, 0xF, 0x1};

// 1.2.643.7.1.2.5.1.1
const uint8_t kGostParamZOid[11] = {0x06, 0x09, 0x2A, 0x85, 0x03, 0x07, 0x01, 0x02, 0x05, 0x01, 0x01};

namespace {

// CryptoPro key meshing constant (RFC 4357, 2.3.1).
constexpr uint8_t kMeshingConstant[32] = {0x69, 0x00, 0x72, 0x22, 0x64, 0xC9, 0x04, 0x23, 0x8D, 0x3A, 0xDB,
                                          0x96, 0x46, 0xE9, 0x2A, 0xC4, 0x18, 0xFE, 0xAC, 0x94, 0x00, 0xED,
                                          0x07, 0x12, 0xC0, 0x86, 0xDC, 0xC2, 0xEF, 0x4C, 0xA9, 0x2B};

crypto::Gost28147 Keyed(const uint8_t key[kGostKeySize], const uint8_t* iv = nullptr) {
    crypto::Gost28147 g;
    g.SetSBox(kGostParamZ);
    g.SetKey(key, static_cast<int32_t>(kGostKeySize), iv);
    return g;
}

}  // namespace

GostKey::~GostKey() {
    OPENSSL_cleanse(m_key.data(), m_key.size());
    OPENSSL_cleanse(m_iv.data(), m_iv.size());
}

std::optional<GostKey> GostKey::Generate() {
    GostKey k;
    if (!crypto::RandomBytes(k.m_key.data(), k.m_key.size()) || !crypto::RandomBytes(k.m_iv.data(), k.m_iv.size()))
        return std::nullopt;
    return k;
}

// The vector of the result stays all zero, so a caller that needs another one must call SetIv.
std::optional<GostKey> GostKey::FromBytes(const uint8_t* key, std::size_t size) {
    if (!key || size != kGostKeySize) return std::nullopt;
    GostKey k;
    std::memcpy(k.m_key.data(), key, kGostKeySize);
    return k;
}

void GostKey::SetIv(const uint8_t iv[kGostBlockSize]) { std::memcpy(m_iv.data(), iv, kGostBlockSize); }

// A separate copy of the key is kept because Mesh replaces the one in the cipher. The key's vector
// is not taken: Run gets one with each call.
GostMeshingCfb::GostMeshingCfb(const GostKey& key) : m_cipher(Keyed(key.KeyBytes())) {
    std::memcpy(m_key.data(), key.KeyBytes(), kGostKeySize);
}

GostMeshingCfb::~GostMeshingCfb() { OPENSSL_cleanse(m_key.data(), m_key.size()); }

// The next key is the 32-byte constant decrypted as four separate blocks under the key now in use.
// Each key thus depends on the one before it, and both sides must mesh at the same byte.
void GostMeshingCfb::Mesh(uint32_t& r1, uint32_t& r2) {
    uint8_t fresh[kGostKeySize];
    for (std::size_t b = 0; b < kGostKeySize; b += 8) {
        uint32_t n1 = GetLe32(kMeshingConstant + b), n2 = GetLe32(kMeshingConstant + b + 4);
        m_cipher.DecryptBlock(n1, n2);
        PutLe32(fresh + b, n1);
        PutLe32(fresh + b + 4, n2);
    }
    m_cipher.SetKey(fresh, static_cast<int32_t>(kGostKeySize), nullptr);
    OPENSSL_cleanse(fresh, sizeof fresh);
    // The feedback register is encrypted once under the new key.
    m_cipher.EncryptBlock(r1, r2);
    m_count = 0;
}

void GostMeshingCfb::Run(bool encrypt, uint8_t* data, std::size_t length, const uint8_t iv[kGostBlockSize]) {
    // An earlier run may have left a meshed key in the cipher, so the original key and a zero
    // count are restored before the first block.
    m_cipher.SetKey(m_key.data(), static_cast<int32_t>(kGostKeySize), nullptr);
    m_count = 0;
    uint32_t r1 = GetLe32(iv), r2 = GetLe32(iv + 4);
    for (std::size_t at = 0; at < length; at += kGostBlockSize) {
        // The check comes before the gamma is made, so exactly 1024 bytes do not mesh, while 1032
        // bytes use the first key for 128 blocks and mesh once, at offset 1024.
        if (m_count == kGostMeshingInterval) Mesh(r1, r2);
        m_cipher.EncryptBlock(r1, r2);
        m_count += kGostBlockSize;
        uint8_t gamma[8];
        PutLe32(gamma, r1);
        PutLe32(gamma + 4, r2);
        const std::size_t n = length - at < kGostBlockSize ? length - at : kGostBlockSize;
        // The XOR below overwrites the input, so it is saved first: CFB feeds back ciphertext,
        // which is the output when encrypting but the input when decrypting.
        uint8_t in[8] = {};
        std::memcpy(in, data + at, n);
        for (std::size_t i = 0; i < n; ++i) data[at + i] ^= gamma[i];
        if (n == kGostBlockSize) {
            const uint8_t* feedback = encrypt ? data + at : in;
            r1 = GetLe32(feedback);
            r2 = GetLe32(feedback + 4);
        }
        OPENSSL_cleanse(gamma, sizeof gamma);
        OPENSSL_cleanse(in, sizeof in);
    }
}

void GostMeshingCfb::Encrypt(uint8_t* data, std::size_t length, const uint8_t iv[kGostBlockSize]) {
    Run(true, data, length, iv);
}

void GostMeshingCfb::Decrypt(uint8_t* data, std::size_t length, const uint8_t iv[kGostBlockSize]) {
    Run(false, data, length, iv);
}

bool GostCbcEncrypt(const GostKey& key, uint8_t* buffer, uint32_t* length, uint32_t capacity) {
    if (!buffer || !length) return false;
    const uint32_t plain = *length;
    // Padding is always added: 13 bytes become 16 with fill 3, and 16 become 24 with fill 8. Near
    // the top of the 32-bit range the result wraps to 0, which the padded < plain test catches.
    const uint32_t padded = (plain / kGostBlockSize + 1) * kGostBlockSize;
    if (padded < plain || padded > capacity) return false;
    const auto fill = static_cast<uint8_t>(padded - plain);
    std::memset(buffer + plain, fill, fill);
    const crypto::Gost28147 g = Keyed(key.KeyBytes());
    uint32_t c1 = GetLe32(key.Iv().data()), c2 = GetLe32(key.Iv().data() + 4);
    for (uint32_t at = 0; at < padded; at += kGostBlockSize) {
        c1 ^= GetLe32(buffer + at);
        c2 ^= GetLe32(buffer + at + 4);
        g.EncryptBlock(c1, c2);
        PutLe32(buffer + at, c1);
        PutLe32(buffer + at + 4, c2);
    }
    *length = padded;
    return true;
}

bool GostCbcDecrypt(const GostKey& key, uint8_t* buffer, uint32_t* length) {
    if (!buffer || !length || *length == 0 || *length % kGostBlockSize) return false;
    const crypto::Gost28147 g = Keyed(key.KeyBytes());
    uint32_t p1 = GetLe32(key.Iv().data()), p2 = GetLe32(key.Iv().data() + 4);
    for (uint32_t at = 0; at < *length; at += kGostBlockSize) {
        // The ciphertext block is saved before it is overwritten, as the next block is XORed with
        // it.
        const uint32_t c1 = GetLe32(buffer + at), c2 = GetLe32(buffer + at + 4);
        uint32_t n1 = c1, n2 = c2;
        g.DecryptBlock(n1, n2);
        PutLe32(buffer + at, n1 ^ p1);
        PutLe32(buffer + at + 4, n2 ^ p2);
        p1 = c1;
        p2 = c2;
    }
    const uint8_t fill = buffer[*length - 1];
    if (fill == 0 || fill > kGostBlockSize) return false;
    // Here fill is at most 8 and the length at least 8, so the index cannot fall before the
    // buffer.
    for (uint32_t i = 1; i <= fill; ++i)
        if (buffer[*length - i] != fill) return false;
    *length -= fill;
    return true;
}

// Runs one round per UKM byte, in order, each encrypting the whole key under itself; the output of
// a round is the key of the next.
std::array<uint8_t, kGostKeySize> GostDiversify(const uint8_t kek[kGostKeySize], const uint8_t ukm[kGostUkmSize]) {
    std::array<uint8_t, kGostKeySize> out{};
    std::memcpy(out.data(), kek, kGostKeySize);
    for (std::size_t i = 0; i < kGostUkmSize; ++i) {
        uint32_t s1 = 0, s2 = 0;
        for (int j = 0; j < 8; ++j) {
            const uint32_t k = GetLe32(out.data() + 4 * j);
            // Bit j of the UKM byte sends key word j to one of two sums modulo 2^32, which
            // together form the CFB vector. For 0x05, words 0 and 2 go to s1 and the other six to
            // s2.
            if (ukm[i] & (1u << j))
                s1 += k;
            else
                s2 += k;
        }
        uint8_t s[8];
        PutLe32(s, s1);
        PutLe32(s + 4, s2);
        const crypto::Gost28147 g = Keyed(out.data(), s);
        g.CfbEncrypt(out.data(), kGostKeySize);
    }
    return out;
}

// Bytes after the last multiple of 8 are not covered, and input shorter than 8 bytes gives the
// first four bytes of the vector.
void GostMac(const uint8_t key[kGostKeySize], const uint8_t iv[kGostBlockSize], const uint8_t* data, std::size_t length,
             uint8_t mac[kGostMacSize]) {
    const crypto::Gost28147 g = Keyed(key);
    uint32_t n1 = GetLe32(iv), n2 = GetLe32(iv + 4);
    for (std::size_t at = 0; at + kGostBlockSize <= length; at += kGostBlockSize) {
        n1 ^= GetLe32(data + at);
        n2 ^= GetLe32(data + at + 4);
        g.MacBlock(n1, n2);
    }
    PutLe32(mac, n1);
}

GostWrappedKey GostWrap(const uint8_t kek[kGostKeySize], const uint8_t ukm[kGostUkmSize], const GostKey& key) {
    GostWrappedKey w;
    std::memcpy(w.ukm.data(), ukm, kGostUkmSize);
    std::array<uint8_t, kGostKeySize> diversified = GostDiversify(kek, ukm);
    const crypto::Gost28147 g = Keyed(diversified.data());
    for (std::size_t b = 0; b < kGostKeySize; b += 8) {
        uint32_t n1 = GetLe32(key.KeyBytes() + b), n2 = GetLe32(key.KeyBytes() + b + 4);
        g.EncryptBlock(n1, n2);
        PutLe32(w.encryptedKey.data() + b, n1);
        PutLe32(w.encryptedKey.data() + b + 4, n2);
    }
    // The MAC is taken over the plain key with the UKM as its start value, so the unwrapping side
    // must decrypt before it can check. The key's vector is not part of the wrap.
    GostMac(diversified.data(), ukm, key.KeyBytes(), kGostKeySize, w.mac.data());
    OPENSSL_cleanse(diversified.data(), diversified.size());
    return w;
}

std::optional<GostKey> GostUnwrap(const uint8_t kek[kGostKeySize], const GostWrappedKey& wrapped) {
    std::array<uint8_t, kGostKeySize> diversified = GostDiversify(kek, wrapped.ukm.data());
    const crypto::Gost28147 g = Keyed(diversified.data());
    uint8_t plain[kGostKeySize];
    for (std::size_t b = 0; b < kGostKeySize; b += 8) {
        uint32_t n1 = GetLe32(wrapped.encryptedKey.data() + b), n2 = GetLe32(wrapped.encryptedKey.data() + b + 4);
        g.DecryptBlock(n1, n2);
        PutLe32(plain + b, n1);
        PutLe32(plain + b + 4, n2);
    }
    uint8_t mac[kGostMacSize];
    GostMac(diversified.data(), wrapped.ukm.data(), plain, kGostKeySize, mac);
    OPENSSL_cleanse(diversified.data(), diversified.size());
    std::optional<GostKey> key;
    // Compared in constant time, so timing does not tell how many bytes matched. The plain key
    // becomes a GostKey only on a match, and the local buffer is wiped either way.
    if (CRYPTO_memcmp(mac, wrapped.mac.data(), kGostMacSize) == 0) key = GostKey::FromBytes(plain, kGostKeySize);
    OPENSSL_cleanse(plain, sizeof plain);
    return key;
}

}  // namespace csp

}  // namespace qxa
