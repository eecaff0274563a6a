/*
 * Copies the cached tick table into a subscription list and sends it through SubscribeTicks,
 * either with a filter the caller gives or with the one stored after the last send that succeeded.
 */
#include "tradeclient/TickTableRequests.h"

#include <vector>

#include "cache/TSCache.h"
#include "tradeclient/TSClient.h"
#include "tradeclient/TickRequests.h"

namespace qxa {

namespace {

std::vector<TicksSubscriptionEntry> TableEntries(CTSClient& session) {
    const std::vector<CTickTableEntry> table =
        session.GetCache().Read([](const CacheStores& s) { return s.ticks.Entries(); });
    std::vector<TicksSubscriptionEntry> list;
    list.reserve(table.size());
    for (const CTickTableEntry& e : table) list.push_back({e.secid, e.board, static_cast<int64_t>(e.tradeNo)});
    return list;
}

}  // namespace

uint32_t SendTickTable(CTSClient& session, uint8_t filter) {
    const uint32_t sent = SubscribeTicks(session, filter, TableEntries(session));
    // Stored after the send and only when it gave 1, so a failed send leaves the earlier filter
    // for ResendTickTable.
    if (sent == 1) session.GetCache().Write([&](CacheStores& s) { s.ticks.SetFilter(filter); });
    return sent;
}

uint32_t ResendTickTable(CTSClient& session) {
    // One Read takes both values, so they belong to the same state of the table.
    const auto [empty, filter] =
        session.GetCache().Read([](const CacheStores& s) { return std::make_pair(s.ticks.Empty(), s.ticks.Filter()); });
    if (empty) return 1;
    const uint32_t sent = SubscribeTicks(session, filter, TableEntries(session));
    if (sent == 1) {
        CWriteGuard guard(session.GetLock());
        session.LogLine() << "Tick subscriptions sent again";
    }
    return sent;
}

}  // namespace qxa
