/*
 * Passes subscription changes on as CUniSec records through UpdateSubscription, for one security
 * or for lists of them, and can resend the whole set. A single change is followed by a subscribe
 * request once the snapshot is accepted; the list form does not call SubscribeRequest itself. A
 * full resend goes on to ask for candle histories, worked out from the subscriptions the cache
 * holds at that moment.
 */
#include "tradeclient/LegacySubscriptions.h"

#include "cache/SubscriptionOps.h"
#include "cache/TSCache.h"
#include "tradeclient/RequestExchange.h"
#include "tradeclient/SubscriptionRequests.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

// Its replies carry nothing.
constexpr RequestRule kHistoryRule{kGateSession | kGateSnapshot, OnRequestError::EndSession, 0};
constexpr uint32_t kHistoryEntrySize = 1 + 2 + 1 + 2 + 5;

struct HistoryEntry {
    uint16_t secid = 0;
    uint8_t kind = 0;
};

// The candle kinds in use on the primary board of each security whose trades are subscribed.
std::vector<HistoryEntry> HistoriesInUse(const CacheStores& s) {
    std::vector<HistoryEntry> out;
    const std::vector<CCandleKind> kinds = s.lists.CandleKinds();
    for (const CurrentSubscription& c : CurrentSubscriptions(s)) {
        if ((c.mask & kMaskAllTrades) == 0) continue;
        const CSecurity* security = s.securities.Get(c.secid);
        // Symbol counts are looked up by board, and histories are asked for on the primary board
        // alone, so a trades subscription on another board adds no entry.
        if (!security || security->GetPrimaryBoardId() != c.board) continue;
        for (const CCandleKind& k : kinds)
            if (security->Symbols().GetSubscriptionCount(c.board, k.id) > 0) out.push_back({c.secid, k.id});
    }
    return out;
}

// The caller holds the session lock, since the packets are written into the session's stream.
void SendHistories(CTSClient& session, const std::vector<HistoryEntry>& entries) QXA_REQUIRES(session.GetLock()) {
    const uint16_t count = session.Owner().historyCount;
    SendInPackets(
        session, kHistoryRule, RQ_HISTORY, "RQ_HISTORY", "RQ_HISTORY send failed", entries, kHistoryEntrySize,
        [&](CSocketStream& s, const HistoryEntry& e) {
            return s.WriteWord(e.secid) && s.WriteByte(e.kind) && s.WriteWord(count) && s.WritePacked32(-1);
        },
        "RQ_HISTORY incorrect server response");
}

}  // namespace

// Returns 1 on every path, so the result does not tell whether anything was subscribed.
int32_t SubscribeOne(CTSClient& session, const CSubscribeItem& item) {
    CWriteGuard guard(session.GetLock());
    if (!session.IsSessionEstablished()) return 1;
    const bool held =
        session.GetCache().Read([&](const CacheStores& s) { return s.securities.HasSecurity(item.secid); });
    if (!held) return 1;
    CUniSec change(0, "", item.secid, item.board);
    change.quotations = item.quotations;
    change.quotes = item.quotes;
    change.allTrades = item.allTrades;
    UpdateSubscription(session, change);
    // Before the snapshot is accepted the change is handed to UpdateSubscription and no request is
    // made here.
    if (session.IsSnapshotAccepted()) SubscribeRequest(session, true);
    return 1;
}

void ResubscribeAll(CTSClient& session) {
    // With nothing resent there is no trades subscription that could need a history.
    if (ResendSubscriptions(session) == 0) return;
    GatedRun(session, kHistoryRule, 0, [&] {
        CWriteGuard guard(session.GetLock());
        SendHistories(session, session.GetCache().Read([](const CacheStores& s) { return HistoriesInUse(s); }));
        return 1;
    });
}

// Removals run first, so a security in both lists gets -1 and then +1. Both lists are empty
// afterwards; an entry whose security the cache does not hold is skipped and dropped with them.
void ChangeSubscriptions(CTSClient& session, std::vector<CSecBoard>& removals, std::vector<CSecBoard>& additions) {
    const auto pass = [&](std::vector<CSecBoard>& list, int32_t change) {
        for (const CSecBoard& entry : list) {
            const std::optional<CSecurityData> security = session.GetCache().Read(
                [&](const CacheStores& s) { return s.securities.GetSecurityData(entry.secid); });
            if (!security) continue;
            CUniSec record = change < 0
                                 ? CUniSec(0, "", entry.secid, entry.board)
                                 : CUniSec(security->m_byMarket, security->m_code.data(), entry.secid, entry.board);
            record.quotations = change;
            UpdateSubscription(session, record);
        }
        list.clear();
    };
    pass(removals, -1);
    pass(additions, 1);
}

}  // namespace qxa
