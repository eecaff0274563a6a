/*
 * Checks the GOST 28147 cipher: its block encryption, S-box tables, gamma and CFB modes, and the
 * single shared instance used by many callers. Most tests build a private Gost28147 with an S-box
 * set, a key and a synchro, run a mode in place and compare with a worked example or with the mode
 * rebuilt from EncryptBlock. The shared cipher is compared with such private contexts, both for
 * each mode number and under many threads. Guard bytes around the buffers catch writes outside the
 * given length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "TestHex.h"
#include "crypto/Gost28147.h"
#include "crypto/ProtocolConstants.h"
#include "crypto/SharedGostCipher.h"

using namespace qxa;

using namespace crypto;
using testhex::Bytes;
using testhex::Hex;
using testhex::Noise;

namespace {

// RFC 5831 writes keys and blocks as big-endian numbers whose least
// significant byte is the first byte in memory.
std::vector<uint8_t> RfcNumber(std::string_view hex) {
    auto v = Bytes(hex);
    std::reverse(v.begin(), v.end());
    return v;
}

// A null synchro is passed on to SetKey, which then leaves the synchro it holds alone. That is
// enough for plain block encryption, which does not use it.
Gost28147 Keyed(int set, const std::vector<uint8_t>& key, const uint8_t* synchro = nullptr) {
    Gost28147 g;
    g.SetSBox(set);
    g.SetKey(key.data(), static_cast<int32_t>(key.size()), synchro);
    return g;
}

}  // namespace

// The four encryptions of the first step of RFC 5831's first example
// (message "This is message, length=32 bytes", H = 0), S-box set 2.
TEST(Gost28147, Rfc5831WorkedExampleEncryptions) {
    struct Row {
        const char* key;
        const char* s;
    } rows[] = {
        {"733D2C20 65686573 74746769 79676120 626E7373 20657369 326C6568 33206D54", "42ABBCCE 32BC0B1B"},
        {"110C733D 0D166568 130E7474 06417967 1D00626E 161A2065 090D326C 4D393320", "5203EBC8 5D9BCFFD"},
        {"80B111F3 730DF216 850013F1 C7E1F941 620C1DFF 3ABAE91A 3FA109F2 F513B239", "8D345899 00FF0E28"},
        {"A0E2804E FF1B73F2 ECE27A00 E7B8C7E1 EE1D620C AC0CC5BA A804C05E A18B0AEC", "E7860419 0D2A562D"},
    };
    for (const auto& r : rows) {
        const Gost28147 g = Keyed(2, RfcNumber(r.key));
        uint32_t n1 = 0, n2 = 0;  // the 64-bit parts of H = 0
        g.EncryptBlock(n1, n2);
        uint8_t out[8];
        // The result is laid out low byte first, with n1 before n2, which is the memory order that
        // RfcNumber gives for the expected block.
        for (int i = 0; i < 4; ++i) {
            out[i] = static_cast<uint8_t>(n1 >> 8 * i);
            out[4 + i] = static_cast<uint8_t>(n2 >> 8 * i);
        }
        EXPECT_EQ(Hex(out, 8), Hex(RfcNumber(r.s))) << r.key;
    }
}

TEST(Gost28147, SBoxExpansionAndChoices) {
    Gost28147 g;
    // Each of the four tables joins two 4-bit rows, so one lookup replaces two: the high index
    // nibble goes through the second row and the low nibble through the first. For index 0 that is
    // 14 * 16 + 4 = 0xE4.
    EXPECT_EQ(g.SetSBox(2), 1064);
    EXPECT_EQ(g.Tables()[0][0x00], 0xE4);  // K2[0] * 16 + K1[0]
    EXPECT_EQ(g.Tables()[3][0xFF], 0xCC);  // K8[15] * 16 + K7[15]
    uint8_t before[4][256];
    std::memcpy(before, g.Tables(), sizeof before);
    // An unknown set is refused with 0, and the tables of the set chosen before stay in use.
    EXPECT_EQ(g.SetSBox(0), 0);
    EXPECT_EQ(0, std::memcmp(before, g.Tables(), sizeof before));
    EXPECT_EQ(g.SetSBox(1), 1064);
    EXPECT_EQ(g.Tables()[3][0x00], 14 << 4 | 15);  // DES S1 row 0 [0], S2 row 0 [0]
    EXPECT_EQ(g.SetSBox(3), 1064);
    // Set 3 is already given as byte tables, so it is copied as it stands, with no joining of
    // rows.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(0, std::memcmp(g.Tables()[k], kGostSBoxSet3[k].data(), 256));
}

// Set 3 must be four byte permutations that no pair of 4-bit substitutions gives.
TEST(Gost28147, SBoxSet3IsFourNonProductPermutations) {
    for (const auto& t : kGostSBoxSet3) {
        // 256 entries with 256 different values mean that no output repeats, so the table is a
        // permutation.
        EXPECT_EQ(std::set<uint8_t>(t.begin(), t.end()).size(), 256u);
        // In a table joined from two 4-bit rows, the high output nibble depends on the high index
        // nibble alone. One entry that differs from the first in its group of 16 therefore proves
        // that the table is no such product.
        bool product = true;
        for (int hi = 0; hi < 16 && product; ++hi)
            for (int lo = 1; lo < 16; ++lo)
                if ((t[hi * 16 + lo] >> 4) != (t[hi * 16] >> 4)) {
                    product = false;
                    break;
                }
        EXPECT_FALSE(product);
    }
}

TEST(Gost28147, CounterStepsWithEndAroundCarry) {
    // 0xFEFEFEFC + 0x01010104 is exactly 2^32, so the sum wraps to 0 and the carry is added back,
    // giving 1. One less gives 0xFFFFFFFF with no carry.
    EXPECT_EQ(Gost28147::StepN4(0xFEFEFEFCu), 0x00000001u);
    EXPECT_EQ(Gost28147::StepN4(0xFEFEFEFBu), 0xFFFFFFFFu);
    EXPECT_EQ(Gost28147::StepN4(0), 0x01010104u);
    // N3 simply drops its carry: 0xFFFFFFFF + 0x01010101 leaves 0x01010100.
    EXPECT_EQ(Gost28147::StepN3(0xFFFFFFFFu), 0x01010100u);
}

// The gamma built block by block from the cycle and the counter steps, over
// enough blocks that the N4 carry occurs many times.
TEST(Gost28147, GammaFollowsCountersAcrossCarries) {
    const auto key = Noise(32, 21);
    const uint8_t synchro[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    const Gost28147 g = Keyed(3, key, synchro);
    // On zero bytes the XOR leaves the bare gamma in the buffer, ready to be compared word by
    // word.
    std::vector<uint8_t> data(8 * 4096, 0);
    EXPECT_EQ(g.Gamma(data.data(), static_cast<int64_t>(data.size())), static_cast<int64_t>(data.size()));
    uint32_t n3 = g.Key().synchro[0], n4 = g.Key().synchro[1];
    // The counters start from the encrypted synchro, not from the synchro itself.
    g.EncryptBlock(n3, n4);
    int carries = 0;
    for (std::size_t b = 0; b < data.size() / 8; ++b) {
        // Both counters step before they are encrypted, so the starting values themselves never
        // serve as gamma.
        n3 = Gost28147::StepN3(n3);
        const uint32_t old = n4;
        n4 = Gost28147::StepN4(n4);
        // A sum smaller than the old value means that the addition wrapped. N4 wraps about once in
        // 255 blocks, so 4096 blocks give around 16 carries.
        carries += n4 < old;
        // EncryptBlock overwrites its arguments, so it works on copies and the counters survive
        // for the next block.
        uint32_t g1 = n3, g2 = n4;
        g.EncryptBlock(g1, g2);
        uint32_t w1, w2;
        std::memcpy(&w1, &data[8 * b], 4);
        std::memcpy(&w2, &data[8 * b + 4], 4);
        ASSERT_EQ(w1, g1) << b;
        ASSERT_EQ(w2, g2) << b;
    }
    EXPECT_GT(carries, 0);
}

TEST(Gost28147, GammaTwiceRestoresAndPartialBlockStaysInBounds) {
    // The temporary synchro lives only until the end of this statement, which is enough because
    // SetKey stores its words in the key.
    const Gost28147 g = Keyed(3, Noise(32, 5), Noise(8, 6).data());
    const auto plain = Noise(16, 7);
    auto data = plain;
    EXPECT_EQ(g.Gamma(data.data(), 16), 16);
    EXPECT_NE(data, plain);
    // Each call starts again from the stored synchro, so the second run XORs the same gamma and
    // cancels the first.
    EXPECT_EQ(g.Gamma(data.data(), 16), 16);
    EXPECT_EQ(data, plain);

    // 13 bytes inside guard bytes: exactly those change, and they equal the
    // first 13 bytes of a padded 16-byte run.
    std::vector<uint8_t> guarded(32, 0xCC);
    std::copy(plain.begin(), plain.begin() + 13, guarded.begin() + 8);
    // The return value is the length rounded up to whole blocks, 16 for 13, although only 13 bytes
    // are written.
    EXPECT_EQ(g.Gamma(guarded.data() + 8, 13), 16);
    auto padded = plain;
    // Other values in the last three bytes show that the first 13 do not depend on what follows
    // them.
    padded[13] = 1;
    padded[14] = 2;
    padded[15] = 3;
    g.Gamma(padded.data(), 16);
    EXPECT_TRUE(std::equal(padded.begin(), padded.begin() + 13, guarded.begin() + 8));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(guarded[i], 0xCC);
    // The data fills positions 8 to 20, so the rear guard starts at 8 + 13 = 21.
    for (int i = 21; i < 32; ++i) EXPECT_EQ(guarded[i], 0xCC);

    EXPECT_EQ(g.Gamma(data.data(), 0), 0);
    EXPECT_EQ(g.Gamma(data.data(), -8), 0);
    EXPECT_EQ(data, plain);
}

TEST(Gost28147, CfbRoundTripAndErrorPropagation) {
    const Gost28147 g = Keyed(3, Noise(32, 8), Noise(8, 9).data());
    const auto plain = Noise(16, 10);
    auto data = plain;
    EXPECT_EQ(g.CfbEncrypt(data.data(), 16), 16);
    const auto cipher = data;
    EXPECT_EQ(g.CfbDecrypt(data.data(), 16), 16);
    EXPECT_EQ(data, plain);

    // In CFB the gamma of a block is the encryption of the ciphertext block before it. A flipped
    // bit therefore flips just the same bit in its own block but garbles the whole next block.
    auto damaged = cipher;
    damaged[0] ^= 0x01;
    g.CfbDecrypt(damaged.data(), 16);
    EXPECT_EQ(damaged[0], plain[0] ^ 0x01);
    EXPECT_TRUE(std::equal(plain.begin() + 1, plain.begin() + 8, damaged.begin() + 1));
    EXPECT_FALSE(std::equal(plain.begin() + 8, plain.end(), damaged.begin() + 8));

    // A partial last block decrypts in place like the padded block would.
    auto part = plain;
    g.CfbEncrypt(part.data(), 13);
    EXPECT_TRUE(std::equal(cipher.begin(), cipher.begin() + 13, part.begin()));
    EXPECT_EQ(part[13], plain[13]);
    g.CfbDecrypt(part.data(), 13);
    // All 16 bytes match, since the last three were never touched in either direction.
    EXPECT_EQ(part, plain);
}

TEST(Gost28147, SetKeyNormalisesAndKeepsWhatIsNotGiven) {
    Gost28147 g;
    const auto key = Noise(32, 12);
    const uint8_t synchro[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(g.SetKey(key.data(), 32, synchro), 32);
    const GostKey first = g.Key();
    // Four bytes form a word with the first one lowest: 1, 2, 3, 4 become 0x04030201.
    EXPECT_EQ(first.synchro[0], 0x04030201u);
    EXPECT_EQ(first.key[0], static_cast<uint32_t>(key[0] | key[1] << 8 | key[2] << 16 | key[3] << 24));
    // Null for both arguments keeps the stored key and synchro, and the call still returns 32.
    EXPECT_EQ(g.SetKey(nullptr, 32, nullptr), 32);
    EXPECT_EQ(0, std::memcmp(&first, &g.Key(), sizeof first));
    EXPECT_EQ(g.SetKey(key.data(), 0, nullptr), 32);  // refused by the normalisation
    EXPECT_EQ(0, std::memcmp(&first, &g.Key(), sizeof first));
    g.SetKey(key.data(), 20, nullptr);  // stretched: first five words kept
    // 20 bytes are five whole words. The remaining three are filled by the stretching, so the full
    // 32 bytes no longer match.
    EXPECT_EQ(0, std::memcmp(first.key, g.Key().key, 20));
    EXPECT_NE(0, std::memcmp(first.key, g.Key().key, 32));
}

TEST(Gost28147, NoSubstModesRoundTrip) {
    GostKey k;
    for (int i = 0; i < 8; ++i) k.key[i] = 0x01020304u * (i + 1);
    k.synchro[0] = 5;
    k.synchro[1] = 6;
    const auto plain = Noise(21, 13);
    auto data = plain;
    // The count is rounded up here too, from 21 bytes to 24, while no byte past the 21 may be
    // touched.
    EXPECT_EQ(Gost28147::GammaNoSubst(k, data.data(), data.size()), 24u);
    EXPECT_NE(data, plain);
    Gost28147::GammaNoSubst(k, data.data(), data.size());
    EXPECT_EQ(data, plain);
    Gost28147::CfbEncryptNoSubst(k, data.data(), data.size());
    EXPECT_NE(data, plain);
    Gost28147::CfbDecryptNoSubst(k, data.data(), data.size());
    EXPECT_EQ(data, plain);
    EXPECT_EQ(Gost28147::GammaNoSubst(k, data.data(), 0), 0u);

    // Leaving the substitution out is the same cycle with an identity S-box.
    uint8_t identity[128];
    // Eight rows of 16 entries, each mapping a nibble to itself.
    for (int i = 0; i < 128; ++i) identity[i] = static_cast<uint8_t>(i % 16);
    Gost28147 g;
    g.SetSBox(identity);
    // Key gives access to the stored key, so the words go in unchanged, without SetKey's
    // normalisation.
    g.Key() = k;
    const auto n = static_cast<int64_t>(plain.size());
    auto ours = plain, subst = plain;
    Gost28147::GammaNoSubst(k, ours.data(), plain.size());
    g.Gamma(subst.data(), n);
    EXPECT_EQ(ours, subst);
    ours = plain;
    subst = plain;
    Gost28147::CfbEncryptNoSubst(k, ours.data(), plain.size());
    g.CfbEncrypt(subst.data(), n);
    EXPECT_EQ(ours, subst);
    Gost28147::CfbDecryptNoSubst(k, ours.data(), plain.size());
    g.CfbDecrypt(subst.data(), n);
    EXPECT_EQ(ours, subst);
    EXPECT_EQ(ours, plain);
}

// ---- the shared instance ----

namespace {
struct ModeCase {
    int32_t mode;
    bool encrypt;
    int expect;
};  // expect: 0 none, 1 gamma, 2 cfb-enc, 3 cfb-dec

// The reference comes from a private context with S-box set 3, so it needs neither the shared
// instance nor its lock. With expect 0 the input is returned as it is.
std::vector<uint8_t> Expected(int expect, const std::vector<uint8_t>& in, const uint8_t* synchro, const uint8_t* key) {
    Gost28147 g;
    g.SetSBox(3);
    g.SetKey(key, 32, synchro);
    auto out = in;
    if (expect == 1) g.Gamma(out.data(), static_cast<int64_t>(out.size()));
    if (expect == 2) g.CfbEncrypt(out.data(), static_cast<int64_t>(out.size()));
    if (expect == 3) g.CfbDecrypt(out.data(), static_cast<int64_t>(out.size()));
    return out;
}
}  // namespace

TEST(SharedGostCipher, EachModeRow) {
    const auto key = Noise(32, 30);
    const auto synchro = Noise(8, 31);
    const auto plain = Noise(29, 32);
    // Decrypting acts like encrypting with the mode's sign turned: 2 on decrypt and -2 on encrypt
    // both give CFB decryption. The gamma is its own inverse, so 1 and -1 do the same in both
    // directions. Other modes leave the data alone. INT32_MIN has no positive counterpart in 32
    // bits, which is why it is tried.
    const ModeCase cases[] = {
        {0, true, 0}, {0, false, 0},        {1, true, 1},          {1, false, 1},  {-1, true, 1}, {-1, false, 1},
        {2, true, 2}, {2, false, 3},        {-2, true, 3},         {-2, false, 2}, {3, true, 0},  {3, false, 0},
        {7, true, 0}, {INT32_MIN, true, 0}, {INT32_MIN, false, 0},  // no negation overflow on decrypt
    };
    for (const auto& c : cases) {
        auto data = plain;
        auto syn = synchro;
        auto k = key;
        if (c.encrypt)
            SharedCipherEncrypt(c.mode, data.data(), static_cast<uint32_t>(data.size()), syn.data(), k.data());
        else
            SharedCipherDecrypt(c.mode, data.data(), static_cast<uint32_t>(data.size()), syn.data(), k.data());
        EXPECT_EQ(data, Expected(c.expect, plain, synchro.data(), key.data())) << c.mode << " " << c.encrypt;
        // The caller's synchro and key must come back unchanged, even though the cipher normalises
        // what it is given.
        EXPECT_EQ(syn, synchro);
        EXPECT_EQ(k, key);
    }
}

// Mode 0 returns at once even while another thread holds the cipher's lock.
TEST(SharedGostCipher, ModeZeroTakesNoLock) {
    auto& section = SharedGostCipher::Instance().Section();
    std::atomic<bool> done{false};
    section.Enter();
    // The calls need a second thread, because a lock that lets its owner enter again would hide a
    // wait on this one.
    std::thread t([&] {
        uint8_t data[8] = {1}, syn[8] = {}, key[32] = {};
        SharedCipherEncrypt(0, data, 8, syn, key);
        SharedCipherDecrypt(0, data, 8, syn, key);
        done = true;
    });
    t.join();  // would never return if mode 0 waited for the lock
    section.Leave();
    EXPECT_TRUE(done);
}

// Many threads with their own keys at once: each result equals a private
// context's, so no run ever sees another's key or synchro.
TEST(SharedGostCipher, ConcurrentCallersKeepTheirOwnKeys) {
    constexpr int kThreads = 8, kRounds = 200;
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    // Each thread copies t, since the loop goes on changing it. The counter may be taken by
    // reference because all threads are joined before it goes out of scope.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &bad] {
            // Seeds and lengths differ per thread. The lengths run from 100 to 107, so the threads
            // together cover every possible tail from 0 to 7 bytes.
            const auto key = Noise(32, 100 + t);
            const auto syn = Noise(8, 200 + t);
            const auto plain = Noise(100 + t, 300 + t);
            const auto gamma = Expected(1, plain, syn.data(), key.data());
            const auto cfb = Expected(2, plain, syn.data(), key.data());
            for (int r = 0; r < kRounds; ++r) {
                auto data = plain;
                // Switching between gamma and CFB on each round means that a run using another
                // caller's key, synchro or mode would give a wrong result and be counted.
                const int32_t mode = (r & 1) ? 2 : 1;
                SharedCipherEncrypt(mode, data.data(), static_cast<uint32_t>(data.size()), syn.data(), key.data());
                if (data != (mode == 1 ? gamma : cfb)) ++bad;
                SharedCipherDecrypt(mode, data.data(), static_cast<uint32_t>(data.size()), syn.data(), key.data());
                if (data != plain) ++bad;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(bad.load(), 0);
}

// ---- the multi-block paths ----

namespace {

// The modes rebuilt one block at a time from EncryptBlock, the one-block path.
enum class Mode { Gamma, CfbEncrypt, CfbDecrypt };

std::vector<uint8_t> BlockByBlock(const Gost28147& g, Mode mode, std::vector<uint8_t> data) {
    // For CFB the register starts as the plain synchro. For the gamma it is encrypted once and
    // then serves as the two counters.
    uint32_t r1 = g.Key().synchro[0], r2 = g.Key().synchro[1];
    if (mode == Mode::Gamma) g.EncryptBlock(r1, r2);
    uint32_t n3 = r1, n4 = r2;
    for (std::size_t at = 0; at < data.size(); at += 8) {
        uint32_t g1, g2;
        if (mode == Mode::Gamma) {
            n3 = Gost28147::StepN3(n3);
            n4 = Gost28147::StepN4(n4);
            g1 = n3;
            g2 = n4;
        } else {
            g1 = r1;
            g2 = r2;
        }
        g.EncryptBlock(g1, g2);
        // The zero fill gives a short last block defined bytes. Only the n real ones are copied
        // back.
        uint8_t block[8] = {}, gamma[8];
        const std::size_t n = std::min<std::size_t>(8, data.size() - at);
        std::memcpy(block, &data[at], n);
        std::memcpy(gamma, &g1, 4);
        std::memcpy(gamma + 4, &g2, 4);
        uint8_t out[8];
        for (int i = 0; i < 8; ++i) out[i] = block[i] ^ gamma[i];
        // The next CFB register is always the ciphertext, which is the input when decrypting and
        // the output when encrypting. Taken from the wrong side, each block after the first would
        // come out wrong. The gamma mode does not read the register again.
        const uint8_t* cipher = mode == Mode::CfbDecrypt ? block : out;
        std::memcpy(&r1, cipher, 4);
        std::memcpy(&r2, cipher + 4, 4);
        std::memcpy(&data[at], out, n);
    }
    return data;
}

}  // namespace

// Gamma and CFB decryption run several blocks at once; every length (odd
// tails, lengths not a multiple of 8, runs shorter and longer than the group)
// and every alignment gives what the one-block path gives.
TEST(Gost28147, MultiBlockPathsMatchOneBlockPath) {
    std::mt19937 rng(2024);
    // Set 2 uses tables joined from 4-bit rows and set 3 uses direct byte tables, so both kinds go
    // through the multi-block code.
    for (int set : {2, 3}) {
        const Gost28147 g = Keyed(set, Noise(32, 40 + set), Noise(8, 50 + set).data());
        for (int round = 0; round < 300; ++round) {
            // The first 80 rounds take every length from 1 to 80. The other 220 pick one at
            // random, up to 2000 bytes.
            const std::size_t length = round < 80 ? static_cast<std::size_t>(round) + 1 : 1 + rng() % 2000;
            const std::size_t offset = rng() % 8;
            const auto plain = Noise(length, static_cast<int>(round + 1000 * set));
            for (Mode mode : {Mode::Gamma, Mode::CfbEncrypt, Mode::CfbDecrypt}) {
                // The data starts 0 to 7 bytes into the buffer, with at least eight marker bytes
                // behind it. A mode that wrote out its rounded-up last block in full would damage
                // them.
                std::vector<uint8_t> buffer(offset + length + 8, 0xA5);
                std::copy(plain.begin(), plain.end(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
                uint8_t* p = buffer.data() + offset;
                const auto n = static_cast<int64_t>(length);
                // Adding 7 and clearing the low three bits rounds up to a multiple of 8: 13
                // becomes 20, then 16.
                const int64_t rounded = (n + 7) & ~int64_t{7};
                const int64_t returned = mode == Mode::Gamma        ? g.Gamma(p, n)
                                         : mode == Mode::CfbEncrypt ? g.CfbEncrypt(p, n)
                                                                    : g.CfbDecrypt(p, n);
                ASSERT_EQ(returned, rounded);
                const std::vector<uint8_t> got(p, p + length);
                ASSERT_EQ(got, BlockByBlock(g, mode, plain))
                    << "set " << set << " mode " << static_cast<int>(mode) << " length " << length;
                for (std::size_t i = offset + length; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xA5) << i;
                for (std::size_t i = 0; i < offset; ++i) ASSERT_EQ(buffer[i], 0xA5) << i;
            }
        }
    }
}
