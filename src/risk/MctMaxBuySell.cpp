/*
 * Divides the capital left by the margin of one piece and adds what closing the held position
 * makes possible. Buying and selling mirror each other, except that selling without short selling
 * is limited by the balance.
 */
#include "risk/MctMaxBuySell.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qxa {

namespace {

// The bound lies just under the largest int64_t, so the cast below it cannot overflow.
int64_t Pieces(double value) {
    if (!std::isfinite(value)) return 0;
    const double t = std::trunc(value);
    // A count past the integer range is as good as unlimited.
    if (t >= 9.2e18) return std::numeric_limits<int64_t>::max();
    return std::max<int64_t>(0, static_cast<int64_t>(std::max(t, 0.0)));
}

double Ratio(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

}  // namespace

MctLimits MctMaxBuySell(const MctLimitInputs& in) {
    const bool priced = std::fabs(in.unitValue) >= kMctUnitThreshold;
    const double free = in.capital - in.plannedRequirement;
    const double available = free + in.plannedRequirement - in.actualRequirement;
    MctLimits out;

    const double d = priced ? in.longRate * in.unitValue : 1.0;
    // Covering a short also frees its margin. With a balance of -10, rates of 0.1 long and 0.2
    // short, a unit of 100 and 100 available, k is -30 and the limit is 100 / 10 + 30 = 40.
    const double k = in.balance < 0 ? double(in.balance) * (1.0 + Ratio(in.shortRate, in.longRate)) : 0.0;
    out.maxBuy = Pieces(available / d - k);

    const double d2 = priced ? in.shortRate * in.unitValue : 1.0;
    const double k2 = in.balance >= 1 ? double(in.balance) * (1.0 + Ratio(in.longRate, in.shortRate)) : 0.0;
    if (in.shortSelling) {
        out.maxSell = Pieces(available / d2 + k2);
    } else if (in.additionalSellLimit == 0) {
        out.maxSell = std::max<int64_t>(0, in.balance);
    } else {
        // Replaces this position's planned margin by its actual one, so the orders of other
        // positions still reduce the capital.
        const double t = (free + in.positionPlanned - in.positionActual) / d2 + k2;
        const int64_t limit = std::max<int64_t>(0, in.balance + in.additionalSellLimit);
        out.maxSell = std::min(Pieces(t), limit);
    }
    return out;
}

}  // namespace qxa
