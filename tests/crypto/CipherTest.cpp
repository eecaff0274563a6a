#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <vector>

#include "TestHex.h"
#include "crypto/Cipher.h"
#include "crypto/CipherKey.h"

using namespace qxa;

using namespace crypto;
using testhex::Bytes;
using testhex::Hex;
using testhex::Noise;

namespace {
std::vector<uint8_t> AesBlock(const std::vector<uint8_t>& key, const uint8_t* block) {
    std::vector<uint8_t> out(32);
    int n = 0;
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(c, EVP_aes_128_ecb(), nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(c, 0);
    EVP_EncryptUpdate(c, out.data(), &n, block, 16);
    EVP_CIPHER_CTX_free(c);
    out.resize(16);
    return out;
}
}  // namespace

TEST(CipherFamily, FactoryIds) {
    for (uint32_t id : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 0x6709u, 0x670Au, 0x670Bu})
        EXPECT_NE(CreateCipher(id), nullptr) << id;
    for (uint32_t id : {12u, 0x670Cu, 0x690Cu, 0x6B0Au, 100u}) EXPECT_EQ(CreateCipher(id), nullptr) << id;
    EXPECT_EQ(CreateCipher(0x6909) != nullptr, CpuHasAesNi());
    EXPECT_EQ(CreateCipher(0x6B09) != nullptr, CpuHasSsse3());
    EXPECT_EQ(CreateCipher(10)->KeySize(), 24);
    EXPECT_EQ(CreateCipher(0x670B)->KeySize(), 32);
    EXPECT_EQ(CreateCipher(3)->BlockSize(), 8u);
    EXPECT_EQ(CreateCipher(9)->BlockSize(), 16u);
}

// The GOST members run the modes of the cipher with their S-box set.
TEST(CipherFamily, GostMembersRunTheirModes) {
    const auto key = Noise(32, 1), iv = Noise(8, 2), plain = Noise(37, 3);
    const struct {
        uint32_t id;
        int set;
        bool cfb;
    } rows[] = {{3, 3, false}, {4, 3, true}, {5, 1, false}, {6, 1, true}, {7, 2, false}, {8, 2, true}};
    for (const auto& r : rows) {
        auto c = CreateCipher(r.id);
        ASSERT_TRUE(c->SetKey(key.data(), 32, iv.data()));
        std::vector<uint8_t> out(plain.size());
        ASSERT_TRUE(c->Encrypt(plain.data(), static_cast<int64_t>(plain.size()), out.data()));
        Gost28147 g;
        g.SetSBox(r.set);
        g.SetKey(key.data(), 32, iv.data());
        auto expect = plain;
        if (r.cfb)
            g.CfbEncrypt(expect.data(), static_cast<int64_t>(expect.size()));
        else
            g.Gamma(expect.data(), static_cast<int64_t>(expect.size()));
        EXPECT_EQ(out, expect) << r.id;
        std::vector<uint8_t> back(plain.size());
        ASSERT_TRUE(c->Decrypt(out.data(), static_cast<int64_t>(out.size()), back.data()));
        EXPECT_EQ(back, plain) << r.id;
        uint8_t k[32];
        c->GetKey(k);
        EXPECT_EQ(0, std::memcmp(k, key.data(), 32));
        auto clone = c->Clone();
        std::vector<uint8_t> again(plain.size());
        clone->Encrypt(plain.data(), static_cast<int64_t>(plain.size()), again.data());
        EXPECT_EQ(again, expect) << r.id;
    }
    for (uint32_t id : {1u, 2u}) {
        auto c = CreateCipher(id);
        c->SetKey(key.data(), 32, iv.data());
        auto data = plain;
        c->Encrypt(data.data(), static_cast<int64_t>(data.size()), data.data());
        EXPECT_NE(data, plain);
        c->Clone()->Decrypt(data.data(), static_cast<int64_t>(data.size()), data.data());
        EXPECT_EQ(data, plain) << id;
    }
}

// A GOST Encrypt of 13 bytes writes those 13 and nothing after them.
TEST(CipherFamily, GostWritesOnlyTheGivenLength) {
    auto c = CreateCipher(3);
    const auto key = Noise(32, 4);
    c->SetKey(key.data(), 32, nullptr);
    const auto plain = Noise(13, 5);
    std::vector<uint8_t> out(16, 0xCC);
    ASSERT_TRUE(c->Encrypt(plain.data(), 13, out.data()));
    EXPECT_EQ(out[13], 0xCC);
    EXPECT_EQ(out[15], 0xCC);
}

// SP 800-38A F.5.1, first block; then the counter: one little-endian 128-bit
// number on every route.
TEST(CipherFamily, AesCtrVectorAndCounterRule) {
    const auto key = Bytes("2b7e151628aed2a6abf7158809cf4f3c");
    const auto iv = Bytes("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
    const auto plain = Bytes("6bc1bee22e409f96e93d7e117393172a");
    for (uint32_t id : {9u, 0x6709u, 0x6909u, 0x6B09u}) {
        auto c = CreateCipher(id);
        if (!c) continue;
        ASSERT_TRUE(c->SetKey(key.data(), 16, iv.data()));
        std::vector<uint8_t> out(16);
        ASSERT_TRUE(c->Encrypt(plain.data(), 16, out.data()));
        EXPECT_EQ(Hex(out), "874d6191b620e3261bef6864990db6ce") << id;

        uint8_t carryIv[16] = {0xFF, 0xFF, 0xFF, 0xFF};
        c->SetKey(nullptr, 0, carryIv);
        std::vector<uint8_t> zeros(32, 0), stream(32);
        ASSERT_TRUE(c->Encrypt(zeros.data(), 32, stream.data()));
        const uint8_t second[16] = {0, 0, 0, 0, 1};
        EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 16, stream.end()), AesBlock(key, second)) << id;
    }
}

TEST(CipherFamily, AesKeysIvsAndWholeMessages) {
    auto c = CreateCipher(11);
    const auto key20 = Noise(20, 6);
    const auto iv = Noise(16, 7);
    EXPECT_FALSE(c->SetKey(nullptr, 0, nullptr));
    std::vector<uint8_t> buf(10);
    EXPECT_FALSE(c->Encrypt(buf.data(), 10, buf.data()));  // no key yet
    EXPECT_TRUE(c->SetKey(key20.data(), 20, iv.data()));
    uint8_t k[32], expect[32];
    c->GetKey(k);
    NormalizeCipherKey(key20.data(), 20, 32, expect);
    EXPECT_EQ(0, std::memcmp(k, expect, 32));

    // Two 10-byte calls both start from the IV.
    const auto plain = Noise(20, 8);
    std::vector<uint8_t> a(10), b(10), whole(20);
    c->Encrypt(plain.data(), 10, a.data());
    c->Encrypt(plain.data() + 10, 10, b.data());
    c->Encrypt(plain.data(), 20, whole.data());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a[i] ^ plain[i], b[i] ^ plain[10 + i]);
    EXPECT_NE(std::vector<uint8_t>(whole.begin() + 10, whole.end()), b);

    // Exactly 13 bytes written.
    std::vector<uint8_t> out(16, 0xCC);
    c->Encrypt(plain.data(), 13, out.data());
    EXPECT_EQ(out[13], 0xCC);

    // A new IV alone changes only the IV.
    const auto iv2 = Noise(16, 9);
    EXPECT_TRUE(c->SetKey(nullptr, 0, iv2.data()));
    c->GetKey(k);
    EXPECT_EQ(0, std::memcmp(k, expect, 32));

    EXPECT_TRUE(CreateCipher(3)->SetKey(nullptr, 0, nullptr));
    EXPECT_TRUE(CreateCipher(0)->SetKey(nullptr, 0, nullptr));
}

TEST(CipherFamily, ClonesKeepTheRoute) {
    auto forced = CreateCipher(0x6709);
    const auto key = Noise(16, 10), iv = Noise(16, 11), plain = Noise(50, 12);
    forced->SetKey(key.data(), 16, iv.data());
    auto clone = forced->Clone();
    EXPECT_EQ(dynamic_cast<AesCtrBase&>(*clone).GetRoute(), AesCtrBase::Route::Portable);
    std::vector<uint8_t> a(50), b(50);
    forced->Encrypt(plain.data(), 50, a.data());
    clone->Encrypt(plain.data(), 50, b.data());
    EXPECT_EQ(a, b);
}

TEST(CipherFamily, CopyCipherCounts) {
    CopyCipher c;
    const auto data = Noise(12, 13);
    std::vector<uint8_t> out(12);
    c.Encrypt(data.data(), 5, out.data());
    c.Encrypt(data.data(), 0, out.data());
    c.Encrypt(data.data(), 7, out.data());
    EXPECT_EQ(c.EncryptCalls(), 3u);
    EXPECT_EQ(c.BytesEncrypted(), 12u);
    c.SetKey(nullptr, 0, nullptr);
    int32_t word = 0;
    c.GetKey(reinterpret_cast<uint8_t*>(&word));
    EXPECT_EQ(word, 17);
    auto clone = c.Clone();
    EXPECT_EQ(static_cast<CopyCipher&>(*clone).EncryptCalls(), 0u);
}
