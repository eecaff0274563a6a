// What 10,000 securities on three boards each cost the cache: the records with
// their pits and indexes, and the market data of every board with a full
// parameter-column vector. The resident growth must stay well under 100 MB.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <string>

#include "cache/Securities.h"

using namespace qxa;
using namespace qxa::test;

namespace {

// AddressSanitizer pads every allocation: there only the bound itself is held
// to. ThreadSanitizer's shadow multiplies the resident size: there the growth is
// printed, not judged.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QXA_TEST_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define QXA_TEST_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QXA_TEST_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define QXA_TEST_TSAN 1
#endif
#ifdef QXA_TEST_ASAN
constexpr bool kPaddedHeap = true;
#else
constexpr bool kPaddedHeap = false;
#endif
#ifdef QXA_TEST_TSAN
constexpr bool kShadowedHeap = true;
#else
constexpr bool kShadowedHeap = false;
#endif

// The process's resident set in bytes, from the kernel's status of the process.
size_t ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            size_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

TEST(SecurityMemory, TenThousandSecuritiesOnThreeBoardsFitWellUnder100MB) {
    // The record itself stays small enough for its count.
    EXPECT_LT(sizeof(CSecurity), 2048u);
    EXPECT_LT(sizeof(CPit), 96u);

    CacheStores cache;
    FillLists(cache);
    for (uint8_t id = 100; id < 160; ++id) {  // a realistic column list: 71 columns
        CSymbolColumn column;
        column.id = id;
        cache.lists.PutSymbolColumn(column);
    }
    const size_t before = ResidentBytes();
    ASSERT_GT(before, 0u);
    constexpr uint16_t kSecurities = 10000;
    std::vector<int32_t> values(cache.lists.GetSymbolColumnCount(true), 100);
    for (uint16_t id = 0; id < kSecurities; ++id) {
        const std::string code = "SEC" + std::to_string(id);
        ASSERT_TRUE(PutSecurity(cache, Record(id, 1, code.c_str(), code.c_str(), {1, 2, 3})));
        for (uint16_t board : {1, 2, 3}) UpdateSecParams(cache, id, values, board);
    }
    const size_t grown = ResidentBytes() - std::min(before, ResidentBytes());
    EXPECT_EQ(cache.securities.GetSecurityCount(), kSecurities);
    std::cout << "10000 securities x 3 boards: resident growth " << grown / 1024 << " KiB, "
              << "sizeof(CSecurity) " << sizeof(CSecurity) << ", sizeof(CPit) " << sizeof(CPit) << "\n";
    if (kShadowedHeap) GTEST_SKIP() << "resident size is not the heap's under ThreadSanitizer";
    EXPECT_LT(grown, size_t(100) << 20);
    if (!kPaddedHeap) {
        EXPECT_LT(grown, size_t(50) << 20);  // well under: half the bound
    }
}

}  // namespace
