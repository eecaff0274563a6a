// The cache's small functions.
#include <gtest/gtest.h>

#include "cache/stores/CacheFunctions.h"

using namespace qxa;

namespace {

// Checks four free functions against fixed tables of inputs and results, including the inputs just
// outside their ranges.
TEST(CacheFunctions, Pow10Table) {
    struct Case {
        int32_t n;
        double value;
    } cases[] = {{0, 1.0}, {1, 10.0}, {9, 1e9}, {-1, 0.1}, {-3, 0.001}, {-9, 1e-9}, {10, 1.0}, {-10, 1.0}};
    // The exponents 9 and -9 still give their power; 10 and -10 lie outside the range and give
    // 1.0, not 1e10.
    for (const Case& k : cases) EXPECT_DOUBLE_EQ(Pow10Table(k.n), k.value) << k.n;
}

TEST(CacheFunctions, MarketsOfKindA) {
    // The accepted ids form no range, so neighbours such as 2, 13 and 16 are tested as refused.
    for (uint8_t market : {0, 1, 4, 7, 14, 15}) EXPECT_TRUE(IsMarketOfKindA(market)) << int(market);
    for (uint8_t market : {2, 3, 5, 6, 8, 13, 16, 255}) EXPECT_FALSE(IsMarketOfKindA(market)) << int(market);
}

TEST(CacheFunctions, SetOrClearBits) {
    uint32_t mask = 0x11;
    // Setting ORs the bits in, 0x11 | 0x06 = 0x17; clearing 0x03 then drops bits 0 and 1 and
    // leaves 0x14.
    SetOrClearBits(mask, 0x06, true);
    EXPECT_EQ(mask, 0x17u);
    SetOrClearBits(mask, 0x03, false);
    EXPECT_EQ(mask, 0x14u);
}

TEST(CacheFunctions, YSettleCodes) {
    struct Case {
        const char* code;
        bool y;
        uint32_t value;
    } cases[] = {{"Y0", true, 2},  {"Y1", true, 3}, {"Y2", true, 4}, {"YX", true, 5},
                 {"T0", false, 0}, {"C", false, 0}, {"", false, 0},  {nullptr, false, 0}};
    for (const Case& k : cases) {
        // Starts at 0 for each code, so a number left from the previous case cannot pass for a
        // result.
        uint32_t value = 0;
        EXPECT_EQ(IsYSettleCode(k.code, value), k.y) << (k.code ? k.code : "null");
        EXPECT_EQ(value, k.value) << (k.code ? k.code : "null");
    }
}

}  // namespace
