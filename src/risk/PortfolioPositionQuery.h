#pragma once
// A client's holding of one security as the portfolio calculation would start
// it: valued under the client's risk template (of its union's category, else
// its own; an empty template without one). The caller holds the cache's lock;
// the template store takes its own after it.
#include <cstdint>

#include "cache/stores/CacheStores.h"
#include "risk/PortfolioPosition.h"

namespace qxa {

class CRiskTemplateStore;

// False, `out` unchanged, when the security or the client is not known or the
// security's market is not one of 0, 1, 4, 7, 14, 15.
bool GetPortfolioPosition(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t clientId,
                          uint16_t secId, CPortfolioPosition& out);

}  // namespace qxa
