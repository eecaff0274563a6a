// The largest quantities a summary entry's client may still buy and sell.
#include <algorithm>

#include "model/DecimalScale.h"
#include "risk/PortfolioSummary.h"
#include "risk/PortfolioSummaryEntry.h"

namespace qxa {

namespace {

// Below this a unit price or a factor is taken as none: dividing by it would
// give a quantity without bound.
constexpr double kNoDivisor = 0.00001;

}  // namespace

void CPortfolioSummaryEntry::CalcMaxBuySell(int64_t amount, int64_t available) {
    maxBuy = 0;
    maxSell = 0;
    if (tradeable == 0 || swap != 0) return;
    const double q = static_cast<double>(GetBalance());
    // A currency pair's orders do not count here either (Calculate).
    const double b = currencyPair ? 0.0 : static_cast<double>(GetPendingBuy());
    const double d = longFactor;
    const double u = shortFactor;
    const double unit = static_cast<double>(curPrice) * pointCost + static_cast<double>(accrued);
    // A unit price of 0 (or below) cannot be divided by: such an entry keeps
    // the quantities that need no price.
    const bool priced = curPrice != 0 && pointCost != 0.0 && unit > kNoDivisor && d >= 0.0 && d <= 1.0 && u >= 1.0;
    // The summary's free amount with this entry's own use of it given back:
    // what its orders and its current risk take.
    const double room = (static_cast<double>(amount) + static_cast<double>(figures[kSumWeighted]) -
                         static_cast<double>(figures[kSumWeightedWithOrders]) - static_cast<double>(figures[kSumRisk]) +
                         static_cast<double>(figures[kSumWorstRisk]));
    const double c1 = d * coefLong + 1.0 - d;
    const double c2 = u * coefShort + u - 1.0;

    if (longable == 0 && unit > kNoDivisor)
        maxBuy = std::max<int64_t>(0, RoundHalfAway(static_cast<double>(available) / unit + b));
    if (shortable == 0) {
        if (extra != 0 && priced) {
            double t = room / unit;
            double n = 0.0;
            if (q > 0) {
                n = q;
                t += q * c1;
            }
            if (t > 0 && c2 > kNoDivisor) n += t / c2;
            maxSell = std::min(RoundHalfAway(std::max(n, 0.0)), std::max<int64_t>(GetBalance() + extra, 0));
        } else {
            maxSell = std::max<int64_t>(GetBalance(), 0);
        }
    }
    if (longable == 0 && shortable == 0) return;
    if (!priced) return;
    double t = room / unit;
    double t2 = t;
    double buy = 0.0;
    double sell = 0.0;
    if (q > 0) {
        sell = q;
        t2 += q * c1;
    }
    if (q < 0) {
        buy = -q;
        t += -q * c2;
    }
    if (t > 0 && c1 > kNoDivisor) buy += t / c1;
    if (t2 > 0 && c2 > kNoDivisor) sell += t2 / c2;
    if (longable != 0) maxBuy = RoundHalfAway(std::max(buy, 0.0));
    if (shortable != 0) maxSell = RoundHalfAway(std::max(sell, 0.0));
}

void CPortfolioSummary::CalcMaxBuySellAll() {
    int64_t available = 0;
    const auto total = Entries.find(CMarketIdKey(TotalMarket, kSummaryTotalId));
    if (total != Entries.end()) {
        const auto reg = total->second.registers.find(kSummaryRegister);
        if (reg != total->second.registers.end()) available = reg->second[kFigBalance] - reg->second[kFigBuyReserve];
    }
    for (auto& [key, entry] : Entries) {
        if (key.id < kSummaryMoneyId) entry.CalcMaxBuySell(S[13], available);
    }
}

}  // namespace qxa
