// The aggregation steps: holdings into their underlying-asset totals and
// currency totals, asset totals into currency totals, currency totals into
// the portfolio total, and the currency-risk figures of a currency total.
#include <algorithm>

#include "model/DecimalScale.h"
#include "risk/PortfolioPosition.h"

namespace qxa {

namespace {

constexpr uint8_t kFuturesMarket = 4;

// The net requirement of the initial parts with pending buys, and with
// pending sells; the greater counts.
double InitialRequirement(const CPortfolioPosition& p, double k) {
    // The maximum is taken over whole scenarios, not part by part: buys of 100 + 5 against sells
    // of 80 + 30 give 110, not 130.
    return std::max(
        NetRequirement(p.BuyLongAtLong, p.BuyShortAtLong, p.BuyShortAtShort, p.BuyLongAtShort, k) + p.BuyRReq,
        NetRequirement(p.SellLongAtLong, p.SellShortAtLong, p.SellShortAtShort, p.SellLongAtShort, k) + p.SellRReq);
}

}  // namespace

// The requirement parts are summed first and the requirements computed anew from the sums. Adding
// the holdings' own InitReq would lose the set-off between long and short holdings of the same
// asset. AssetId, SetoffK and CurrencyRate are overwritten, so the last holding added decides
// them.
void CPortfolioPosition::AddToAssetTotal(const CPortfolioPosition& holding, bool isSecurity) {
    AssetId = holding.AssetId;
    SetoffK = holding.SetoffK;
    // The asset's currency rate: a currency total first made for this asset
    // (its holdings all on market 15) is made at it, not at the reset 0.
    CurrencyRate = holding.CurrencyRate;
    // SetoffK is in ten-thousandths: 7500 gives k = 0.75.
    const double k = SetoffK * 0.0001;
    AddPositionFigures(holding, true, isSecurity, !isSecurity);
    ExtraMoney += holding.ExtraMoney;
    RReqX += holding.RReqX;
    BuyLongAtLong += holding.BuyLongAtLong;
    BuyShortAtShort += holding.BuyShortAtShort;
    SellLongAtLong += holding.SellLongAtLong;
    SellShortAtShort += holding.SellShortAtShort;
    BuyLongAtShort += holding.BuyLongAtShort;
    BuyShortAtLong += holding.BuyShortAtLong;
    SellLongAtShort += holding.SellLongAtShort;
    SellShortAtLong += holding.SellShortAtLong;
    BuyRReq += holding.BuyRReq;
    SellRReq += holding.SellRReq;
    LongAtLongX += holding.LongAtLongX;
    ShortAtShortX += holding.ShortAtShortX;
    LongAtShortX += holding.LongAtShortX;
    ShortAtLongX += holding.ShortAtLongX;
    InitReq = InitialRequirement(*this, k);
    MaintReq = NetRequirement(LongAtLongX, ShortAtLongX, ShortAtShortX, LongAtShortX, k);
}

void CPortfolioPosition::AddToCurrencyTotal(const CPortfolioPosition& holding, bool noAsset, bool isSecurity,
                                            uint8_t market, bool isRur) {
    CurrencyRate = holding.CurrencyRate;
    AddPositionFigures(holding, true, isSecurity, false);
    // Values of market 4 stay out of these sums; its result money enters through derivativesMoney
    // below.
    if (market != kFuturesMarket) {
        OpenValue += holding.OpenValue;
        Value += holding.Value;
        VariationMargin += holding.VariationMargin;
    }
    // For a futures money holding Evaluate puts this same amount into FreeMoney. It therefore
    // raises both Money and FreeMoney here and cancels out of their difference in
    // RecalcCurrencyFigures.
    const double derivativesMoney = static_cast<double>(holding.Finres + holding.Vm) * holding.CrossRate;
    CollateralValue += holding.CollateralValue;
    PlannedCollateralValue += holding.PlannedCollateralValue;
    FreeMoney += holding.FreeMoney;
    Money += holding.Money + derivativesMoney;
    MoneyCover += holding.MoneyCover + derivativesMoney;
    // Converted by the currency's rate already at this step, which is why AddCurrencyToPortfolio
    // adds it without a rate.
    UnrealizedPnl += holding.UnrealizedPnl * CurrencyRate;
    if (!isSecurity) {
        VariationMargin -=
            static_cast<double>(RoundHalfAway(static_cast<double>(holding.Header.fee) * holding.CrossRate));
    }
    // Requirements are taken straight from the holding only when it has no asset total. Otherwise
    // they arrive through AddAssetToCurrencyTotal, and adding them here as well would count them
    // twice.
    if (noAsset) {
        InitReq += holding.InitReq;
        RReqX += holding.RReqX;
        MaintReq += holding.MaintReq;
        ExtraMoney += holding.ExtraMoney;
    }
    RecalcCurrencyFigures(isRur);
}

void CPortfolioPosition::AddAssetToCurrencyTotal(const CPortfolioPosition& asset, bool isRur) {
    RReqX += asset.RReqX;
    MaintReq += asset.MaintReq;
    InitReq += asset.InitReq;
    ExtraMoney += asset.ExtraMoney;
    RecalcCurrencyFigures(isRur);
}

void CPortfolioPosition::RecalcCurrencyFigures(bool isRur) {
    // Set before the isRur exit, so it holds for that currency too, while the four risk figures
    // below become 0.
    CurrencyRReqX = RReqX;
    if (isRur) {
        CurrencyNetPlanned = CurrencyReqPlanned = CurrencyReqX = CurrencyNetX = 0.0;
        return;
    }
    // The currency's own risk: a net long position at long + Rlong, a net
    // short one at short + Rshort (and the extended rates for maintenance).
    const auto rate = [](double x, double up, double down) { return x >= 0.0 ? x * up : x * -down; };
    const double up = Coefs[kCoefLong] + Coefs[kCoefRLong];
    const double down = Coefs[kCoefShort] + Coefs[kCoefRShort];
    const double upX = Coefs[kCoefLongX] + Coefs[kCoefRLongX];
    const double downX = Coefs[kCoefShortX] + Coefs[kCoefRShortX];
    const double m = Money - FreeMoney;
    CurrencyNetPlanned = PlannedCollateralValue + VariationMargin + m - InitReq;
    // Pending receipts and payments are tried separately and the costlier one counts. For a net of
    // 100, in 50, out 300, up 0.1 and down 0.2, withIn is 150 x 0.1 = 15 and withOut is -200 x
    // -0.2 = 40, so 40 is taken.
    const double withIn = rate(CurrencyNetPlanned + static_cast<double>(PendingIn), up, down);
    const double withOut = rate(CurrencyNetPlanned - static_cast<double>(PendingOut), up, down);
    CurrencyReqPlanned = withIn > withOut ? withIn : withOut;
    CurrencyNetX = CollateralValue + VariationMargin + m - MaintReq - RReqX;
    CurrencyReqX = rate(CurrencyNetX, upX, downX);
}

// Adds a finished currency total, converted at its rate. The sums are running ones, so a currency
// added before its holdings and assets are complete, or added twice, distorts the portfolio.
void CPortfolioPosition::AddCurrencyToPortfolio(const CPortfolioPosition& currency, bool isRur) {
    const double rate = currency.CurrencyRate;
    OpenValue += RoundHalfAway(static_cast<double>(currency.OpenValue) * rate);
    Value += RoundHalfAway(static_cast<double>(currency.Value) * rate);
    PlannedCollateralValue += currency.PlannedCollateralValue * rate;
    VariationMargin += currency.VariationMargin * rate;
    MoneyCover += currency.MoneyCover * rate;
    ExtraMoney += currency.ExtraMoney * rate;
    InitReq += currency.InitReq * rate;
    UnrealizedPnl += currency.UnrealizedPnl;
    // Rebuilt from the running sums instead of added to, so it is right after each currency.
    Cover = PlannedCollateralValue + VariationMargin + MoneyCover;
    if (!isRur) CurrencyReqPlannedTotal += currency.CurrencyReqPlanned * rate;
    // Outside isRur the currency's own risk joins before conversion: 100 of maintenance and 20 of
    // currency risk at rate 90 add 10800.
    MaintReqTotal += isRur ? currency.MaintReq : (currency.MaintReq + currency.CurrencyReqX) * rate;
    RReqXTotal += isRur ? currency.RReqX : currency.CurrencyRReqX * rate;
}

}  // namespace qxa
