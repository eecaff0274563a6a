#pragma once
// One entry of the portfolio calculation: a security or money holding loaded
// from the cache, an underlying-asset total, a currency total or the portfolio
// total. A plain value, copied into and out of the calculator's maps.
//
// Money amounts are hundredths of a currency unit; quantities are pieces
// (in an asset total: pieces x lot x 100). Registers 0 to 7 are settlement
// registers; register 8 holds their sum.
#include <array>
#include <cstdint>
#include <boost/container/flat_map.hpp>
#include <boost/container/small_vector.hpp>

#include "cache/positions/Asset.h"
#include "cache/positions/AssetFigures.h"
#include "model/ClientRecord.h"
#include "model/SecurityData.h"
#include "risk/PortfolioMarket.h"
#include "risk/RiskCoefficients.h"

namespace qxa {

inline constexpr uint32_t kPortfolioTotalRegister = 8;
inline constexpr uint8_t kNoTradingFlags = 255;  // money holdings and totals

// Registers by number, ascending. A handful per entry, kept within the entry
// up to three (a settlement register or two and the total): the calculation
// visits every register of every holding on each run.
using PortfolioRegisters = boost::container::small_flat_map<uint32_t, CAssetFigures, 3>;

// The traded totals and prices of a client asset record.
struct CPortfolioHeader {
    int64_t buyValue = 0;
    int64_t sellValue = 0;
    int64_t netQuantity = 0;  // bought minus sold today
    int64_t spare = 0;
    int64_t netCashFlow = 0;  // sell value minus buy value
    int64_t fee = 0;
    double averagePrice = 0.0;
    uint8_t priceKind = 0;  // non-zero: no average price
    double secondPrice = 0.0;
};

// The reserve parts of a net requirement: of long positions at long (L) and
// of short ones (S) at long rates, of short ones (S2) and long ones (L2) at
// short rates. Each scenario nets what offsets, keeping the k share of it.
double NetRequirement(double L, double S, double S2, double L2, double k);

class CPortfolioPosition {
public:
    CPortfolioPosition() = default;  // the reset state

    // --- the client asset's header ---
    CPortfolioHeader Header;
    // --- valuation parameters ---
    uint32_t LotSize = 0;
    // Prices in price units; signed, as prices on markets 4 and 5 may be.
    int32_t PricePrev = 0;
    int32_t Price = 0;
    uint8_t Decimals = 0;
    uint8_t IsFlaggedMarket14 = 0;
    double PointCost = 0.0;  // one price unit of one piece, hundredths of the instrument's currency
    int32_t AccruedInterest = 0;
    double CrossRate = 0.0;     // the instrument's currency into the entry's
    double CurrencyRate = 0.0;  // the entry's currency into the base currency
    uint8_t Flags = 0;
    std::array<double, kCoefCount> Coefs{};
    int32_t MinPrice = 0;  // price units; 0 no floor
    uint32_t AssetId = 0;
    uint32_t SetoffK = 0;  // ten-thousandths
    // --- computed figures ---
    int64_t OpenValue = 0;
    int64_t Value = 0;
    int64_t OpenPnl = 0;
    int64_t IntradayPnl = 0;
    double CollateralValue = 0.0;
    double VariationMargin = 0.0;
    double Money = 0.0;
    double FreeMoney = 0.0;
    double MoneyCover = 0.0;
    double PlannedCollateralValue = 0.0;
    double UnrealizedPnl = 0.0;
    double ExtraMoney = 0.0;
    double BuyLongAtLong = 0.0;
    double BuyShortAtShort = 0.0;
    double SellLongAtLong = 0.0;
    double SellShortAtShort = 0.0;
    double BuyLongAtShort = 0.0;
    double BuyShortAtLong = 0.0;
    double SellLongAtShort = 0.0;
    double SellShortAtLong = 0.0;
    double BuyRReq = 0.0;
    double SellRReq = 0.0;
    double InitReq = 0.0;
    double CurrencyNetPlanned = 0.0;
    double CurrencyReqPlanned = 0.0;
    double Cover = 0.0;
    double CurrencyReqPlannedTotal = 0.0;
    double LongAtLongX = 0.0;
    double ShortAtShortX = 0.0;
    double LongAtShortX = 0.0;
    double ShortAtLongX = 0.0;
    double MaintReq = 0.0;
    double CurrencyReqX = 0.0;
    double CurrencyNetX = 0.0;
    double MaintReqTotal = 0.0;
    double RReqX = 0.0;
    double CurrencyRReqX = 0.0;
    double RReqXTotal = 0.0;
    int64_t MaxBuy = 0;
    int64_t MaxSell = 0;
    // --- registers and totals ---
    PortfolioRegisters Registers;
    int64_t Vm = 0;
    int64_t Go = 0;
    int64_t Finres = 0;
    int64_t Operations = 0;
    uint32_t ClientId = kNoClient;
    int64_t Borrowed = 0;
    int64_t PendingOut = 0;  // money pending orders take out of this currency
    int64_t PendingIn = 0;   // money they bring in

    // --- record operations ---
    CPortfolioPosition& Reset();
    void SetDefaults();
    // A security holding of the client (none: -1) in the entry's `currency`;
    // `coefficients` none gives the not-zero defaults. The caller resets first.
    void Init(const CSecurityData& security, const CClient* client, const IPortfolioMarket& market, int32_t currency,
              uint32_t assetId, uint32_t setoffK, uint8_t flags, const CRiskCoefficients* coefficients);
    // A money holding of the client in `currency`.
    void InitForClient(const CClient* client, const IPortfolioMarket& market, int32_t currency, uint32_t assetId,
                       uint32_t setoffK, const CRiskCoefficients* coefficients);
    // A currency total at the rate.
    void InitWithRate(double rate, const CRiskCoefficients* coefficients);
    // Adds the asset's header (unless skipHeader), registers and totals;
    // register 8 becomes the sum of the settlement registers, and stays as it
    // was for an asset without registers when keepTotal is set.
    bool AddFigures(const CAsset& asset, bool skipHeader, bool keepTotal);
    // Balance = opening - bought + sold of every register, less the fee in
    // register 8; nothing with keep.
    void RecalcBalances(bool keep);
    // Sums the source's registers (times its lot, and 100 with inHundredths;
    // only figures 0, 3, 8 and 9 with balancesOnly) and totals into this one.
    bool AddPositionFigures(const CPortfolioPosition& source, bool addHeader, bool inHundredths, bool balancesOnly);

    int64_t GetOpenBalance() const { return TotalFigure(kFigOpening); }
    int64_t GetBought() const { return TotalFigure(kFigBought); }
    int64_t GetSold() const { return TotalFigure(kFigSold); }
    int64_t GetBalance() const { return TotalFigure(kFigBalance); }
    int64_t GetPendingBuy() const { return TotalFigure(kFigBuyReserve); }
    int64_t GetPendingSell() const { return TotalFigure(kFigSellReserve); }
    int64_t GetBlocked() const { return TotalFigure(kFigMoneyOut); }
    int64_t GetEstimated() const { return TotalFigure(kFigMoneyIn); }
    void AddPendingBuy(uint32_t reg, int64_t quantity) { Registers[reg][kFigBuyReserve] += quantity; }
    void AddPendingSell(uint32_t reg, int64_t quantity) { Registers[reg][kFigSellReserve] += quantity; }
    int64_t AddPendingOut(int64_t amount) { return PendingOut += amount; }
    int64_t AddPendingIn(int64_t amount) { return PendingIn += amount; }
    int64_t GetPendingOut() const { return PendingOut; }
    int64_t GetPendingIn() const { return PendingIn; }
    int64_t GetFee() const { return Header.fee; }
    void SetAllOpenBalances(int64_t value);
    void SetAllBalances(int64_t value);
    bool IsEmpty(bool withGo) const;
    double CalcUnrealizedPnl() const;
    // The reserve rate's share of a quantity; the caller multiplies by a unit
    // value. The weight applies to a long quantity only.
    double CalcRReq(int64_t quantity, double weight, bool extended) const;

    // --- the calculation's steps (PositionValuation.cpp, PositionTotals.cpp) ---
    // Values a holding filed under a key of `market`.
    void Evaluate(bool isSecurity, uint8_t market, bool isRurMoney);
    // This asset total takes the holding.
    void AddToAssetTotal(const CPortfolioPosition& holding, bool isSecurity);
    // This currency total takes the holding.
    void AddToCurrencyTotal(const CPortfolioPosition& holding, bool noAsset, bool isSecurity, uint8_t market,
                            bool isRur);
    // This currency total takes an asset total.
    void AddAssetToCurrencyTotal(const CPortfolioPosition& asset, bool isRur);
    // This portfolio total takes a currency total.
    void AddCurrencyToPortfolio(const CPortfolioPosition& currency, bool isRur);

private:
    int64_t TotalFigure(std::size_t figure) const;
    // The currency-risk figures of this currency total.
    void RecalcCurrencyFigures(bool isRur);
};

}  // namespace qxa
