/*
 * Books a client's dealings in one security and turns them into requirement and result figures.
 * Fills move quantities and money, while server figures replace the opening quantity, commission
 * and register-7 value. A cost rate of 0 means not known: fills then gather in the unconverted
 * sums until ConvertPendingMoney runs with a rate set. The requirement methods only read, so risk
 * coefficients, price and decimals must be in place first.
 */
#include "cache/margin/MarginPosition.h"

#include <algorithm>
#include <cstdlib>

#include "model/DecimalScale.h"
#include "model/SecurityData.h"

namespace qxa {

namespace {

// 10^(2 - decimals): a price mantissa times this is the price in hundredths.
double HundredthsPerPoint(uint8_t decimals) {
    // With 4 decimals a mantissa of 12345 (1.2345) times 0.01 is 123.45 hundredths; with 0
    // decimals the factor is 100.
    return decimals <= 2 ? double(Pow10Int(2 - decimals)) : Pow10Inverse(decimals - 2);
}

}  // namespace

bool CMarginPosition::IsEmpty() const {
    // Bought and sold count separately, so buying 5 and selling 5 leaves quantity 0 but keeps the
    // position and its money flows.
    return openingQuantity == 0 && boughtQuantity == 0 && soldQuantity == 0 && buyOrderQuantity == 0 &&
           sellOrderQuantity == 0 && commission == 0 && register7Value == 0;
}

void CMarginPosition::TakeOrderPieces(char side, int64_t pieces) {
    int64_t& reserve = side == 'B' ? buyOrderQuantity : sellOrderQuantity;
    reserve = std::max<int64_t>(reserve - pieces, 0);
}

void CMarginPosition::AddOrderPieces(char side, int64_t pieces) {
    (side == 'B' ? buyOrderQuantity : sellOrderQuantity) += pieces;
}

void CMarginPosition::ApplyTrade(bool buy, int64_t pieces, int32_t tradePrice, double pointCostOfBoard,
                                 int64_t tradeCommission) {
    const int64_t amount = pieces * tradePrice;
    // Buying 10 at 250 with rate 2 takes 5000 off tradeMoney; with rate 0 it takes 2500 off
    // unconvertedMoney instead.
    const bool converted = costRate != 0.0;
    if (buy) {
        boughtQuantity += pieces;
        quantity += pieces;
        tradedQuantity += pieces;
        boughtAmount += amount;
        if (converted)
            tradeMoney -= double(amount) * costRate;
        else
            unconvertedMoney -= double(amount);
    } else {
        soldQuantity += pieces;
        quantity -= pieces;
        tradedQuantity -= pieces;
        soldAmount += amount;
        if (converted) {
            tradeMoney += double(amount) * costRate;
            soldValue += double(amount) * costRate * pointCostOfBoard;
        } else {
            unconvertedMoney += double(amount);
            unconvertedSoldValue += double(amount) * pointCostOfBoard;
        }
    }
    commission += tradeCommission;
}

void CMarginPosition::ApplyLegTrade(bool buy, int64_t pieces, int32_t legPrice, double scale, double pointCostOfBoard) {
    const double amount = double(pieces) * legPrice * scale;
    const bool converted = costRate != 0.0;
    if (buy) {
        boughtQuantity += pieces;
        quantity += pieces;
        tradedQuantity += pieces;
        // 3 pieces at 125 with scale 0.1 make 37.5, booked here as 38; the money rounds after the
        // rate, so at rate 2 it is 75, not 76.
        boughtAmount += RoundHalfAway(amount);
        if (converted)
            tradeMoney -= double(RoundHalfAway(amount * costRate));
        else
            unconvertedMoney -= amount;
    } else {
        soldQuantity += pieces;
        quantity -= pieces;
        tradedQuantity -= pieces;
        soldAmount += RoundHalfAway(amount);
        if (converted) {
            tradeMoney += double(RoundHalfAway(amount * costRate));
            soldValue += double(RoundHalfAway(amount * costRate * pointCostOfBoard));
        } else {
            unconvertedMoney += amount;
            unconvertedSoldValue += amount * pointCostOfBoard;
        }
    }
}

void CMarginPosition::SetFigures(uint8_t mask, int64_t opening, int64_t commissionValue, int64_t register7) {
    if (mask & 1) {
        openingQuantity = opening;
        // Recomputed from the parts, so a repeated opening figure changes nothing: 100 opening, 20
        // bought and 5 sold give 115.
        quantity = openingQuantity + boughtQuantity - soldQuantity;
    }
    if (mask & 8) commission = commissionValue;
    if (mask & 16) register7Value = register7;
}

void CMarginPosition::ConvertPendingMoney() {
    // Without this exit a rate of 0 would add nothing and still clear the pending sums, losing
    // that money.
    if (costRate == 0.0) return;
    tradeMoney += unconvertedMoney * costRate;
    soldValue += unconvertedSoldValue * costRate;
    unconvertedMoney = unconvertedSoldValue = 0.0;
}

void CMarginPosition::ClearValuation() {
    risk.Clear();
    openingVariation = tradingVariation = requirement = requirementWithOrders = reserveRequirement = 0.0;
}

double CMarginPosition::BaseRequirement(int64_t q) const {
    return q >= 0 ? double(q) * risk.longRate : double(-q) * risk.shortRate;
}

double CMarginPosition::ReserveRequirement(int64_t q) const {
    return q >= 0 ? double(q) * risk.reserveLongRate : double(-q) * risk.reserveShortRate;
}

double CMarginPosition::Requirement(int64_t q, int64_t buy, int64_t sell, const CSecurityData& security,
                                    int32_t underlyingPrice) const {
    if (security.IsOccOption()) {
        // The side whose orders would leave the larger absolute position counts, buys on a tie: q
        // 2, buy 3, sell 10 compares 5 with 8 and prices the option at -8.
        const int64_t change = std::llabs(q + buy) >= std::llabs(q - sell) ? buy : -sell;
        return OptionRequirement(q + change, security, underlyingPrice);
    }
    return std::max(BaseRequirement(q + buy), BaseRequirement(q - sell));
}

double CMarginPosition::OptionRequirement(int64_t n, const CSecurityData& security, int32_t underlyingPrice) const {
    const double c = HundredthsPerPoint(decimals);
    const double value = price * c;
    if (n >= 0) return value * double(n);
    const double u = underlyingPrice * c;
    const double k = security.m_strike * c;
    // A short call with u 10000, k 10500 and factors 0.1 and 0.2 takes the larger of 1000 and 2000
    // - 500, so r is 1500; with value 300 and n -2 the result is 3600.
    const double r =
        security.IsOccCall()
            ? std::max(LowFactor(MarginSide::Long) * u, HighFactor(MarginSide::Long) * u - std::max(k - u, 0.0))
            : std::max(LowFactor(MarginSide::Short) * k, HighFactor(MarginSide::Long) * u - std::max(u - k, 0.0));
    return -(value + r) * double(n);
}

double CMarginPosition::LowFactor(MarginSide side) const {
    const double x = side == MarginSide::Long ? risk.longRate : risk.shortRate;
    // The branches meet at 0.5, where both give 0.1; 0.8 gives 0.16, and HighFactor doubles that.
    return x > 0.5 ? 0.2 * x : 0.1;
}

double CMarginPosition::HighFactor(MarginSide side) const { return 2.0 * LowFactor(side); }

int64_t CMarginPosition::AveragePriceResult(double valuationRate) const {
    if (averagePrice == 0.0 || priceFixed != 0) return 0;
    // The average is in currency units and the price a mantissa: 1.25 with 2 decimals becomes 125,
    // so price 130, quantity 10 and factors of 1 give 50. A short quantity turns the sign.
    const double averageMantissa = averagePrice * Pow10Int(decimals);
    return RoundHalfAway((price - averageMantissa) * pointCost * valuationRate * double(quantity));
}

void CMarginPosition::SetAveragePrice(double average, uint8_t fixedFlag, double opening) {
    averagePrice = average;
    if (fixedFlag != 2) priceFixed = fixedFlag;
    openingPrice = opening;
}

}  // namespace qxa
