#include "tradeclient/requests/TickTableRequests.h"

#include <tuple>
#include <vector>

#include "cache/stores/TSCache.h"
#include "tradeclient/requests/TickRequests.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

std::vector<TicksSubscriptionEntry> AsList(const std::vector<CTickTableEntry>& table) {
    std::vector<TicksSubscriptionEntry> list;
    list.reserve(table.size());
    for (const CTickTableEntry& e : table) list.push_back({e.secid, e.board, static_cast<int64_t>(e.tradeNo)});
    return list;
}

std::vector<TicksSubscriptionEntry> TableEntries(CTSClient& session) {
    return AsList(session.GetCache().Read([](const CacheStores& s) { return s.ticks.Entries(); }));
}

}  // namespace

uint32_t SendTickTable(CTSClient& session, uint8_t filter) {
    const uint32_t sent = SubscribeTicks(session, filter, TableEntries(session));
    if (sent == 1) session.GetCache().Write([&](CacheStores& s) { s.ticks.SetFilter(filter); });
    return sent;
}

uint32_t SubscribeCommandTicks(CTSClient& session, uint8_t filter, const std::vector<TicksSubscriptionEntry>& list) {
    const uint32_t sent = SubscribeTicks(session, filter, list);
    if (sent != 1) return sent;
    std::vector<CTickTableEntry> requested;
    requested.reserve(list.size());
    for (const TicksSubscriptionEntry& e : list)
        requested.push_back({e.secid, e.board, static_cast<uint64_t>(e.tradeNo < 0 ? 0 : e.tradeNo)});
    session.GetCache().Write([&](CacheStores& s) { s.ticks.NoteRequested(filter, requested); });
    return sent;
}

uint32_t ResendTickTable(CTSClient& session) {
    const auto [table, filter, requested, requestedFilter] = session.GetCache().Read([](const CacheStores& s) {
        return std::make_tuple(s.ticks.Entries(), s.ticks.Filter(), s.ticks.Requested(), s.ticks.RequestedFilter());
    });
    if (!table.empty()) {
        if (SubscribeTicks(session, filter, AsList(table)) != 1) return 0;
        CWriteGuard guard(session.GetLock());
        session.LogLine() << "Tick subscriptions sent again";
    }
    if (!requested.empty()) {
        if (SubscribeTicks(session, requestedFilter, AsList(requested)) != 1) return 0;
        CWriteGuard guard(session.GetLock());
        session.LogLine() << "subscribe_ticks pairs sent again: " << requested.size();
    }
    return 1;
}

}  // namespace qxa
