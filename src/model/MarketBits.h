#pragma once
// Market ids and the market bits of the client records and the client-facing
// records. Options of market 4 carry the bit of market 5, so the bit of such an
// option comes back as market 5.
#include <cstdint>

namespace qxa {

// The security type of an option: with market 4 it gives the bit of market 5.
inline constexpr uint8_t kSecTypeOption = 5;
// The security type to pass when none applies.
inline constexpr uint8_t kSecTypeNone = 255;
// BitToMarket's answer for a value that is not the bit of a market.
inline constexpr uint8_t kNoMarketForBit = 255;

// The bit of a market; 0 for a market without one (11, 13, above 15).
uint32_t MarketToBit(uint8_t market, uint8_t secType);
// The market of a single bit; kNoMarketForBit for 0, for bits no market has and for
// values of more than one bit.
uint8_t BitToMarket(uint32_t bit);

}  // namespace qxa
