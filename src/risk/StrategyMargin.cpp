/*
 * Works out what one unit of an option strategy requires and how many such units the holdings
 * make. CalcStrategyMargin checks the legs, turns each security into plain figures and hands them
 * to StrategyMargin, which is arithmetic alone and reads nothing from the cache. The requirement
 * goes out by reference, while the unit count is the return value. Short quantities are negated
 * before they are compared, so a leg held in the opposite direction makes the count negative.
 */
#include "risk/StrategyMargin.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cache/queries/CacheLookups.h"
#include "cache/stores/CacheStores.h"
#include "model/DecimalScale.h"
#include "risk/OptionMath.h"

namespace qxa {
namespace {

int64_t Round(double x) { return RoundHalfAway(x); }

// -q without overflow: a short quantity at the bottom of the range gives the top.
int64_t Negate(int64_t q) {
    return q == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -q;
}

// Types 2 to 5 must stay contiguous for this range test; the straddle is named apart because the
// covered put, 6, lies between and has one option leg.
bool NeedsSecondLeg(uint32_t type) {
    return (type >= kStrategyCallSpreadByPremium && type <= kStrategyPutSpreadByStrike) ||
           type == kStrategyShortStraddle;
}

// A short call's charge per piece: premium + max(20 % of S less the amount out
// of the money, 10 % of S).
double ShortCallCharge(const StrategyLegFigures& call, double S) {
    const double K = call.strike * call.pointCost;
    // With S 10000 and K 10500 the second term is max(2000 - 500, 1000) = 1500; with K 12000 it
    // would be 0, so the floor of 1000 holds. A call in the money has nothing to deduct and bears
    // the full 2000.
    return double(Round(call.theoretical * call.pointCost)) +
           std::max(0.2 * S - double(Round(std::max(K - S, 0.0))), 0.1 * S);
}

// A short put's: premium + max(20 % of S less the amount out of the money, 10 % of K).
double ShortPutCharge(const StrategyLegFigures& put, double S) {
    const double K = put.strike * put.pointCost;
    // The floor follows the strike here, not S: with S 10000 and K 8000 the first amount is 2000 -
    // 2000 = 0 and the charge is the premium plus 800.
    return double(Round(put.theoretical * put.pointCost)) +
           std::max(0.2 * S - double(Round(std::max(S - K, 0.0))), 0.1 * K);
}

// A lot size of 0 becomes 1, since StrategyMargin divides the underlying's quantity by the first
// leg's lot.
int64_t Lot(uint32_t lotSize) { return std::max<int64_t>(lotSize, 1); }

}  // namespace

double PointCostInHundredths(double pointCost, uint8_t decimals) {
    // Split so that the exponent passed on is never negative: 0 decimals multiply the point cost
    // by 100, 2 leave it as it is, 4 divide it by 100.
    return decimals <= 2 ? pointCost * Pow10Int(2 - decimals) : pointCost * Pow10Inverse(decimals - 2);
}

int64_t LegLotSize(const CSecurity& security) { return Lot(security.GetLotSize(kBoardPrimary, false)); }

StrategyLegFigures UnderlyingLegFigures(const CSecurity& security, int64_t quantity) {
    StrategyLegFigures f;
    // Point cost, decimals and lot must come from the same board, or the price would be scaled
    // wrongly.
    const uint16_t board = security.GetMainBoardId();
    f.pointCost = PointCostInHundredths(security.GetPointCost(board, false), security.GetBoardDecimals(board));
    f.lot = Lot(security.GetLotSize(board, false));
    f.price = security.m_rateValue;
    f.strike = security.m_strike;
    f.theoretical = security.m_rateValue;
    f.quantity = quantity;
    return f;
}

StrategyLegFigures OptionLegFigures(const CacheStores& stores, const CSecurity& security, int64_t quantity) {
    StrategyLegFigures f;
    f.pointCost =
        PointCostInHundredths(security.GetPointCost(kBoardPrimary, false), security.GetBoardDecimals(kBoardPrimary));
    f.lot = LegLotSize(security);
    f.price = security.m_rateValue;
    f.strike = security.m_strike;
    f.theoretical = security.GetTheoreticalPrice(stores.lists.GetValueColumns(), kTimeNow, BlackOptionValue);
    f.quantity = quantity;
    return f;
}

int64_t StrategyMargin(uint32_t type, int64_t& requirement, const StrategyLegFigures& u,
                       const StrategyLegFigures& first, const StrategyLegFigures* second) {
    // The default case below takes whatever is left as a long option, so unknown types must be
    // stopped here. The two-option cases then dereference `second` without a further test.
    if (type < kStrategyCoveredCall || type > kStrategyLongPut || (NeedsSecondLeg(type) && second == nullptr)) {
        requirement = 0;
        return 0;
    }
    const double lot1 = double(first.lot);
    const double underlyingValue = u.price * u.pointCost;  // P x pcU
    // The short option charges use this rounded value; the covered strategies use the unrounded
    // one and so do not round it twice.
    const double S = double(Round(underlyingValue));
    switch (type) {
        case kStrategyCoveredCall:
            requirement = Round(underlyingValue * lot1 * 0.5);
            // Option quantities count contracts and the underlying's counts pieces. With 3 short
            // calls, 250 pieces and a lot of 100 this is min(3, 2) = 2 units; the odd 50 pieces
            // cover nothing.
            return std::min(Negate(first.quantity), u.quantity / first.lot);
        case kStrategyCallSpreadByPremium:
        case kStrategyPutSpreadByPremium:
            // The absolute difference makes the order of the premiums irrelevant: 250 and 400 at
            // point cost 1 and lot 100 require 15000.
            requirement =
                Round(lot1 * std::fabs(second->theoretical * second->pointCost - first.theoretical * first.pointCost));
            return std::min(Negate(first.quantity), second->quantity);
        case kStrategyCallSpreadByStrike:
        case kStrategyPutSpreadByStrike:
            requirement = Round(lot1 * std::fabs(second->strike * second->pointCost - first.strike * first.pointCost));
            return std::min(Negate(first.quantity), second->quantity);
        case kStrategyCoveredPut:
            requirement = Round(underlyingValue * lot1 * 0.5 +
                                double(Round(std::max(first.strike * first.pointCost - underlyingValue, 0.0))));
            return std::min(Negate(first.quantity), Negate(u.quantity) / first.lot);
        case kStrategyShortStraddle: {
            // The leg that requires more is charged in full, the other only its premium.
            const int64_t callCharge = Round(lot1 * ShortCallCharge(first, S));
            const int64_t putCharge = Round(double(second->lot) * ShortPutCharge(*second, S));
            // With both lots 100, a call charge of 170000, a put charge of 165000 and a put
            // premium of 150 a piece, the requirement is 170000 + 15000 = 185000. On a tie the
            // call is the leg charged in full.
            requirement = callCharge >= putCharge
                              ? callCharge + Round(second->theoretical * second->pointCost) * second->lot
                              : putCharge + Round(first.theoretical * first.pointCost) * first.lot;
            return std::min(Negate(first.quantity), Negate(second->quantity));
        }
        case kStrategyShortCall: requirement = Round(lot1 * ShortCallCharge(first, S)); return Negate(first.quantity);
        case kStrategyShortPut: requirement = Round(lot1 * ShortPutCharge(first, S)); return Negate(first.quantity);
        default:  // the long options
            requirement = Round(first.theoretical * first.pointCost * lot1);
            // Not negated, unlike the short legs: a long holding is already positive.
            return first.quantity;
    }
}

int64_t CalcStrategyMargin(const CacheStores& stores, uint32_t type, int64_t& requirement,
                           const StrategyLeg* underlying, const StrategyLeg* first, const StrategyLeg* second) {
    // Tested before the legs, so that an unknown type sets the requirement to 0 even when legs are
    // missing too.
    if (type < kStrategyCoveredCall || type > kStrategyLongPut) {
        requirement = 0;
        return 0;
    }
    // The underlying is demanded for every type, even the long options, whose formula does not
    // read it.
    if (underlying == nullptr || underlying->security == nullptr || first == nullptr || first->security == nullptr)
        return 0;
    const StrategyLegFigures u = UnderlyingLegFigures(*underlying->security, underlying->quantity);
    const StrategyLegFigures f1 = OptionLegFigures(stores, *first->security, first->quantity);
    // Whether the missing leg matters is left to StrategyMargin, which refuses the two-option
    // types and ignores it for the others.
    if (second == nullptr || second->security == nullptr) return StrategyMargin(type, requirement, u, f1, nullptr);
    const StrategyLegFigures f2 = OptionLegFigures(stores, *second->security, second->quantity);
    return StrategyMargin(type, requirement, u, f1, &f2);
}

}  // namespace qxa
