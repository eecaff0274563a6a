#pragma once
// Time-limited snapshots of the clients' summaries: the map last built is
// handed out again while it is younger than kSnapshotMaxAgeMs, and rebuilt
// after. The maps live in the cache (CacheStores::snapshots), so the cache's
// Clear empties them. The clients are walked under the cache's read lock; the
// write lock is taken only to put the new map, never while the read lock is
// held: a caller must not hold the cache's lock (the write would be refused).
#include <cstdint>
#include <functional>
#include <map>

#include "cache/stores/SummarySnapshots.h"
#include "cache/stores/TSCache.h"

namespace qxa {

class CRiskTemplateStore;

inline constexpr uint32_t kSnapshotMaxAgeMs = 5000;

// The millisecond counter the snapshots are timed by; none: the library's
// tick (TickCount).
using SnapshotClock = std::function<uint32_t()>;

// The summary row of every client not of kind 4 (mct). Whether it holds any.
bool GetSummarySnapshot(CTSCache& cache, const CRiskTemplateStore& templates,
                        std::map<uint32_t, CPortfolioSummaryRow>& out, const SnapshotClock& clock = {});

// The margin summary of every mct client with a margin record; always true.
bool GetMctSnapshot(CTSCache& cache, const CRiskTemplateStore& templates, std::map<uint32_t, CMarginSummary>& out,
                    const SnapshotClock& clock = {});

}  // namespace qxa
