/*
 * Checks the digest family, the Keccak sponge beneath part of it, the SHA-2 context functions and
 * HMAC against fixed vectors and OpenSSL. Digests are created by number through CreateDigest and
 * used either in one Digest call or through Init, Update and Final, and both ways must agree. Hmac
 * sits on top of such a digest and keeps its own state: Reset, then SetKey, then Update and Final.
 * Input data comes from seeded noise, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TestHex.h"
#include "crypto/Digest.h"

using namespace qxa;

using namespace crypto;
using testhex::Bytes;
using testhex::Hex;
using testhex::Noise;

namespace {
std::string DigestHex(IDigest& d, const std::string& msg) {
    // The buffer is sized by the digest's own DigestSize, so a wrong size also shows up as hex
    // text of the wrong length.
    std::vector<uint8_t> out(static_cast<std::size_t>(d.DigestSize()));
    EXPECT_TRUE(d.Digest(msg.data(), msg.size(), out.data()));
    return Hex(out);
}
}  // namespace

// Published vectors of each standard for "" and "abc".
TEST(DigestFamily, IdsGiveTheirStandardDigests) {
    struct Row {
        uint32_t id;
        int64_t size, block;
        const char* empty;
        const char* abc;
    };
    // Sizes and blocks are in bytes. For the Keccak members the block is the sponge rate, for
    // example 200 - 2 * 32 = 136 for id 7. Ids 11 and 13 share the sizes of 7 and 9 but not their
    // digests, because original Keccak pads with 0x01 where SHA-3 uses 0x06.
    const Row rows[] = {
        {0, 20, 64, "da39a3ee5e6b4b0d3255bfef95601890afd80709", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {1, 28, 64, "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f",
         "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {2, 32, 64, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {3, 48, 128, "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {4, 64, 128,
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417"
         "a81a538327af927da3e",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce"
         "80e2a9ac94fa54ca49f"},
        {5, 16, 64, "d41d8cd98f00b204e9800998ecf8427e", "900150983cd24fb0d6963f7d28e17f72"},
        {6, 28, 144, "6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7",
         "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf"},
        {7, 32, 136, "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a",
         "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
        {8, 48, 104, "0c63a75b845e4f7d01107d852e4c2485c51a50aaaa94fc61995e71bbee983a2ac3713831264adb47fb6bd1e058d5f004",
         "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376d25"},
        {9, 64, 72,
         "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a615b2123af1f5f94c11e3e9402c3ac558f500199d95b6d"
         "3e301758586281dcd26",
         "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e3934057340b4cf408d"
         "5a56592f8274eec53f0"},
        {11, 32, 136, "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470",
         "4e03657aea45a94fc7d47ba826c8d667c0d1e6e33a64a036ec44f58fa12d6c45"},
        {13, 64, 72,
         "0eab42de4c3ceb9235fc91acffe746b29c29a8c366b7c60e4e67c466f36a4304c00fa9caf9d87976ba469bcbe06713b435f091ef2769f"
         "b160cdab33d3670680e",
         nullptr},
        {15, 32, 168, "7f9c2ba4e88f827d616045507605853ed73b8093f6efbc88eb1a6eacfa66ef26", nullptr},
        {19, 64, 136,
         "46b9dd2b0ba88d13233b3feb743eeb243fcd52ea62b81b82b50c27646ed5762fd75dc4ddd8c0f200cb05019d67b592f6fc821c49479ab"
         "48640292eacb3b7c4be",
         nullptr},
    };
    for (const auto& r : rows) {
        auto d = CreateDigest(r.id);
        ASSERT_NE(d, nullptr) << r.id;
        EXPECT_EQ(d->DigestSize(), r.size) << r.id;
        EXPECT_EQ(d->BlockSize(), r.block) << r.id;
        EXPECT_EQ(DigestHex(*d, ""), r.empty) << r.id;
        // Rows with a null entry are checked on the empty message only.
        if (r.abc) {
            EXPECT_EQ(DigestHex(*d, "abc"), r.abc) << r.id;
        }
    }
    // Valid ids run from 0 to 19, and the first one past the end gives null rather than a default
    // digest.
    EXPECT_EQ(CreateDigest(20), nullptr);
}

// The Keccak members run on our sponge: with the SHA-3 and SHAKE padding bytes
// it must give OpenSSL's results for every rate, over lengths around the rate.
TEST(DigestFamily, OwnSpongeMatchesOpenSslSha3) {
    const auto data = Noise(600, 41);
    const struct {
        uint32_t bits;
        const EVP_MD* md;
    } sizes[] = {{224, EVP_sha3_224()}, {256, EVP_sha3_256()}, {384, EVP_sha3_384()}, {512, EVP_sha3_512()}};
    for (const auto& s : sizes) {
        // The capacity is twice the digest length and the rest of the 1600-bit state is the rate:
        // for 256 bits, (1600 - 512) / 8 = 136 bytes.
        const uint64_t rate = (1600 - 2 * s.bits) / 8;
        // With rate - 1 bytes a single byte is left, so the first and last padding bits must share
        // it. With exactly rate bytes the padding needs a whole block of its own.
        for (uint64_t len : {uint64_t{0}, rate - 1, rate, rate + 1, 2 * rate, uint64_t{600}}) {
            Keccak1600 sponge(rate, s.bits / 8, 0x06);
            // Two calls make the second Absorb continue inside a part-filled block: 137 bytes
            // arrive as 68 and 69.
            sponge.Absorb(data.data(), len / 2);
            sponge.Absorb(data.data() + len / 2, len - len / 2);
            std::vector<uint8_t> ours(s.bits / 8), theirs(s.bits / 8);
            sponge.Finish(ours.data());
            unsigned n = 0;
            EVP_Digest(data.data(), len, theirs.data(), &n, s.md, nullptr);
            ASSERT_EQ(ours, theirs) << s.bits << "/" << len;
        }
    }
    // Squeezing beyond one rate block (SHAKE128, 400 bytes).
    Keccak1600 shake(168, 400, 0x1F);
    shake.Absorb(data.data(), 100);
    // At a rate of 168 bytes, 400 bytes come out as 168 + 168 + 64, so Finish has to permute the
    // state again twice while squeezing.
    std::vector<uint8_t> ours(400), theirs(400);
    shake.Finish(ours.data());
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_shake128(), nullptr);
    EVP_DigestUpdate(ctx, data.data(), 100);
    // The XOF form of the final call lets the caller choose the output length.
    EVP_DigestFinalXOF(ctx, theirs.data(), theirs.size());
    EVP_MD_CTX_free(ctx);
    EXPECT_EQ(ours, theirs);
}

// Pieces of 1, 63, 64 and 65 bytes, a clone taken half way, and Digest then a
// fresh message on the same object: every member agrees with its one-shot digest.
TEST(DigestFamily, PiecesClonesAndReuse) {
    const auto data = Noise(193, 42);  // 1 + 63 + 64 + 65
    for (uint32_t id = 0; id < 20; ++id) {
        auto d = CreateDigest(id);
        std::vector<uint8_t> whole(static_cast<std::size_t>(d->DigestSize())), out(whole.size()), cloned(whole.size());
        // The one-shot result is the reference, and it also leaves the object used, so the Init
        // that follows must clear everything from the earlier message.
        d->Digest(data.data(), data.size(), whole.data());

        d->Init();
        std::size_t off = 0;
        // The running totals are 1, 64, 128 and 193. For a 64-byte block this fills a started
        // block exactly, then passes one whole block, then runs one byte over. For the larger
        // blocks the same pieces end in the middle of a block.
        for (std::size_t piece : {1u, 63u, 64u, 65u}) {
            d->Update(data.data() + off, piece);
            off += piece;
            if (off == 64) {
                // The clone finishes the message by itself while the original goes on afterwards.
                // If the two shared any state, the later updates would spoil at least one of the
                // results.
                auto c = d->Clone();
                c->Update(data.data() + off, data.size() - off);
                c->Final(cloned.data());
            }
        }
        d->Final(out.data());
        EXPECT_EQ(out, whole) << id;
        EXPECT_EQ(cloned, whole) << id;
    }
    // SHAKE128 with id 16: the first 64 bytes of the stream.
    auto shake = CreateDigest(16);
    std::vector<uint8_t> out(64), stream(64);
    shake->Digest("abc", 3, out.data());
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_shake128(), nullptr);
    EVP_DigestUpdate(ctx, "abc", 3);
    EVP_DigestFinalXOF(ctx, stream.data(), 64);
    EVP_MD_CTX_free(ctx);
    EXPECT_EQ(out, stream);
}

TEST(Sha2, SizesAndContextInterface) {
    // A size that matches no member still ends at a valid one: 20 gives 28 bytes, 40 gives 32 and
    // 100 gives 64. 384 is read as bits and gives 48 bytes.
    EXPECT_EQ(Sha2Digest(20).DigestSize(), 28);
    EXPECT_EQ(Sha2Digest(40).DigestSize(), 32);
    EXPECT_EQ(Sha2Digest(100).DigestSize(), 64);
    EXPECT_EQ(Sha2Digest(384).DigestSize(), 48);
    uint8_t out[64];
    // The marker bytes show that a refused call writes nothing. Unlike the Sha2Digest constructor,
    // Sha2Hash does not adjust a size of 100 but returns 1.
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(Sha2Hash(out, 100, "abc", 3), 1);
    for (uint8_t b : out) ASSERT_EQ(b, 0xEE);
    EXPECT_EQ(Sha2Hash(out, 256, "abc", 3), 0);
    EXPECT_EQ(Hex(out, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Sha2Context ctx;
    EXPECT_EQ(Sha384Begin(ctx), 0);
    Sha2Update("a", 1, ctx);
    Sha2Update("bc", 2, ctx);
    // Sha2End takes no length: the context remembers from Sha384Begin that 48 bytes are due.
    Sha2End(out, ctx);
    EXPECT_EQ(Hex(out, 48),
              "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7");
}

// RFC 2202 and RFC 4231, including keys longer than the block.
TEST(Hmac, RfcVectors) {
    const std::string hiThere = "Hi There";
    const std::string large = "Test Using Larger Than Block-Size Key - Hash Key First";
    struct Row {
        uint32_t id;
        std::vector<uint8_t> key;
        std::string data;
        const char* mac;
    };
    // The keys of 80 and 131 bytes exceed the blocks of 64 and 128 bytes, so HMAC hashes them
    // first. The shorter keys are padded with zeros up to the block.
    const Row rows[] = {
        {5, std::vector<uint8_t>(16, 0x0b), hiThere, "9294727a3638bb1c13f48ef8158bfc9d"},
        {0, std::vector<uint8_t>(20, 0x0b), hiThere, "b617318655057264e28bc0b6fb378c8ef146be00"},
        {0, std::vector<uint8_t>(80, 0xaa), large, "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {2, std::vector<uint8_t>(20, 0x0b), hiThere,
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {2, std::vector<uint8_t>(131, 0xaa), large, "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {4, std::vector<uint8_t>(131, 0xaa), large,
         "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f3526b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0"
         "aec8b915a985d786598"},
    };
    for (const auto& r : rows) {
        Hmac h(CreateDigest(r.id));
        // Two hex digits stand for one byte, so the expected text also gives the output size.
        std::vector<uint8_t> out(strlen(r.mac) / 2);
        ASSERT_TRUE(h.Compute(r.key.data(), r.key.size(), r.data.data(), r.data.size(), out.data()));
        EXPECT_EQ(Hex(out), r.mac) << r.id << "/" << r.key.size();
        // The streaming form gives the same.
        ASSERT_TRUE(h.Reset());
        // The key has to be given again after Reset. The split after three bytes checks that
        // Update carries on where the last call stopped.
        ASSERT_TRUE(h.SetKey(r.key.data(), r.key.size()));
        ASSERT_TRUE(h.Update(r.data.data(), 3));
        ASSERT_TRUE(h.Update(r.data.data() + 3, r.data.size() - 3));
        std::vector<uint8_t> again(out.size());
        ASSERT_TRUE(h.Final(again.data()));
        EXPECT_EQ(again, out);
    }
    // SHA-256 with a 100-byte key, against OpenSSL's HMAC; and SHA3-256 (block = rate).
    const auto key = Noise(100, 5);
    // The same 100-byte key takes both paths: it is longer than SHA-256's 64-byte block and gets
    // hashed, but fits SHA3-256's 136-byte block and is only padded.
    for (const auto& [id, md] : {std::pair{2u, EVP_sha256()}, std::pair{7u, EVP_sha3_256()}}) {
        uint8_t ours[32], theirs[32];
        unsigned n = 0;
        Hmac h(CreateDigest(id));
        ASSERT_TRUE(h.Compute(key.data(), key.size(), "message", 7, ours));
        HMAC(md, key.data(), static_cast<int>(key.size()), reinterpret_cast<const uint8_t*>("message"), 7, theirs, &n);
        EXPECT_EQ(Hex(ours, 32), Hex(theirs, 32)) << id;
    }
}

TEST(Hmac, StateRules) {
    // Declared before the Hmac, so it is destroyed after the object that borrows it.
    ShaDigest digest;
    Hmac h(digest);  // borrowed
    uint8_t out[20];
    EXPECT_FALSE(h.SetKey("k", 1));  // no pad buffer before Reset
    EXPECT_TRUE(h.Reset());
    EXPECT_FALSE(h.Update("x", 1));  // not keyed
    EXPECT_FALSE(h.Final(out));
    EXPECT_TRUE(h.SetKey("k", 1));
    EXPECT_FALSE(h.SetKey("k", 1));  // twice without Final
    // An empty piece is accepted once a key is set, and it leaves the message empty.
    EXPECT_TRUE(h.Update("x", 0));
    EXPECT_TRUE(h.Final(out));
    // The first Final ended the keyed state, so a second one has nothing to finish.
    EXPECT_FALSE(h.Final(out));
}
