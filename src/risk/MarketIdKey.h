#pragma once
// The key of a portfolio summary's entries: a market (or currency) byte and an id.
#include <compare>
#include <cstdint>

namespace qxa {

// Ids from kSummaryMoneyId up mark money entries; two of them are the summary's own.
inline constexpr uint16_t kSummaryMoneyId = 65520;
inline constexpr uint16_t kSummaryMarketId = 65533;  // per-market entry
inline constexpr uint16_t kSummaryTotalId = 65535;   // the total entry

struct CMarketIdKey {
    uint8_t market = 0;
    uint16_t id = 0;

    CMarketIdKey() = default;
    CMarketIdKey(uint8_t m, uint16_t i) : market(m), id(i) {}
    friend auto operator<=>(const CMarketIdKey&, const CMarketIdKey&) = default;
};

}  // namespace qxa
