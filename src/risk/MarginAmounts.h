#pragma once
// Amounts and summaries of the multi-currency clients' margin records, each
// from the record valued and completed as GetClientMargin gives it. The
// caller holds the cache's lock (CTSCache::Read).
#include <cstdint>
#include <map>
#include <optional>

#include "cache/margin/MarginRecord.h"
#include "cache/stores/CacheStores.h"
#include "cache/stores/SummarySnapshots.h"

namespace qxa {

class CRiskTemplateStore;

// The money of the record: opening money - money commission + the variation
// margin, the variation truncated toward zero.
int64_t MarginMoney(const CMarginRecord& record);

// With `bySecurity`, the client's position in the security less its sell
// orders (`out` unchanged when the record holds no such position); without,
// MarginMoney. Whether the client has a margin record.
bool GetClientMarginAmount(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t clientId,
                           uint16_t secId, int64_t& out, bool bySecurity);

// The margin summary of a valued, completed record.
CMarginSummary CalcMarginSummary(uint32_t clientId, const CMarginRecord& record);

// The margin summary of every client of kind 4 (mct) that has a margin
// record, by client id, into `out` (emptied first).
void BuildMctSnapshot(const CacheStores& stores, const CRiskTemplateStore& templates,
                      std::map<uint32_t, CMarginSummary>& out);

}  // namespace qxa
