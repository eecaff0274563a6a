#pragma once
// A client's portfolio summary from the cache's positions: one entry per
// security position (valued under the client's risk template) and per money
// position, and the client's summary row made from them. The caller holds
// the cache's lock (CTSCache::Read); the template store's lock is taken
// inside it, after the cache's.
#include <cstdint>
#include <map>

#include "cache/stores/CacheStores.h"
#include "cache/stores/SummarySnapshots.h"
#include "risk/PortfolioSummary.h"

namespace qxa {

class CRiskTemplateStore;

using SummaryEntries = std::map<CMarketIdKey, CPortfolioSummaryEntry>;

// Money entries are filed under this id with their currency index.
inline constexpr uint16_t kSummaryMoneyEntryId = 65534;

// Files the client's positions into `entries`: each non-empty security
// position whose security the cache holds and that takes part in permissions
// under {asset currency, security id}, each money position under {currency
// index, kSummaryMoneyEntryId}. A security the cache does not hold is skipped.
// False, nothing filed, for a client not held or without positions.
bool BuildClientSummaries(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t clientId,
                          SummaryEntries& entries);

// The client's summary in its money currency, updated (Update); false, the
// summary as it was, for a client not held.
bool BuildClientSummary(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t clientId,
                        CPortfolioSummary& summary);

// The client's summary row, stored in `out` under its id. False, nothing
// stored, for a client not held; a held client without positions has a row of
// zero figures.
bool BuildClientSummaryRecord(const CacheStores& stores, const CRiskTemplateStore& templates,
                              std::map<uint32_t, CPortfolioSummaryRow>& out, uint32_t clientId);

}  // namespace qxa
