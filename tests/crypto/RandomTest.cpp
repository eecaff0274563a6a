#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "crypto/CryptoError.h"
#include "crypto/Random.h"
#include "crypto/Sha1.h"

using namespace qxa;

using namespace crypto;

namespace {
// Routes RandomBytes to the SHA-1 counter generator for one test.
class FallbackRoute : public ::testing::Test {
protected:
    void SetUp() override { m_saved = detail::ExchangeSystemRandomEntry(&NoSystemRandom); }
    void TearDown() override { detail::ExchangeSystemRandomEntry(m_saved); }
    detail::SystemRandomEntry m_saved = nullptr;
};
}  // namespace

TEST(RandomBytes, SystemRouteFillsAndZeroCountWritesNothing) {
    uint8_t a[64], b[64];
    std::memset(a, 0x77, sizeof a);
    EXPECT_TRUE(RandomBytes(a, 0));
    for (uint8_t x : a) ASSERT_EQ(x, 0x77);
    EXPECT_TRUE(RandomBytes(a, sizeof a));
    EXPECT_TRUE(RandomBytes(b, sizeof b));
    EXPECT_NE(0, std::memcmp(a, b, sizeof a));
}

// 45 bytes: two digests and five bytes of a third, counter + 3, each piece
// chained on the state the earlier one left (Final keeps the state).
TEST_F(FallbackRoute, CounterGeneratorChainsSha1Pieces) {
    ASSERT_TRUE(SeedRandomBytes());
    uint8_t seed[16];
    detail::ReadRandomSeed(seed);
    uint64_t counter = detail::RandomSeedCounter();

    uint8_t out[46];
    out[45] = 0xAB;
    ASSERT_TRUE(RandomBytes(out, 45));
    EXPECT_EQ(detail::RandomSeedCounter(), counter + 3);
    EXPECT_EQ(out[45], 0xAB);
    EXPECT_EQ(QCRYPTO::GetLastError(), 120u);

    Sha1 ctx;
    ctx.Init();
    uint8_t expect[60];
    for (int piece = 0; piece < 3; ++piece) {
        ++counter;
        for (int i = 0; i < 8; ++i) seed[i] = static_cast<uint8_t>(counter >> (8 * i));
        ctx.Update(seed, 16);
        ctx.Final(expect + 20 * piece);
    }
    EXPECT_EQ(0, std::memcmp(out, expect, 45));
}

// With the system generator failing, the seed still changes from one run to
// the next (clocks and the kernel's random bytes are mixed in).
TEST_F(FallbackRoute, FallbackSeedIsNotFixed) {
    std::set<std::vector<uint8_t>> seeds;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(SeedRandomBytes());
        uint8_t seed[16];
        detail::ReadRandomSeed(seed);
        seeds.emplace(seed, seed + 16);
    }
    EXPECT_EQ(seeds.size(), 5u);
}

TEST(RandomBytesVarLength, CountRules) {
    uint8_t buf[16];
    EXPECT_EQ(RandomBytesVarLength(buf, 8, 8, false), 8u);
    EXPECT_EQ(RandomBytesVarLength(buf, 0, 0, false), 1u);
    EXPECT_EQ(RandomBytesVarLength(buf, 9, 3, false), 3u);  // minimum above maximum: the maximum
    std::set<uint64_t> seen;
    for (int i = 0; i < 400; ++i) {
        const uint64_t n = RandomBytesVarLength(buf, 4, 10, i == 0);
        ASSERT_GE(n, 4u);
        ASSERT_LE(n, 10u);
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), 7u);
}
