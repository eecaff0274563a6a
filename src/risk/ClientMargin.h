#pragma once
// The margin figures of one multi-currency client for the portfolio
// calculations. The caller holds the cache's lock (CTSCache::Read).
#include <cstdint>
#include <optional>

#include "cache/margin/MarginRecord.h"
#include "cache/stores/CacheStores.h"

namespace qxa {

class CRiskTemplateStore;

// The client's margin record valued under its risk template, with its totals
// and RegT requirement; none when the client has no margin record.
std::optional<CMarginRecord> GetClientMargin(const CacheStores& stores, const CRiskTemplateStore& templates,
                                             uint32_t clientId);

// Adds to `sum` the opening and trading variation of each of the client's
// market-14 positions whose security's class letter is allowed, each freshly
// valued; the sum is not reset. Whether the client has a margin record.
bool GetClientMarginSum(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t clientId, double& sum);

}  // namespace qxa
