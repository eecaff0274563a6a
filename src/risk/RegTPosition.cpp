/*
 * Builds a leg and derives its multiplied working quantities once, so later changes to Qty,
 * SellQty, BuyQty or Mult do not reach them.
 */
#include "risk/RegTPosition.h"

#include <utility>

namespace qxa {

// RestAfterSell is computed from the parameters because it is initialised before Qty and SellQty;
// -5 held, 2 sold and multiplier 100 give -700.
RegTPosition::RegTPosition(std::string code, std::string baseAsset, int64_t buyQty, int64_t sellQty, int64_t qty,
                           int64_t mult, double optionPrice, double underlyingPrice, double strike, double coefA,
                           double coefB, int64_t daysToExpiry, uint32_t kind)
    : Code(std::move(code)),
      BaseAsset(std::move(baseAsset)),
      Mult(mult),
      OptionPrice(optionPrice),
      UnderlyingPrice(underlyingPrice),
      Strike(strike),
      Kind(kind),
      CoefA(coefA),
      CoefB(coefB),
      DaysToExpiry(daysToExpiry),
      RestAfterSell((qty - sellQty) * mult),
      RestBuy(buyQty * mult),
      BuyQty(buyQty),
      SellQty(sellQty),
      Qty(qty) {
    // A stock has no premium and is its own base asset.
    if (Kind == kRegTStock) {
        OptionPrice = 0.0;
        if (BaseAsset.empty()) BaseAsset = Code;
    }
}

}  // namespace qxa
