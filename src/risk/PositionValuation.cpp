// The valuation of one holding: its values at the previous and the current
// price, its collateral, its P&L and its requirements with and without the
// pending orders. Requirements are charged at the minimum price when the
// price is below it; values use the real price.
#include <algorithm>

#include "model/DecimalScale.h"
#include "risk/PortfolioPosition.h"

namespace qxa {

namespace {

constexpr uint8_t kFuturesMarket = 4;
constexpr uint8_t kMarket14 = 14;
constexpr uint8_t kMarket15 = 15;

bool ChargesFeeToMoney(uint8_t market) { return market == 1 || market == 7 || market == kMarket15; }

}  // namespace

// Fills the holding's own figures from its total register; the prices, rates and coefficients must
// be in place. The early exits leave the figures they do not reach untouched, so a reused holding
// can carry old values there.
void CPortfolioPosition::Evaluate(bool isSecurity, uint8_t market, bool isRurMoney) {
    const double k = SetoffK * 0.0001;
    const auto totalIt = Registers.find(kPortfolioTotalRegister);
    const CAssetFigures total = totalIt == Registers.end() ? CAssetFigures() : totalIt->second;
    const int64_t ob = total[kFigOpening];
    const int64_t bal = total[kFigBalance];
    const int64_t pb = total[kFigBuyReserve];
    const int64_t ps = total[kFigSellReserve];
    const double dbal = static_cast<double>(bal);

    if (!isSecurity) {
        if (market == kFuturesMarket) {
            const double x = static_cast<double>(Finres + Vm) * CrossRate;
            Value = RoundHalfAway(x);
            FreeMoney = x;
            return;
        }
        if (market == kMarket14) ExtraMoney = static_cast<double>(Operations) * CrossRate;
        Money = MoneyCover = dbal * CrossRate;
        if (ChargesFeeToMoney(market)) Money -= static_cast<double>(Header.fee) * CrossRate;
        // Taken after the fee has been deducted, so Money - FreeMoney is exactly 0 for this
        // holding.
        if (isRurMoney) FreeMoney = Money;
        OpenValue = RoundHalfAway(static_cast<double>(ob) * CrossRate);
        Value = RoundHalfAway(Money);
        return;
    }

    const double longRate = Coefs[kCoefLong];
    const double shortRate = Coefs[kCoefShort];
    const double longX = Coefs[kCoefLongX];
    const double shortX = Coefs[kCoefShortX];
    const double W = Coefs[kCoefW];

    const bool fut = market == kFuturesMarket || IsFlaggedMarket14 != 0;
    const double w = fut ? 1.0 : W;
    const double unit = (Price * PointCost + AccruedInterest) * CrossRate;
    // A MinPrice of 0 means no floor. With a minimum of 100, a price of 80 is charged as 100 and a
    // price of 120 stays.
    const int32_t floorPrice = MinPrice != 0 && Price < MinPrice ? MinPrice : Price;
    const double unitF = (floorPrice * PointCost + AccruedInterest) * CrossRate;
    const double unitFW = unitF * w;

    if (market == kFuturesMarket) {
        OpenPnl = IntradayPnl = 0;
    } else {
        // Subtracting as unsigned avoids signed overflow; the cast restores the sign, so 100
        // against 105 gives -5.
        const auto move = static_cast<int32_t>(static_cast<uint32_t>(Price) - static_cast<uint32_t>(PricePrev));
        OpenPnl = RoundHalfAway(PointCost * static_cast<double>(ob) * move * CrossRate);
        IntradayPnl = RoundHalfAway(static_cast<double>(Header.netQuantity) * Price * PointCost * CrossRate +
                                    static_cast<double>(Header.netCashFlow) * CrossRate);
    }
    UnrealizedPnl = CalcUnrealizedPnl();

    if (!fut) {
        OpenValue = RoundHalfAway(static_cast<double>(ob) * (PricePrev * PointCost + AccruedInterest) * CrossRate);
        Value = RoundHalfAway(dbal * unit);
        // A long counts at the share W, a short in full: with W = 0.8, 10 units count as 8 and -10
        // as -10.
        CollateralValue = unit * (bal < 0 ? dbal : dbal * W);
        // Pending buys are paid in full but held at W. For a balance of -10, buys of 30 and W =
        // 0.8, ten units close the short and twenty open a long: -10 - 20 x 0.2 = -14. A balance
        // of 10 with buys of 5 gives 15 x 0.8 - 5 = 7.
        const double planned = bal < 0 ? dbal - static_cast<double>(std::max<int64_t>(bal + pb, 0)) * (1.0 - W)
                                       : static_cast<double>(bal + pb) * W - static_cast<double>(pb);
        PlannedCollateralValue = unit * planned;
    } else if (market == kFuturesMarket) {
        VariationMargin = static_cast<double>(Operations) * CrossRate;
    } else {
        // For a flagged market 14 holding the day's profit goes to the margin, and no collateral
        // value is set.
        VariationMargin = static_cast<double>(OpenPnl + IntradayPnl) * CrossRate;
    }

    // Market 15 gets values but no requirements.
    if (market == kMarket15) return;

    RReqX = unit * CalcRReq(bal, w, true);
    // A holding is either long or short, so one side of these parts is 0. Short parts are zero or
    // negative and do not take the weight w. The cross parts price the same amount at the other
    // side's rate, as input for the set-off in NetRequirement.
    const double v = unitF * dbal;
    LongAtLongX = std::max(v, 0.0) * w * longX;
    ShortAtShortX = std::min(v, 0.0) * shortX;
    LongAtShortX = std::max(v, 0.0) * w * shortX;
    ShortAtLongX = std::min(v, 0.0) * longX;
    MaintReq = NetRequirement(LongAtLongX, ShortAtLongX, ShortAtShortX, LongAtShortX, k);

    // The position if all buys execute, and if all sells do. An order can turn its sign: a balance
    // of 10 with sells of 25 gives -15, which fills the short parts of the sell side.
    const auto qb = static_cast<double>(bal + pb);
    const auto qs = static_cast<double>(bal - ps);
    BuyLongAtLong = std::max(unitFW * qb, 0.0) * longRate;
    BuyShortAtShort = std::min(unitF * qb, 0.0) * shortRate;
    BuyLongAtShort = std::max(unitFW * qb, 0.0) * shortRate;
    BuyShortAtLong = std::min(unitF * qb, 0.0) * longRate;
    SellLongAtLong = std::max(unitFW * qs, 0.0) * longRate;
    SellShortAtShort = std::min(unitF * qs, 0.0) * shortRate;
    SellLongAtShort = std::max(unitFW * qs, 0.0) * shortRate;
    SellShortAtLong = std::min(unitF * qs, 0.0) * longRate;
    BuyRReq = unitF * CalcRReq(bal + pb, w, false);
    SellRReq = unitF * CalcRReq(bal - ps, w, false);
    // The same formula as InitialRequirement uses for an asset total; the two must change
    // together, or a single holding would be charged differently from its asset.
    InitReq =
        std::max(NetRequirement(BuyLongAtLong, BuyShortAtLong, BuyShortAtShort, BuyLongAtShort, k) + BuyRReq,
                 NetRequirement(SellLongAtLong, SellShortAtLong, SellShortAtShort, SellLongAtShort, k) + SellRReq);
}

}  // namespace qxa
