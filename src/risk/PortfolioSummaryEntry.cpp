/*
 * Sums a client's assets into one entry and turns the totals into values, risk figures and
 * profits. AddAsset builds the header and the registers; Calculate then works from the quantities
 * of register 8 and the valuation parameters, which must be set beforehand. Money balances and
 * profits come from RecalcBalances and SetMoneyProfit instead. Calculate leaves some figures
 * unwritten, depending on the position's sign and the price kind, so these keep their old values
 * unless ResetResults has run.
 */
#include "risk/PortfolioSummaryEntry.h"

#include <algorithm>

#include "cache/positions/Asset.h"
#include "model/DecimalScale.h"

namespace qxa {

namespace {

// A quantity's risk-weighted share: longs by x x c, shorts by y x e (positive).
double Weighted(double q, double x, double y, double c, double e) { return q * (q < 0 ? -(y * e) : x * c); }

}  // namespace

void CPortfolioSummaryEntry::ResetResults() {
    figures.fill(0);
    maxBuy = 0;
    maxSell = 0;
}

void CPortfolioSummaryEntry::SetMoneyDefaults() {
    prevPrice = 1;
    curPrice = 1;
    decimals = 2;
    pointCost = 0.01;
    accrued = 0;
    longFactor = 1.0;
    shortFactor = 1.0;
    ratio = 1.0;
    counter = 1;
}

void CPortfolioSummaryEntry::AddAsset(const CAsset& asset, bool skipHeader) {
    if (!skipHeader) {
        header[0] += asset.buyAmount;
        header[1] += asset.sellAmount;
        header[2] += asset.netQuantity;
        // The opening cost is not summed from the assets: Calculate derives it from the opening
        // quantity of register 8.
        header[3] = 0;
        header[4] += asset.netMoney;
        header[5] += asset.commission;
    }
    for (const auto& [reg, block] : asset.Registers()) registers[reg].Add(block, false, 1, false);
    registers[kSummaryRegister].Add(asset.GetFigures(kSummaryRegister), false, 1, false);
    // The first non-zero average price stays; prices of later assets are not blended in. For
    // priceFixed below, the last non-zero value wins.
    if (price == 0.0) price = asset.averagePrice;
    if (headerOpeningPrice == 0.0) headerOpeningPrice = asset.openingPrice;
    if (asset.priceFixed != 0) priceKind = asset.priceFixed;
    if (extra == 0) extra = asset.register7Value;
}

void CPortfolioSummaryEntry::RecalcBalances(bool skip) {
    if (skip) return;
    for (auto& [reg, f] : registers) {
        f[kFigBalance] = f[kFigOpening] - f[kFigBought] + f[kFigSold];
        // Fees come off the sum register alone. With opening 1000, bought 300, sold 200 and fees
        // 50, register 8 ends at 850.
        if (reg == kSummaryRegister) f[kFigBalance] -= header[5];
    }
}

int64_t CPortfolioSummaryEntry::GetOpenProfit() const {
    if (price == 0.0 || priceKind != 0) return 0;
    // The average price is scaled to the integer steps of curPrice. At two decimals 12.34 becomes
    // 1234, so a current price of 1250 is 16 steps up; at 0.01 per step and a balance of 10 that
    // is 1.6, rounded to 2.
    const double p = static_cast<double>(curPrice) - static_cast<double>(RoundHalfAway(price * Pow10Int(decimals)));
    return RoundHalfAway(p * pointCost * static_cast<double>(GetBalance()));
}

void CPortfolioSummaryEntry::SetMoneyProfit(bool skip) {
    if (skip) return;
    figures[kSumOpenProfit] = 0;
    figures[kSumTradeProfit] = -header[5];
    figures[kSumTotalProfit] = figures[kSumTradeProfit];
}

void CPortfolioSummaryEntry::Calculate() {
    const double q = static_cast<double>(GetBalance());
    const double q0 = static_cast<double>(GetOpening());
    const double b = currencyPair ? 0.0 : static_cast<double>(GetPendingBuy());
    const double s = currencyPair ? 0.0 : static_cast<double>(GetPendingSell());
    const double d = longFactor;
    const double u = shortFactor;
    const double v = static_cast<double>(curPrice) * pointCost;
    const double v1 = v + static_cast<double>(accrued);

    figures[kSumRisk] = RoundHalfAway(Weighted(q, d, u, coefLong, coefShort) * v);
    figures[kSumSecondRisk] = RoundHalfAway(Weighted(q, d, u, coefRLong, coefRShort) * v);
    // The worse of the position after all buys or after all sells (the sells on a tie).
    const double afterBuy = Weighted(q + b, d, u, coefLong, coefShort);
    const double afterSell = Weighted(q - s, d, u, coefLong, coefShort);
    figures[kSumWorstRisk] = RoundHalfAway(std::max(afterBuy, afterSell) * v);
    figures[kSumValue] = RoundHalfAway(q * v1);
    figures[kSumOpeningValue] =
        RoundHalfAway(q0 * (static_cast<double>(prevPrice) * pointCost + static_cast<double>(accrued)));

    if (q == 0) {
        // A flat position can still lose weighted value through its orders. With b = 100, d = 0.6,
        // s = 50, u = 1.2 the buys cost 40 and the sells 10, so -40 is valued.
        figures[kSumWeightedWithOrders] = RoundHalfAway(-std::max(b * (1 - d), s * (u - 1)) * v1);
    } else if (q < 0) {
        figures[kSumWeighted] = RoundHalfAway(q * u * v1);
        figures[kSumCopy1] = figures[kSumValue];
        figures[kSumCopy2] = 0;
        double x = 0;
        // Buys first close the short, which releases value, and then open a long. For q = -10, b =
        // 30, d = 0.5, u = 1.5 this is (30 - 20) x 0.5 = 5. The 0.995 limit keeps the divisor 1 -
        // d away from zero.
        if (d < 0.995) x = std::max(0.0, (b + q * (u - d) / (1 - d)) * (1 - d));
        figures[kSumWeightedWithOrders] = RoundHalfAway((q * u - std::max(x, s * (u - 1))) * v1);
    } else {
        figures[kSumWeighted] = RoundHalfAway(q * d * v1);
        figures[kSumCopy1] = figures[kSumWeighted];
        figures[kSumCopy2] = figures[kSumWeighted];
        double x = 0;
        // The mirror case: sells beyond the long position. The limit 1.005 protects the division
        // by u - 1.
        if (u > 1.005) x = std::max(0.0, (s - q * (u - d) / (u - 1)) * (u - 1));
        figures[kSumWeightedWithOrders] = RoundHalfAway((q * d - std::max(b * (1 - d), x)) * v1);
    }

    // Set before the priceKind exit, so a fixed-price entry still gets its opening cost. It is
    // negative for a long opening: 10 at 100 gives -1000, and a current price of 103 then yields
    // 30 steps of open profit.
    header[3] = -GetOpening() * static_cast<int64_t>(prevPrice);
    if (priceKind != 0) return;
    figures[kSumOpenProfit] =
        RoundHalfAway((static_cast<double>(header[3]) + q0 * static_cast<double>(curPrice)) * pointCost);
    figures[kSumTradeProfit] = RoundHalfAway(static_cast<double>(header[4]) + static_cast<double>(header[2]) * v);
    figures[kSumTotalProfit] = figures[kSumOpenProfit] + figures[kSumTradeProfit];
}

int64_t CPortfolioSummaryEntry::GetFigure(uint32_t reg) const {
    const auto it = registers.find(reg);
    return it == registers.end() ? 0 : it->second[kFigBalance];
}

int64_t CPortfolioSummaryEntry::Register8(std::size_t figure) const {
    const auto it = registers.find(kSummaryRegister);
    return it == registers.end() ? 0 : it->second[figure];
}

}  // namespace qxa
