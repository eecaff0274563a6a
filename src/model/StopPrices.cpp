// The prices of a stop order set from a percentage of a base price.
#include "model/TradeStop.h"

#include <cmath>

#include "model/SecurityData.h"

namespace qxa {

// The percent carries two decimals: base 10000 and percent 250 give an offset of 250. With factor
// 2 a sell activates its stop-loss at 9750 and its take-profit at 10500, a buy at 10250 and 9500.
int32_t CTradeStop::SetPricesFromPercent(uint32_t basePrice, int32_t percent, double factor,
                                         const CSecurityData& security) {
    level = static_cast<int32_t>(basePrice);
    const double offset =
        percent == 0 ? 0.0 : double(static_cast<int32_t>(int64_t(basePrice) * percent)) / 100.0 / 100.0;
    const bool sell = body.buySell == 'S';
    const double base = double(basePrice);
    // A zero base leaves the activation prices and presence flags as they were.
    if (basePrice != 0) {
        body.slActivationPrice = static_cast<int32_t>(std::llround(sell ? base - offset : base + offset));
        body.tpActivationPrice =
            static_cast<int32_t>(std::llround(sell ? base + offset * factor : base - offset * factor));
        body.slPresent = 1;
        body.tpPresent = 1;
    }
    // Unlike the activation prices, the order price is rounded to the board's step.
    body.slOrderPrice = static_cast<int32_t>(security.RoundToStep(body.boardId, sell ? base - offset : base + offset));
    return body.slOrderPrice;
}

}  // namespace qxa
