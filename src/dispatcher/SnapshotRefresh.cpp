/*
 * Wraps one data refresh with progress logging while the snapshot is loading; once it is accepted,
 * a call is just the refresh.
 */
#include "dispatcher/SnapshotRefresh.h"

#include "cache/stores/TSCache.h"

namespace qxa {

namespace {

std::string CountsText(const SnapshotCounts& c) {
    return "Cl: " + std::to_string(c.clients) + ", As: " + std::to_string(c.assets);
}

}  // namespace

SnapshotCounts GetSnapshotCounts(const CTSCache& cache) {
    return cache.Read([](const CacheStores& s) {
        SnapshotCounts c;
        c.clients = static_cast<uint32_t>(s.clients.GetClientCount());
        c.assets = static_cast<uint32_t>(s.assets.Count());
        return c;
    });
}

int32_t RefreshWithProgress(const SnapshotRefreshSteps& steps, uint32_t& lastProgressTick) {
    // Taken before the refresh, so the call during which acceptance turns true still reports the
    // load and runs the inquiry; while it stays true, later calls skip both.
    const bool loading = !steps.accepted();
    const SnapshotCounts before = loading ? steps.counts() : SnapshotCounts{};
    const int32_t level = steps.refresh();
    if (!loading) return level;
    const SnapshotCounts after = steps.counts();
    const uint32_t now = steps.tick();
    // Unsigned difference: a tick count that wrapped round still measures right.
    if (now - lastProgressTick > kSnapshotProgressPeriodMs) {
        // Moves on even when the counts stand still, so a change seen soon after waits for the
        // next period.
        lastProgressTick = now;
        if (after != before) steps.log("Snapshot progress: " + CountsText(after));
    }
    if (steps.accepted()) {
        steps.log("Snapshot loaded: " + CountsText(after));
        steps.inquire();
    }
    return level;
}

}  // namespace qxa
