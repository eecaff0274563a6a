/*
 * Serves summary rows from a timed copy in the cache and rebuilds them once that copy is too old.
 * Both getters pass TakeSnapshot their own build step and the member to fill; it checks, builds
 * and stores in three separate turns of the cache's lock.
 */
#include "risk/Snapshots.h"

#include <utility>

#include "common/DateTime.h"
#include "risk/ClientSummaries.h"
#include "risk/MarginAmounts.h"

namespace qxa {

namespace {

uint32_t Now(const SnapshotClock& clock) { return clock ? clock() : TickCount(); }

// The cached map of `Member` when fresh; else a map built by `build` under
// the read lock, put in the cache with the tick under the write lock.
template <class Row, class Build>
void TakeSnapshot(CTSCache& cache, CTimedSnapshot<Row> CSummarySnapshots::*member, uint32_t now, Build build,
                  std::map<uint32_t, Row>& out) {
    const bool fresh = cache.Read([&](const CacheStores& s) {
        const CTimedSnapshot<Row>& snapshot = s.snapshots.*member;
        if (!snapshot.IsFresh(now, kSnapshotMaxAgeMs)) return false;
        out = snapshot.rows;
        return true;
    });
    if (fresh) return;
    std::map<uint32_t, Row> built = cache.Read([&](const CacheStores& s) {
        std::map<uint32_t, Row> rows;
        build(s, rows);
        return rows;
    });
    // The write lock is held only for the copy, not the build. Two callers that both found the
    // rows old each build, and the later write stands.
    cache.Write([&](CacheStores& s) {
        CTimedSnapshot<Row>& snapshot = s.snapshots.*member;
        snapshot.rows = built;
        // The tick was taken before the build, so the build time counts towards the age.
        snapshot.builtAt = now;
    });
    out = std::move(built);
}

}  // namespace

bool GetSummarySnapshot(CTSCache& cache, const CRiskTemplateStore& templates,
                        std::map<uint32_t, CPortfolioSummaryRow>& out, const SnapshotClock& clock) {
    const auto build = [&templates](const CacheStores& s, std::map<uint32_t, CPortfolioSummaryRow>& rows) {
        for (const CClient& client : s.clients.All()) {
            if (client.m_kind != kClientKindMct) BuildClientSummaryRecord(s, templates, rows, client.m_id);
        }
    };
    TakeSnapshot(cache, &CSummarySnapshots::summaries, Now(clock), build, out);
    // False when there is no row, for cached and new rows alike.
    return !out.empty();
}

bool GetMctSnapshot(CTSCache& cache, const CRiskTemplateStore& templates, std::map<uint32_t, CMarginSummary>& out,
                    const SnapshotClock& clock) {
    const auto build = [&templates](const CacheStores& s, std::map<uint32_t, CMarginSummary>& rows) {
        BuildMctSnapshot(s, templates, rows);
    };
    TakeSnapshot(cache, &CSummarySnapshots::mct, Now(clock), build, out);
    // True even with no rows, unlike GetSummarySnapshot.
    return true;
}

}  // namespace qxa
