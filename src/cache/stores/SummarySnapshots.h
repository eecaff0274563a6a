#pragma once
// The clients' portfolio summaries and the mct clients' margin summaries as
// they stood at their last build, each map with the tick of that build. The
// risk room builds them (risk/Snapshots.h); the cache keeps them so that its
// Clear empties them with the session they describe. No lock of its own: the
// cache holds it under its lock.
#include <array>
#include <cstdint>
#include <map>
#include <optional>

namespace qxa {

// One client's portfolio summary: its code, the currency of the summary and
// the summary's figures S2 to S19 (index = figure number; 0 and 1 unused).
struct CPortfolioSummaryRow {
    uint32_t clientId = 0;
    std::array<char, 13> code{};
    uint8_t currency = 0;
    std::array<int64_t, 20> figures{};
    friend bool operator==(const CPortfolioSummaryRow&, const CPortfolioSummaryRow&) = default;
};

// One mct client's margin picture from its valued margin record; amounts in
// hundredths of the client's money, shares in percent of the equity.
struct CMarginSummary {
    uint32_t clientId = 0;
    double openingMoney = 0.0;
    double openingVariation = 0.0;
    double tradingVariation = 0.0;
    double equity = 0.0;  // opening money - money commission + both variations
    double requirement = 0.0;
    double requirementShare = 0.0;  // 0 when the equity is 0
    double requirementWithOrders = 0.0;
    double requirementWithOrdersShare = 0.0;
    double freeMargin = 0.0;  // equity - requirement with orders
    double reserveRequirement = 0.0;
    int64_t longOpeningValue = 0;
    int64_t shortOpeningValue = 0;
    int64_t longPositionValue = 0;
    int64_t shortPositionValue = 0;
    int64_t commission = 0;  // of the security positions
    friend bool operator==(const CMarginSummary&, const CMarginSummary&) = default;
};

// A map by client id and the tick it was built at; never built: no tick (a
// build at tick 0 is a build like any other).
template <class Row>
struct CTimedSnapshot {
    std::map<uint32_t, Row> rows;
    std::optional<uint32_t> builtAt;

    // Built less than `maxAge` ms before `now`; the ticks wrap, so they are
    // compared by unsigned difference.
    bool IsFresh(uint32_t now, uint32_t maxAge) const { return builtAt && uint32_t(now - *builtAt) < maxAge; }
    void Clear() {
        rows.clear();
        builtAt.reset();
    }
};

struct CSummarySnapshots {
    CTimedSnapshot<CPortfolioSummaryRow> summaries;
    CTimedSnapshot<CMarginSummary> mct;

    void Clear() {
        summaries.Clear();
        mct.Clear();
    }
};

}  // namespace qxa
