#pragma once
// A client's portfolio summary: its entries per market and security or money
// position, and the figures S2 to S19 the update draws from them (values,
// requirements, basis-point and percent ratios).
#include <array>
#include <cstdint>
#include <map>

#include "risk/MarketIdKey.h"
#include "risk/PortfolioSummaryEntry.h"

namespace qxa {

// BP(x, y): 10000 x / y rounded; for y = 0, 0 when x is 0, else -100000000 or
// 100000000 by the sign of x (below 1 counts as negative).
int64_t SummaryBasisPoints(int64_t x, int64_t y);

class CPortfolioSummary {
public:
    std::map<CMarketIdKey, CPortfolioSummaryEntry> Entries;
    std::array<int64_t, 20> S{};  // S[2] to S[19]
    uint8_t TotalMarket = 0;      // the market byte of the total entry

    // Empties the entries, zeroes S2 to S9, S11 to S19 and the flag.
    void Clear();
    void SetFlag(uint8_t market) { TotalMarket = market; }
    // Recomputes every security entry, adds a per-market entry for each market
    // and the total entry, and fills S2 to S19.
    void Update();
    // The largest quantities of every security entry, with F = S13 and A the
    // balance less the buy reserve of the total entry's register 8 (0 without
    // one). Run after Update.
    void CalcMaxBuySellAll();
};

}  // namespace qxa
