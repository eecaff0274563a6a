#include <gtest/gtest.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TestHex.h"
#include "crypto/CipherKey.h"
#include "crypto/Sha1.h"

using namespace qxa;

using namespace crypto;
using testhex::Hex;

namespace {
std::string Digest(const std::string& s) {
    uint8_t d[20];
    Sha1Digest(d, s.data(), static_cast<int32_t>(s.size()));
    return Hex(d, 20);
}

std::string Reference(const uint8_t* p, std::size_t n) {
    uint8_t d[20];
    unsigned len = 0;
    EVP_Digest(p, n, d, &len, EVP_sha1(), nullptr);
    return Hex(d, 20);
}
}  // namespace

TEST(Sha1, Fips180Vectors) {
    EXPECT_EQ(Digest("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Digest(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Digest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    Sha1 ctx;
    ctx.Init();
    const std::string a(1000, 'a');
    for (int i = 0; i < 1000; ++i) ctx.Update(a.data(), a.size());
    uint8_t d[20];
    ctx.Final(d);
    EXPECT_EQ(Hex(d, 20), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// Lengths around the padding boundaries (55/56/63/64/119/120) and pieces of
// every size give the same digest as one call.
TEST(Sha1, ChunkedEqualsOneShot) {
    std::mt19937 g(11);
    std::vector<uint8_t> data(700);
    for (auto& b : data) b = static_cast<uint8_t>(g());
    for (std::size_t len : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 700u}) {
        const std::string expect = Reference(data.data(), len);
        for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 200u}) {
            Sha1 ctx;
            ctx.Init();
            for (std::size_t off = 0; off < len; off += piece)
                ctx.Update(data.data() + off, std::min(piece, len - off));
            uint8_t d[20];
            ctx.Final(d);
            ASSERT_EQ(Hex(d, 20), expect) << len << "/" << piece;
        }
    }
}

// Final keeps the state: a later Update continues from the post-padding
// chaining words at the unchanged fill position, so the second digest is not a
// plain SHA-1 of the concatenation, but is determined by the first call.
TEST(Sha1, FinalKeepsStateForChaining) {
    Sha1 a, b;
    a.Init();
    a.Update("0123456789abcdef", 16);
    uint8_t d1[20], d2[20];
    a.Final(d1);
    b = a;
    EXPECT_EQ(a.fill, 16u);
    EXPECT_EQ(a.countLow, 128u);
    a.Update("0123456789abcdef", 16);
    a.Final(d2);
    EXPECT_NE(Hex(d1, 20), Hex(d2, 20));
    EXPECT_NE(Hex(d2, 20), Digest("0123456789abcdef0123456789abcdef"));
    // Exactly: the chaining words after the first Final compress one block of
    // the 16 bytes, the 16 appended at fill 16, then padding for 256 bits.
    SHA_CTX ref;
    std::memset(&ref, 0, sizeof ref);
    uint32_t* words[5] = {&ref.h0, &ref.h1, &ref.h2, &ref.h3, &ref.h4};
    for (int i = 0; i < 5; ++i)
        *words[i] = static_cast<uint32_t>(d1[4 * i]) << 24 | d1[4 * i + 1] << 16 | d1[4 * i + 2] << 8 | d1[4 * i + 3];
    uint8_t block[64] = {};
    std::memcpy(block, "0123456789abcdef0123456789abcdef", 32);
    block[32] = 0x80;
    block[62] = 0x01;  // 256 bits, big-endian
    SHA1_Transform(&ref, block);
    uint8_t expect[20];
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 4; ++k) expect[4 * i + k] = static_cast<uint8_t>(*words[i] >> (24 - 8 * k));
    EXPECT_EQ(Hex(d2, 20), Hex(expect, 20));
    // Same state, same continuation.
    uint8_t d3[20];
    b.Update("0123456789abcdef", 16);
    b.Final(d3);
    EXPECT_EQ(Hex(d2, 20), Hex(d3, 20));
}

TEST(PasswordKey, DigestThenStretch) {
    uint8_t key[32], digest[20], stretched[32];
    PasswordKey("", key);
    Sha1Digest(digest, "", 0);
    EXPECT_EQ(0, std::memcmp(key, digest, 20));
    std::memcpy(stretched, digest, 20);
    NormalizeCipherKey(stretched, 20, 32);
    EXPECT_EQ(0, std::memcmp(key, stretched, 32));

    // Hashed byte for byte as held (Windows-1251), no conversion.
    const char pwd[] = "\xCF\xE0\xF0\xEE\xEB\xFC-1";  // "Пароль-1" in Windows-1251
    uint8_t again[32];
    PasswordKey(pwd, key);
    PasswordKey(pwd, again);
    EXPECT_EQ(0, std::memcmp(key, again, 32));
    Sha1Digest(digest, pwd, static_cast<int32_t>(std::strlen(pwd)));
    EXPECT_EQ(0, std::memcmp(key, digest, 20));
}
