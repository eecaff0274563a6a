/*
 * Completes a security's risk record from its base values and its own rights; coefficients of 0
 * and flags not set mark what is still to fill.
 */
#include "cache/margin/SecRiskDefaults.h"

namespace qxa {

namespace {

// A flag already 0 stays 0, so a prohibition is not overruled by the security's right.
void Fill(uint8_t& flag, bool value) {
    if (flag == CSecRiskParams::kNotSet) flag = value ? 1 : 0;
}

}  // namespace

void CompleteCoefficients(const CSecurityData& security, const CPit* pit, CSecRiskParams& record) {
    const double base = security.m_baseCoefficient / 10000.0;
    // The reserve is replaced together with its main coefficient, even when it was set; a base of
    // 2000 gives 0.2 for both.
    if (record.longRate == 0.0) record.longRate = record.reserveLongRate = base;
    if (record.shortRate == 0.0) record.shortRate = record.reserveShortRate = base;
    if (record.percent1 == CSecRiskParams::kNotSet) record.percent1 = security.m_basePercents[0];
    if (record.percent2 == CSecRiskParams::kNotSet) record.percent2 = security.m_basePercents[1];
    Fill(record.derivatives, security.IsDerivativesMarket());
    const uint32_t rights = security.GetSecurityOnlyRights();
    const bool onBoard = !pit || security.FindPit(pit->m_BoardID) != nullptr;
    Fill(record.tradeable, (rights & kRightTradeable) && onBoard);
    Fill(record.marketable, rights & kRightMarketOrders);
    Fill(record.shortable, rights & kRightShortSales);
    Fill(record.longable, rights & kRightMarginBuys);
}

}  // namespace qxa
