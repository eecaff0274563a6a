// The valuation parameters of a summary entry, from a security or for money.
#include <algorithm>
#include <optional>

#include "model/ClientRecord.h"
#include "model/SecurityData.h"
#include "risk/CachePortfolioMarket.h"
#include "risk/PortfolioSummaryEntry.h"
#include "risk/RiskCoefficients.h"
#include "risk/RiskFlags.h"
#include "risk/RiskTemplate.h"

namespace qxa {

namespace {

// A price kept unsigned: a negative one (bad data on a market of positive
// prices) is taken as no price rather than wrapped into a huge one.
uint32_t UnsignedOrZero(int32_t value) { return value > 0 ? static_cast<uint32_t>(value) : 0u; }

uint8_t FlagOf(CRiskFlags flags, uint8_t valueBit) { return flags.Holds(valueBit) ? 1 : 0; }

void SetCoefficients(CPortfolioSummaryEntry& e, const CRiskCoefficients* coefficients) {
    e.coefLong = e.coefShort = e.coefRLong = e.coefRShort = 0.0;
    if (coefficients) coefficients->GetBaseRates(&e.coefLong, &e.coefShort, &e.coefRLong, &e.coefRShort);
}

}  // namespace

bool CPortfolioSummaryEntry::InitFromSecurity(const CSecurityData& security, const CClient& client, uint8_t flags,
                                              const CRiskCoefficients* coefficients) {
    curPrice = UnsignedOrZero(security.m_rateValue);
    prevPrice = UnsignedOrZero(security.m_prevClose);
    // The template's W where it gives one, else the security's own weight.
    longFactor = coefficients && coefficients->Has(kCoefW) ? coefficients->Value(kCoefW)
                                                           : SecurityWeightPercent(security) / 100.0;
    shortFactor = 1.0;
    pointCost = security.GetMainPointCost(false);
    const CPit* primary = security.FindPit(kBoardPrimary);
    decimals = primary ? primary->decimals : security.m_defaultDecimals;
    ratio = security.m_baseCoefficient * 0.0001;
    accrued = UnsignedOrZero(security.GetAccruedInt(kBoardPrimary));
    clientValue = client.m_marginPercent;
    SetCoefficients(*this, coefficients);
    const CRiskFlags given{flags};
    tradeable = FlagOf(given, kFlagTradeable);
    marketable = FlagOf(given, kFlagMarketable);
    shortable = FlagOf(given, kFlagShortable);
    longable = FlagOf(given, kFlagLongable);
    currencyPair = security.IsEurUsdSpot() ? 1 : 0;
    swap = security.m_byMarket == 15 && security.m_bySecType == kKindSwap ? 1 : 0;
    return true;
}

bool CPortfolioSummaryEntry::InitForMoney(const CacheStores& stores, int32_t currencyIndex,
                                          const CRiskCoefficients* coefficients) {
    SetMoneyDefaults();
    moneyRate = GetCurrencyRate(stores, currencyIndex).value_or(1.0);
    SetCoefficients(*this, coefficients);
    return true;
}

}  // namespace qxa
