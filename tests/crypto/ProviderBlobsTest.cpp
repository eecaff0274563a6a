// The RSA kind's blobs and keys byte by byte: the public key blob, the
// session key wrapped for a peer, the key derived from texts and its cipher,
// and the signatures, against bytes written out by hand or by an outside tool.
#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/rsa.h>

#include <algorithm>

#include "TestHex.h"
#include "crypto/CspBlobs.h"
#include "crypto/CspKeys.h"
#include "crypto/Sha1.h"
#include "support/TestPki.h"

using namespace qxa;
using testhex::Bytes;
using testhex::Hex;

namespace {

// Passing a null BIGNUM makes OpenSSL allocate one, which the caller frees. BN_bn2bin writes no
// leading zeros, so a 1024-bit modulus gives exactly 128 bytes.
std::vector<uint8_t> ModulusBigEndian(EVP_PKEY* key) {
    BIGNUM* n = nullptr;
    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n);
    std::vector<uint8_t> out(static_cast<std::size_t>(BN_num_bytes(n)));
    BN_bn2bin(n, out.data());
    BN_free(n);
    return out;
}

TEST(ProviderBlobs, PublicKeyBlobIsHeaderRsa1BitsExponentAndReversedModulus) {
    testpki::Key key = testpki::RsaKey(1024);
    const csp::Bytes blob = csp::RsaPublicBlob(key.get());
    // The numbers are little-endian: 00040000 is 0x400, that is 1024 bits, and 01000100 is
    // 0x10001, the exponent 65537.
    std::vector<uint8_t> expected = Bytes("0602 0000 00A40000 52534131 00040000 01000100");
    std::vector<uint8_t> modulus = ModulusBigEndian(key.get());
    std::reverse(modulus.begin(), modulus.end());
    expected.insert(expected.end(), modulus.begin(), modulus.end());
    EXPECT_EQ(Hex(blob), Hex(expected));

    csp::PKey back = csp::RsaFromPublicBlob(blob.data(), blob.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(EVP_PKEY_eq(back.get(), key.get()), 1);
}

TEST(ProviderBlobs, MalformedPublicBlobsAreRefused) {
    testpki::Key key = testpki::RsaKey(1024);
    const csp::Bytes good = csp::RsaPublicBlob(key.get());
    struct Row {
        const char* what;
        std::size_t at;
        uint8_t value;
    };
    // Each row changes one byte of a good blob, so no other check can be the cause of the refusal.
    // The bits row turns 0x400 into 0x800: 2048 bits would need 256 modulus bytes, and 128 follow.
    // The exponent row turns 0x10001 into 0x10000.
    for (const Row& r : {Row{"type", 0, 7}, Row{"version", 1, 3}, Row{"algorithm", 5, 0x24}, Row{"magic", 11, 0x32},
                         Row{"bits", 13, 0x08}, Row{"even exponent", 16, 0x00}}) {
        csp::Bytes bad = good;
        bad[r.at] = r.value;
        EXPECT_FALSE(csp::RsaFromPublicBlob(bad.data(), bad.size())) << r.what;
    }
    EXPECT_FALSE(csp::RsaFromPublicBlob(good.data(), good.size() - 1));
    // The fixed part is 8 + 12 = 20 bytes; with 19 even the exponent is incomplete.
    EXPECT_FALSE(csp::RsaFromPublicBlob(good.data(), 19));
    EXPECT_FALSE(csp::RsaFromPublicBlob(nullptr, 0));
}

TEST(ProviderBlobs, PrivateBlobCarriesTheKeyAndIsRefusedWhenItsPartsDisagree) {
    testpki::Key key = testpki::RsaKey(1024);
    const csp::SecureBytes blob = csp::RsaPrivateBlob(key.get());
    // Header 8, RSA fields 12, modulus 128, five half-length numbers of 64 each, private exponent
    // 128: 596 bytes in all.
    ASSERT_EQ(blob.size(), 8u + 12 + 128 + 5 * 64 + 128);
    EXPECT_EQ(Hex(blob.data(), 20),
              "07020000"
              "00a40000"
              "52534132"
              "00040000"
              "01000100");
    csp::PKey back = csp::RsaFromPrivateBlob(blob.data(), blob.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(EVP_PKEY_eq(back.get(), key.get()), 1);
    csp::SecureBytes bad = blob;
    // Byte 151 is the fourth of prime1, which starts at 148. Header and lengths stay right, so the
    // reader has to compare the numbers with each other to notice.
    bad[8 + 12 + 128 + 3] ^= 1;  // prime1 changed
    EXPECT_FALSE(csp::RsaFromPrivateBlob(bad.data(), bad.size()));
}

TEST(ProviderBlobs, SimpleBlobWrapsTheKeyInAReversedPkcs1Block) {
    testpki::Key key = testpki::RsaKey(1024);
    std::optional<csp::TripleDesKey> session = csp::TripleDesKey::Generate();
    ASSERT_TRUE(session);
    const csp::Bytes blob = csp::WrapSessionKey(key.get(), *session);
    ASSERT_EQ(blob.size(), 12u + 128);
    EXPECT_EQ(Hex(blob.data(), 12),
              "01020000"
              "03660000"
              "00a40000");

    // Undone by hand: reverse, raw RSA, then 00 02 <random non-zero> 00 <key>.
    std::vector<uint8_t> block(blob.begin() + 12, blob.end());
    std::reverse(block.begin(), block.end());
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key.get(), nullptr);
    ASSERT_EQ(EVP_PKEY_decrypt_init(ctx), 1);
    // With padding left on, OpenSSL would strip the block's frame, and the frame is what is
    // checked here.
    ASSERT_EQ(EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING), 1);
    std::vector<uint8_t> plain(128);
    std::size_t n = plain.size();
    ASSERT_EQ(EVP_PKEY_decrypt(ctx, plain.data(), &n, block.data(), block.size()), 1);
    EVP_PKEY_CTX_free(ctx);
    ASSERT_EQ(n, 128u);
    EXPECT_EQ(plain[0], 0);
    EXPECT_EQ(plain[1], 2);
    // The 24 key bytes fill 104 to 127, so the zero that ends the random part is at 103. The
    // random part itself, 2 to 102, must hold no zero, or a reader would take the key to start too
    // early.
    EXPECT_EQ(plain[128 - 25], 0);
    EXPECT_EQ(Hex(plain.data() + 128 - 24, 24), Hex(session->KeyBytes(), 24));

    std::optional<csp::TripleDesKey> back = csp::UnwrapSessionKey(key.get(), blob.data(), blob.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(Hex(back->KeyBytes(), 24), Hex(session->KeyBytes(), 24));
    EXPECT_FALSE(csp::UnwrapSessionKey(key.get(), blob.data(), blob.size() - 1));
    testpki::Key other = testpki::RsaKey(1024);
    EXPECT_FALSE(csp::UnwrapSessionKey(other.get(), blob.data(), blob.size()));
}

TEST(ProviderBlobs, KeyDerivedFromTextsAndItsCipherMatchTheOutsideTool) {
    // SHA-1("k1" "pw") through the 0x36/0x5C expansion, and "abc" under it in
    // 3DES-CBC with a zero vector (openssl enc -des-ede3-cbc).
    const csp::TripleDesKey key = csp::DeriveKeyFromTexts("k1", "pw");
    // The parity bits stay as derived: 0x41, for one, has an even number of bits set. DES ignores
    // them, but this comparison, and any other of raw key bytes, would notice an adjustment.
    EXPECT_EQ(Hex(key.KeyBytes(), 24), "76411c5726a4bad9e9323cb70232113730ba209be27a7849");
    uint8_t buffer[16] = {'a', 'b', 'c'};
    uint32_t length = 3;
    // The length goes in as the 3 bytes of text and comes out as the 8 of ciphertext; the last
    // argument is the room in the buffer, which is ciphered in place.
    ASSERT_TRUE(key.Encrypt(buffer, &length, sizeof buffer));
    EXPECT_EQ(Hex(buffer, length), "a54d95a7b30b6d72");
    ASSERT_TRUE(key.Decrypt(buffer, &length));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), "abc");
}

TEST(ProviderBlobs, CipherPadsByOneToEightBytesAndWantsTheRoom) {
    const csp::TripleDesKey key = csp::DeriveKeyFromTexts("a", "b");
    for (uint32_t plain : {0u, 1u, 7u, 8u, 9u, 16u}) {
        // Eight spare bytes are the most that padding can add.
        std::vector<uint8_t> buffer(plain + 8, 0x5A);
        uint32_t length = plain;
        ASSERT_TRUE(key.Encrypt(buffer.data(), &length, static_cast<uint32_t>(buffer.size()))) << plain;
        // Whole blocks still gain one: 7 bytes become 8, but 8 become 16 and 0 become 8. Without
        // that extra block Decrypt could not tell padding from text.
        EXPECT_EQ(length, (plain / 8 + 1) * 8) << plain;
        ASSERT_TRUE(key.Decrypt(buffer.data(), &length));
        EXPECT_EQ(length, plain);
    }
    uint8_t small[8] = {};
    uint32_t length = 8;
    // Eight bytes of text need 16 of room, so a buffer that just holds the text is refused.
    EXPECT_FALSE(key.Encrypt(small, &length, sizeof small));
    length = 7;
    EXPECT_FALSE(key.Decrypt(small, &length));  // not whole blocks
}

TEST(ProviderBlobs, SignatureIsPkcs1ReversedAndAnyChangeFailsIt) {
    testpki::Key key = testpki::RsaKey(1024);
    uint8_t digest[20];
    crypto::Sha1Digest(digest, "order", 5);
    csp::Bytes signature;
    ASSERT_TRUE(csp::RsaSignDigest(key.get(), digest, signature));
    ASSERT_EQ(signature.size(), 128u);
    // OpenSSL's own signature, most significant byte first, is the reverse.
    std::vector<uint8_t> big(signature.rbegin(), signature.rend());
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key.get(), nullptr);
    ASSERT_EQ(EVP_PKEY_verify_init(ctx), 1);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    // The digest type has to be set, because a PKCS#1 signature encodes the hash algorithm along
    // with the 20 digest bytes.
    EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha1());
    EXPECT_EQ(EVP_PKEY_verify(ctx, big.data(), big.size(), digest, 20), 1);
    EVP_PKEY_CTX_free(ctx);

    EXPECT_TRUE(csp::RsaVerifyDigest(key.get(), digest, signature.data(), signature.size()));
    // In the reversed order byte 0 is the least significant, so this is the smallest change a
    // signature can have.
    signature[0] ^= 1;
    EXPECT_FALSE(csp::RsaVerifyDigest(key.get(), digest, signature.data(), signature.size()));
    EXPECT_FALSE(csp::RsaVerifyDigest(key.get(), digest, signature.data(), 127));
}

}  // namespace
