/*
 * Converts between market ids and bits through one table, so both directions agree; the option
 * rule applies only on the way to a bit.
 */
#include "model/MarketBits.h"

#include <array>

namespace qxa {

namespace {

// Indexed by market id; 0 where a market has no bit.
constexpr std::array<uint32_t, 16> kMarketBits = {
    1, 2, 4, 8, 16, 32, 64, 32768, 256, 512, 1024, 0, 4096, 0, 8192, 16384,
};

}  // namespace

uint32_t MarketToBit(uint8_t market, uint8_t secType) {
    if (market >= kMarketBits.size()) return 0;
    if (market == 4 && secType == kSecTypeOption) return kMarketBits[5];
    return kMarketBits[market];
}

uint8_t BitToMarket(uint32_t bit) {
    // Without this test a 0 would match the empty slot of market 11.
    if (bit == 0) return kNoMarketForBit;
    for (std::size_t market = 0; market < kMarketBits.size(); ++market) {
        if (kMarketBits[market] == bit) return static_cast<uint8_t>(market);
    }
    return kNoMarketForBit;
}

}  // namespace qxa
