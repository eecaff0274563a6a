/*
 * Fills and combines a security's risk coefficients and flags from several sources. A coefficient
 * of 0 and a flag of kNotSet mean open, and MergeMissing and FillDefaults look for these marks to
 * decide what to fill. A rate that is truly 0 therefore cannot be told from a missing one, whereas
 * a flag of 0 is an answer and stays.
 */
#include "cache/margin/SecRiskParams.h"

#include <cmath>

#include "model/ClientRecord.h"
#include "model/SecurityData.h"

namespace qxa {

namespace {

constexpr double kRateUnit = 0.0001;

void FillFlag(uint8_t& flag, bool value) {
    if (flag == CSecRiskParams::kNotSet) flag = value ? 1 : 0;
}

}  // namespace

// A rate of 2000 gives 0.2 for both sides, and the exponents of 0.5 derive reserves of 1 -
// sqrt(0.8), about 0.1056, and sqrt(1.2) - 1, about 0.0954.
CSecRiskParams CSecRiskParams::FromRate(int32_t rate) {
    CSecRiskParams p;
    p.ResetFlags();
    p.SetRates(rate, rate, 0, 0, 0.5, 0.5);
    return p;
}

// longable and the percentages keep their values here; ResetFlags opens them too.
void CSecRiskParams::Clear() {
    SetAll(0.0);
    tradeable = marketable = shortable = derivatives = kNotSet;
}

void CSecRiskParams::ResetFlags() {
    Clear();
    longable = percent1 = percent2 = kNotSet;
}

void CSecRiskParams::SetAll(double value) { longRate = shortRate = reserveLongRate = reserveShortRate = value; }

void CSecRiskParams::SetRates(int32_t longValue, int32_t shortValue, int32_t reserveLong, int32_t reserveShort,
                              double exponent1, double exponent2) {
    longRate = longValue * kRateUnit;
    shortRate = shortValue * kRateUnit;
    // The derived reserves read the main rates just assigned, so those must be set first.
    reserveLongRate = reserveLong != 0 ? reserveLong * kRateUnit : 1.0 - std::pow(1.0 - longRate, exponent1);
    reserveShortRate = reserveShort != 0 ? reserveShort * kRateUnit : std::pow(1.0 + shortRate, exponent2) - 1.0;
}

bool CSecRiskParams::IsEmpty() const {
    return longRate == 0.0 && shortRate == 0.0 && reserveLongRate == 0.0 && reserveShortRate == 0.0 &&
           tradeable == kNotSet && marketable == kNotSet && shortable == kNotSet && longable == kNotSet &&
           percent1 == kNotSet && percent2 == kNotSet;
}

// A derivatives flag not set does not bar the sale, but a shortable flag not set does, since only
// 1 allows it.
bool CSecRiskParams::IsShortable(bool alsoOnDerivatives) const {
    if (derivatives == 1 && !alsoOnDerivatives) return false;
    return shortable == 1;
}

bool CSecRiskParams::IsLongable(bool alsoOnDerivatives) const {
    if (derivatives == 1 && !alsoOnDerivatives) return false;
    return longable == 1;
}

// Each field decides alone: a long rate already set keeps its value while its reserve of 0 is
// still taken from the source.
void CSecRiskParams::MergeMissing(const CSecRiskParams& source) {
    const auto rate = [](double& mine, double theirs) {
        if (mine == 0.0) mine = theirs;
    };
    const auto flag = [](uint8_t& mine, uint8_t theirs) {
        if (mine == kNotSet) mine = theirs;
    };
    rate(longRate, source.longRate);
    rate(shortRate, source.shortRate);
    rate(reserveLongRate, source.reserveLongRate);
    rate(reserveShortRate, source.reserveShortRate);
    flag(tradeable, source.tradeable);
    flag(marketable, source.marketable);
    flag(shortable, source.shortable);
    flag(derivatives, source.derivatives);
    flag(longable, source.longable);
    flag(percent1, source.percent1);
    flag(percent2, source.percent2);
}

void CSecRiskParams::FillDefaults(const CSecurityData* security, const CClient* client, const char* serverLetters) {
    const double fallback =
        security && client ? (security->m_baseCoefficient / 10000.0 * client->m_marginPercent) / 100.0 : 0.0;
    // Unlike in MergeMissing, the reserve goes with its main rate: it is replaced when that rate
    // is 0, and a reserve of 0 beside a set rate stays 0. A base coefficient of 2000 with a margin
    // percent of 50 gives 0.1.
    if (longRate == 0.0) longRate = reserveLongRate = fallback;
    if (shortRate == 0.0) shortRate = reserveShortRate = fallback;
    if (percent1 == kNotSet) percent1 = security ? security->m_basePercents[0] : 0;
    if (percent2 == kNotSet) percent2 = security ? security->m_basePercents[1] : 0;
    if (derivatives == kNotSet) derivatives = !security || security->IsDerivativesMarket() ? 1 : 0;
    // Without a security there are no rights to read, so the four trading flags stay as they are.
    if (!security) return;
    CRightsClient rights;
    if (client) {
        rights.tradingFlag = client->m_tradingFlag;
        rights.kind = client->m_kind;
        rights.unionId = client->m_unionId;
    }
    const uint32_t bits =
        security->GetTradingRights(client ? &rights : nullptr, nullptr, true, serverLetters ? serverLetters : "");
    FillFlag(tradeable, bits & kRightTradeable);
    FillFlag(marketable, bits & kRightMarketOrders);
    FillFlag(shortable, bits & kRightShortSales);
    FillFlag(longable, bits & kRightMarginBuys);
}

}  // namespace qxa
