#pragma once
// How many pieces of one security a multi-currency client may still buy and
// sell: the free capital over the margin of one piece, corrected for the
// position already held.
#include <cstdint>

namespace qxa {

struct MctLimitInputs {
    double capital = 0.0;             // hundredths
    double actualRequirement = 0.0;   // the client's, hundredths
    double plannedRequirement = 0.0;  // the client's, with its orders
    double positionActual = 0.0;      // the position's margin
    double positionPlanned = 0.0;     // the position's margin with its orders
    double unitValue = 0.0;           // one piece at the current price, hundredths
    double longRate = 0.0;
    double shortRate = 0.0;
    int64_t balance = 0;
    bool shortSelling = false;
    int64_t additionalSellLimit = 0;
};

struct MctLimits {
    int64_t maxBuy = 0;
    int64_t maxSell = 0;
};

// Below this a piece's value is taken as none: the divisors are 1.0.
inline constexpr double kMctUnitThreshold = 0.000001;

// Each figure truncated toward zero and at least 0; a figure that is not a
// finite number (a rate of 0 over a priced piece) is 0, never a wrapped integer.
MctLimits MctMaxBuySell(const MctLimitInputs& in);

}  // namespace qxa
