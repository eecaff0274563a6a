// Market ids to market bits and back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/MarketBits.h"

using namespace qxa;

namespace {

// One row checks both directions. The way back need not return the market put in, because two
// inputs can share a bit: market 4 with the option type gives 32, which reads back as 5.
struct BitCase {
    uint8_t market;
    uint8_t secType;
    uint32_t bit;
    uint8_t back;  // BitToMarket(bit)
};

TEST(MarketBits, EveryMarketAndBackAgain) {
    // The bit is not simply 1 shifted by the market id: 7 gives 32768 rather than 128, and 14
    // gives 8192. Ids without a bit give 0, which maps back to kNoMarketForBit.
    const std::vector<BitCase> cases = {
        {0, kSecTypeNone, 1, 0},
        {1, kSecTypeNone, 2, 1},
        {2, kSecTypeNone, 4, 2},
        {3, kSecTypeNone, 8, 3},
        {4, kSecTypeNone, 16, 4},
        {4, 0, 16, 4},
        {4, kSecTypeOption, 32, 5},
        {5, kSecTypeNone, 32, 5},
        {5, kSecTypeOption, 32, 5},
        {6, kSecTypeNone, 64, 6},
        {7, kSecTypeNone, 32768, 7},
        {8, kSecTypeNone, 256, 8},
        {9, kSecTypeNone, 512, 9},
        {10, kSecTypeNone, 1024, 10},
        {11, kSecTypeNone, 0, kNoMarketForBit},
        {12, kSecTypeNone, 4096, 12},
        {13, kSecTypeNone, 0, kNoMarketForBit},
        {14, kSecTypeNone, 8192, 14},
        {15, kSecTypeNone, 16384, 15},
        {16, kSecTypeNone, 0, kNoMarketForBit},
        {255, kSecTypeOption, 0, kNoMarketForBit},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MarketToBit(c.market, c.secType), c.bit) << int(c.market) << "/" << int(c.secType);
        EXPECT_EQ(BitToMarket(c.bit), c.back) << c.bit;
    }
}

TEST(MarketBits, ValuesThatAreNoMarketsBit) {
    // 128 and 2048 are single bits that belong to no market; 3 and 48 join two valid bits, and
    // such a mask is refused rather than resolved to one of them.
    for (uint32_t value : {0u, 128u, 2048u, 3u, 16u | 32u, 0x80000000u, 0xFFFFFFFFu})
        EXPECT_EQ(BitToMarket(value), kNoMarketForBit) << value;
}

}  // namespace
