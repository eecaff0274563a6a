/*
 * Reduces a client record to four risk facts, copying each except the kind, which becomes 0 or 1.
 */
#include "risk/RiskClient.h"

namespace qxa {

CRiskClient RiskClientOf(const CClient& client) {
    CRiskClient risk;
    risk.m_riskControl = client.m_tradingFlag;
    risk.m_shortSale = client.m_kind != 0 ? 1 : 0;
    risk.m_riskPercent = client.m_marginPercent;
    risk.m_unionId = client.m_unionId;
    return risk;
}

}  // namespace qxa
