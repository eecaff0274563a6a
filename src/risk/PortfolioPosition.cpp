/*
 * Loads single holdings and sums them into totals. One of the Init methods sets prices, rates and
 * coefficients, AddFigures accumulates the asset's registers, RecalcBalances derives the balances,
 * and AddPositionFigures merges one entry into another. Register 8 is derived: the add methods
 * rebuild it from the settlement registers, and the figure getters read nothing else. A direct
 * change to a settlement register therefore stays invisible to them until the next rebuild.
 */
#include "risk/PortfolioPosition.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/Log.h"
#include "model/DecimalScale.h"
#include "model/Pit.h"

namespace qxa {

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Larger counts are held at kMaxDecimals, which has to stay within the table's last index, 9.
double PowerOfTen(uint8_t decimals) { return kPowersOfTen[std::min<std::size_t>(decimals, kMaxDecimals)]; }

// The rate of a currency into the base currency. A rate that is not above 0
// is no rate: it would divide the cross rate by zero or turn values around,
// so it counts as missing (1.0), as the cache's answer for no rate does.
double RateOf(const IPortfolioMarket& market, int32_t currency) {
    double rate = 1.0;
    if (!market.GetCurrencyRate(currency, rate)) return 1.0;
    // The negated comparison is also true for NaN, which a plain test for 0 or less would let
    // through; isfinite adds infinity.
    if (!(rate > 0.0) || !std::isfinite(rate)) {
        XCLOG(xclog::warning) << "Portfolio: currency " << currency << " has the rate " << rate << "; valued at 1.0";
        return 1.0;
    }
    return rate;
}

// Overwrites the whole array in either case, so no coefficient of an earlier template remains.
void SetCoefficients(std::array<double, kCoefCount>& to, const CRiskCoefficients* coefficients) {
    CRiskCoefficients defaults;
    defaults.Reset(false);
    const CRiskCoefficients& from = coefficients ? *coefficients : defaults;
    for (std::size_t i = 0; i < kCoefCount; ++i) to[i] = from.Value(i);
}

// to += from x multiplier in 64 bits (a lot times 100 need not fit 32);
// only figures 0, 3, 8 and 9 with balancesOnly.
void AddScaled(CAssetFigures& to, const CAssetFigures& from, int64_t multiplier, bool balancesOnly) {
    for (std::size_t i = 0; i < kFigureCount; ++i) {
        const bool balance = i == kFigOpening || i == kFigBalance || i == kFigMoneyOut || i == kFigMoneyIn;
        if (balancesOnly && !balance) continue;
        to[i] += from[i] * multiplier;
    }
}

// The sum of every register but the total.
CAssetFigures SettlementSum(const PortfolioRegisters& registers) {
    // Register 8 is left out because it already contains the others and would count them twice.
    CAssetFigures sum;
    for (const auto& [reg, figures] : registers) {
        if (reg != kPortfolioTotalRegister) AddScaled(sum, figures, 1, false);
    }
    return sum;
}

// A template's price in price units, held within the 32 bits prices have.
int32_t ToPriceUnits(double value) {
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    // Clamping comes before the narrowing, so 3e9 gives 2147483647 and not a wrapped price.
    return static_cast<int32_t>(RoundHalfAway(std::clamp(value, lo, hi)));
}

// The instrument's currency: that of its primary board, else its own.
int32_t InstrumentCurrency(const CSecurityData& security, const CPit* pit) {
    if (!pit || pit->currency == kPitCurrencyOfSecurity) return security.m_currency;
    return pit->currency;
}

}  // namespace

// The formula takes short parts as negative amounts. With L 100, S -40, S2 -50, L2 80 and k 0.5,
// the long scenario gives 60 + 20 = 80 and the short one 0 + 25 = 25, so the result is 80.
double NetRequirement(double L, double S, double S2, double L2, double k) {
    const double atLong = std::max(L + S, 0.0) + std::min(L, -S) * k;
    const double atShort = std::max(-S2 - L2, 0.0) + std::min(-S2, L2) * k;
    return std::max(atLong, atShort);
}

CPortfolioPosition& CPortfolioPosition::Reset() {
    *this = CPortfolioPosition();
    return *this;
}

// Touches valuation parameters only. Header, registers and computed figures keep their contents,
// so a used entry needs a Reset first.
void CPortfolioPosition::SetDefaults() {
    LotSize = 1;
    PricePrev = 1;
    Price = 1;
    Decimals = 2;
    IsFlaggedMarket14 = 0;
    PointCost = 0.01;
    AccruedInterest = 0;
    CrossRate = 1.0;
    CurrencyRate = 1.0;
    MinPrice = 0;
}

void CPortfolioPosition::Init(const CSecurityData& security, const CClient* client, const IPortfolioMarket& market,
                              int32_t currency, uint32_t assetId, uint32_t setoffK, uint8_t flags,
                              const CRiskCoefficients* coefficients) {
    ClientId = client ? client->m_id : kNoClient;
    CurrencyRate = RateOf(market, currency);
    const CPit* pit = security.FindPit(kBoardPrimary);
    // RateOf returns only finite rates above 0, so the division is defined. An instrument rate of
    // 90 and an entry rate of 100 give 0.9.
    CrossRate = RateOf(market, InstrumentCurrency(security, pit)) / CurrencyRate;
    Decimals = pit ? pit->decimals : security.m_defaultDecimals;
    Flags = flags;
    SetCoefficients(Coefs, coefficients);
    // Needs Decimals, set above: a floor of 12.5 at two decimals becomes 1250. Without
    // coefficients the field is not written and keeps the 0 from the reset.
    if (coefficients) MinPrice = ToPriceUnits(coefficients->m_minPrice * PowerOfTen(Decimals));
    // A board's lot of 0 is no lot: it would wipe the holding out of its asset total.
    LotSize = pit && security.IsDerivativesMarket() && pit->lotSize != 0 ? pit->lotSize : 1;
    // The previous session's close and the current valuation price.
    PricePrev = security.m_prevClose;
    Price = security.m_rateValue;
    IsFlaggedMarket14 = security.m_byMarket == 14 && market.HasServerFlagLetter(security.m_classLetter) ? 1 : 0;
    // Without a primary board the point cost is 0, which makes the unrealized P&L 0 as well.
    PointCost = pit ? pit->pointCost : 0.0;
    AccruedInterest = pit ? pit->accruedInt : 0;
    AssetId = assetId;
    SetoffK = setoffK;
}

void CPortfolioPosition::InitForClient(const CClient* client, const IPortfolioMarket& market, int32_t currency,
                                       uint32_t assetId, uint32_t setoffK, const CRiskCoefficients* coefficients) {
    // The defaults go first, as they would otherwise put CurrencyRate back to 1.0.
    SetDefaults();
    ClientId = client ? client->m_id : kNoClient;
    CurrencyRate = RateOf(market, currency);
    SetCoefficients(Coefs, coefficients);
    Flags = kNoTradingFlags;
    AssetId = assetId;
    SetoffK = setoffK;
}

void CPortfolioPosition::InitWithRate(double rate, const CRiskCoefficients* coefficients) {
    SetDefaults();
    // Stored as given, without the check in RateOf, so a usable rate is the caller's duty.
    CurrencyRate = rate;
    SetCoefficients(Coefs, coefficients);
    Flags = kNoTradingFlags;
    AssetId = 0;
    SetoffK = 0;
}

bool CPortfolioPosition::AddFigures(const CAsset& asset, bool skipHeader, bool keepTotal) {
    if (!skipHeader) {
        Header.buyValue += asset.buyAmount;
        Header.sellValue += asset.sellAmount;
        Header.netQuantity += asset.netQuantity;
        Header.netCashFlow += asset.netMoney;
        Header.fee += asset.commission;
        // The first non-zero price stays when several assets are added, whereas the last non-zero
        // priceFixed wins.
        if (Header.averagePrice == 0.0 && asset.averagePrice != 0.0) Header.averagePrice = asset.averagePrice;
        if (Header.secondPrice == 0.0 && asset.openingPrice != 0.0) Header.secondPrice = asset.openingPrice;
        if (asset.priceFixed != 0) Header.priceKind = asset.priceFixed;
    }
    // Starts from what is already loaded: a balance of 10 here plus 5 and 7 from two registers of
    // the asset makes a total of 22.
    CAssetFigures running = SettlementSum(Registers);
    for (const auto& [reg, figures] : asset.Registers()) {
        AddScaled(Registers[reg], figures, 1, false);
        AddScaled(running, figures, 1, false);
    }
    // Rebuilding for an asset without registers would set to zero a total that no settlement
    // register backs; keepTotal prevents that.
    if (!asset.Registers().empty() || !keepTotal) Registers[kPortfolioTotalRegister] = running;
    Vm += asset.variationMargin;
    Go += asset.marginRequirement;
    Finres += asset.financialResult;
    Operations += asset.operationsValue;
    // Taken from the first asset that has one, not summed.
    if (Borrowed == 0) Borrowed = asset.register7Value;
    PendingOut += asset.foreignBuyMoney;
    PendingIn += asset.foreignSellMoney;
    return true;
}

void CPortfolioPosition::RecalcBalances(bool keep) {
    if (keep) return;
    for (auto& [reg, f] : Registers) {
        // Opening 1000, bought 300 and sold 100 give 800; with a fee of 5 register 8 ends at 795.
        // A later add rebuilds register 8 from the settlement registers and loses that deduction,
        // so this step comes after the last add.
        f[kFigBalance] = f[kFigOpening] - f[kFigBought] + f[kFigSold];
        if (reg == kPortfolioTotalRegister) f[kFigBalance] -= Header.fee;
    }
}

bool CPortfolioPosition::AddPositionFigures(const CPortfolioPosition& source, bool addHeader, bool inHundredths,
                                            bool balancesOnly) {
    CAssetFigures running = SettlementSum(Registers);
    // With a lot of 10 and inHundredths, 3 pieces count as 3000. A source still in its reset state
    // has lot 0, and its registers would add only zeros.
    const int64_t multiplier = int64_t{source.LotSize} * (inHundredths ? 100 : 1);
    const bool onlyTotal = source.Registers.size() == 1 && source.Registers.count(kPortfolioTotalRegister) == 1;
    for (const auto& [reg, figures] : source.Registers) {
        if (reg != kPortfolioTotalRegister) {
            AddScaled(Registers[reg], figures, multiplier, balancesOnly);
            AddScaled(running, figures, multiplier, balancesOnly);
        } else if (onlyTotal) {
            // The source's total counts only when it has no settlement registers; otherwise its
            // parts have been added already.
            AddScaled(running, figures, multiplier, balancesOnly);
        }
    }
    Registers[kPortfolioTotalRegister] = running;
    // These totals are added as they stand, without the lot or the factor of 100.
    Vm += source.Vm;
    Go += source.Go;
    Finres += source.Finres;
    Operations += source.Operations;
    if (Borrowed == 0) Borrowed = source.Borrowed;
    // Despite its name, addHeader governs only the two P&L sums; the Header itself is not merged.
    if (addHeader && !source.IsFlaggedMarket14) {
        OpenPnl += source.OpenPnl;
        IntradayPnl += source.IntradayPnl;
    }
    PendingOut += source.PendingOut;
    PendingIn += source.PendingIn;
    return true;
}

int64_t CPortfolioPosition::TotalFigure(std::size_t figure) const {
    // A lookup with find reads a missing register 8 as 0 without creating it.
    const auto it = Registers.find(kPortfolioTotalRegister);
    return it == Registers.end() ? 0 : it->second[figure];
}

// Register 8 gets the same value as the others, not their sum. An entry without registers stays
// without any.
void CPortfolioPosition::SetAllOpenBalances(int64_t value) {
    for (auto& [reg, f] : Registers) f[kFigOpening] = value;
}

void CPortfolioPosition::SetAllBalances(int64_t value) {
    for (auto& [reg, f] : Registers) f[kFigBalance] = value;
}

bool CPortfolioPosition::IsEmpty(bool withGo) const {
    if (withGo && Go != 0) return false;
    if (Header.fee != 0 || Vm != 0 || Finres != 0 || Operations != 0 || Borrowed != 0 || PendingOut != 0 ||
        PendingIn != 0)
        return false;
    for (const auto& [reg, figures] : Registers) {
        // Relies on the ascending order of the map. Register 8 is not examined, so an entry with
        // nothing but a total counts as empty.
        if (reg >= kPortfolioTotalRegister) break;
        if (!figures.IsZero(false)) return false;
    }
    return true;
}

double CPortfolioPosition::CalcUnrealizedPnl() const {
    if (Header.averagePrice == 0.0 || Header.priceKind != 0) return 0.0;
    // The average price is brought to price units first. Price 9800 against 100.50 at two decimals
    // is -250 points; a balance of -4 at point cost and cross rate 1 gains 1000 hundredths.
    return (Price - Header.averagePrice * PowerOfTen(Decimals)) * PointCost * CrossRate *
           static_cast<double>(GetBalance());
}

// A quantity of 200 with weight 0.5 and rate 0.25 gives 25. A short quantity is made positive
// first, so its result has the sign of the rate.
double CPortfolioPosition::CalcRReq(int64_t quantity, double weight, bool extended) const {
    const auto q = static_cast<double>(quantity);
    if (quantity >= 0) return q * weight * Coefs[extended ? kCoefRLongX : kCoefRLong];
    return -q * Coefs[extended ? kCoefRShortX : kCoefRShort];
}

}  // namespace qxa
