/*
 * Turns the pending candle changes into server requests and into the boards' use counts. A plan is
 * made from a read of the cache, the entries that matter to the server are sent, and the whole
 * plan is then applied in one write. The counts move only after the sending has succeeded, so a
 * throw leaves both them and the pending list as they were.
 */
#include "tradeclient/requests/CandleSubscriptions.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "cache/ops/SubscriptionOps.h"
#include "cache/stores/TSCache.h"
#include "tradeclient/session/RequestExchange.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

// Its replies carry nothing.
constexpr RequestRule kCandleRule{kGateSession, OnRequestError::EndSession, 0};
// The most one entry can take, 18 bytes, with each of the two packed numbers at its longest of 5.
// It must be kept in step with the writer in SendPendingCandles.
constexpr uint32_t kCandleEntrySize = 1 + 2 + 2 + 1 + 2 + 5 + 5;
constexpr uint8_t kEntryVersion = 1;

// One pending entry: whether it goes to the server, and the board's use count before and after.
struct CandleStep {
    CPendingCandle entry;
    bool sends = false;
    int32_t before = 0;
    int32_t after = 0;
};

std::vector<CandleStep> PlanCandles(const CacheStores& s) {
    std::vector<CandleStep> plan;
    // An entry sees the counts the entries before it leave.
    std::map<std::tuple<uint16_t, uint16_t, uint8_t>, int32_t> counts;
    for (const CPendingCandle& e : s.pendingCandles.Entries()) {
        const CSecurity* security = s.securities.Get(e.secid);
        // An entry of an unknown security gets no step, yet the clearing in ApplyCandles drops it
        // as well.
        if (!security) continue;
        const auto key = std::make_tuple(e.secid, e.board, e.kind);
        auto it = counts.find(key);
        if (it == counts.end())
            it = counts.emplace(key, security->Symbols().GetSubscriptionCount(e.board, e.kind)).first;
        CandleStep step{e, false, it->second, std::max(it->second + e.change, 0)};
        // The server's state changes only when the kind starts or ends on the board, or starts afresh.
        step.sends = (step.before == 0) != (step.after == 0) || e.position == 0;
        if (step.sends && e.change > 0) step.after = step.before + e.change;
        it->second = step.after;
        plan.push_back(step);
    }
    return plan;
}

void ApplyCandles(CacheStores& s, const std::vector<CandleStep>& plan) {
    for (const CandleStep& step : plan) {
        const CPendingCandle& e = step.entry;
        CSecurity* security = s.securities.Get(e.secid);
        if (!security) continue;
        CSymbolMap& symbols = security->Symbols();
        if (!step.sends) {
            symbols.SetSubscriptionCount(e.board, e.kind, step.after);
            continue;
        }
        AddHistorySubscription(s, e.secid, e.board);
        // A change of 0, sent because its position is 0, adds the history subscription above but
        // leaves the count and the slot alone.
        if (e.change > 0) {
            // Clearing comes before the count and slot are written, so the new values are what
            // remains.
            if (step.before == 0) symbols.ClearSubscription(e.board, e.kind);
            symbols.SetSubscriptionCount(e.board, e.kind, step.after);
            symbols.SetSlotValue(e.board, e.kind, static_cast<uint16_t>(e.count));
        } else if (e.change < 0) {
            if (step.after == 0) symbols.ClearSubscription(e.board, e.kind);
            symbols.SetSubscriptionCount(e.board, e.kind, step.after);
        }
    }
    s.pendingCandles.Clear();
}

}  // namespace

void SendPendingCandles(CTSClient& session) QXA_REQUIRES(session.GetLock()) {
    CTSCache& cache = session.GetCache();
    const std::vector<CandleStep> plan = cache.Read([](const CacheStores& s) { return PlanCandles(s); });
    std::vector<CPendingCandle> sent;
    for (const CandleStep& step : plan)
        if (step.sends) sent.push_back(step.entry);
    SendInPackets(session, kCandleRule, RQ_HISTORY_EXT, "RQ_HISTORY_EXT", "RQ_HISTORY_EXT: send failed ", sent,
                  kCandleEntrySize, [](CSocketStream& s, const CPendingCandle& e) {
                      return s.WriteByte(kEntryVersion) && s.WriteWord(e.secid) && s.WriteWord(e.board) &&
                             s.WriteByte(e.kind) && s.WriteWord(static_cast<uint16_t>(e.count)) &&
                             s.WritePacked32(e.position) && s.WritePacked32(e.third);
                  });
    cache.Write([&](CacheStores& s) { ApplyCandles(s, plan); });
}

}  // namespace qxa
