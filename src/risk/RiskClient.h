#pragma once
// What the risk resolution reads of a client: whether the template governs its
// trading flags, whether it may sell short, the percentage that scales the
// built-in rates and its union.
#include <cstdint>

#include "model/ClientRecord.h"

namespace qxa {

struct CRiskClient {
    uint8_t m_riskControl = 0;  // 0: the template does not govern the client's flags
    uint8_t m_shortSale = 0;    // 0: the client may not sell short
    uint16_t m_riskPercent = 0;
    uint32_t m_unionId = 0;  // 0: none
};

// The client record's facts: the template governs a client with trading
// rights; only a client of a kind other than spot sells short (as the cache's
// rights do); the margin percent scales the built-in rates.
CRiskClient RiskClientOf(const CClient& client);

}  // namespace qxa
