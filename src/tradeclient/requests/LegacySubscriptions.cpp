/*
 * Changes and repeats subscriptions, keeping the cache's counts in step with what was sent. A
 * single item is planned from the cached counts, sent if the board's mask changes, and counted
 * only after the exchange. The full repeat reads the current subscriptions, prepares their boards,
 * and then sends them in packets, followed by the candle histories. The change by lists sends
 * nothing itself and turns each entry into an update of the pending list.
 */
#include "tradeclient/requests/LegacySubscriptions.h"

#include "cache/ops/SubscriptionOps.h"
#include "cache/stores/TSCache.h"
#include "tradeclient/requests/SubscriptionRequests.h"
#include "tradeclient/session/RequestExchange.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

// Their replies carry nothing.
constexpr RequestRule kLegacyRule{kGateSession | kGateSnapshot, OnRequestError::EndSession, 0};
// The security id, the board and the mask byte: 5 bytes for each entry.
constexpr uint32_t kSubscribeEntrySize = 2 + 2 + 1;
constexpr uint32_t kHistoryEntrySize = 1 + 2 + 1 + 2 + 5;

// No board is kept, as the kinds are those in use on the security's primary board.
struct HistoryEntry {
    uint16_t secid = 0;
    uint8_t kind = 0;
};

// A count of zero or below gives no bit, so only the step between none and some changes the mask.
uint8_t MaskOf(int32_t quotations, int32_t quotes, int32_t allTrades) {
    return static_cast<uint8_t>((quotations > 0 ? kMaskQuotations : 0) | (quotes > 0 ? kMaskQuotes : 0) |
                                (allTrades > 0 ? kMaskAllTrades : 0));
}

// What one item changes on its board: the masks before and after it.
struct ItemStep {
    bool held = false;
    uint16_t board = kBoardNone;
    uint8_t before = 0;
    uint8_t after = 0;
};

// Works out the change without making it. With one quotations subscriber, an item of -1 clears the
// bit and must be sent; with two, the mask stays the same and only the count will change.
ItemStep PlanItem(const CacheStores& s, const CSubscribeItem& item) {
    ItemStep step;
    const CSecurity* security = s.securities.Get(item.secid);
    if (!security) return step;
    step.held = true;
    // Values from kPrimaryBoard up do not name a board directly, so the security resolves them;
    // the counts and the entry sent then use the resolved board.
    step.board = item.board >= CUniSec::kPrimaryBoard ? security->ResolveBoard(item.board) : item.board;
    const int32_t quotations = security->GetQuotationsCount(step.board);
    const int32_t quotes = security->GetQuotesCount(step.board);
    const int32_t allTrades = security->GetAllTradesCount(step.board);
    step.before = MaskOf(quotations, quotes, allTrades);
    step.after = MaskOf(quotations + item.quotations, quotes + item.quotes, allTrades + item.allTrades);
    return step;
}

// The boards of the current subscriptions are made ready for what they will
// receive again; the candle kinds in use on the primary board of each
// security whose trades are subscribed are noted for their histories.
std::vector<HistoryEntry> PrepareResubscription(CacheStores& s, const std::vector<CurrentSubscription>& all) {
    std::vector<HistoryEntry> out;
    const std::vector<CCandleKind> kinds = s.lists.CandleKinds();
    for (const CurrentSubscription& c : all) {
        CSecurity* security = s.securities.Get(c.secid);
        if (!security) continue;
        CSymbolMap& symbols = security->Symbols();
        // A board without data yet gets it here together with the candle kinds; one that has data
        // only has its trade mark set to 0.
        if (!symbols.Contains(c.board))
            security->BoardData(c.board, kinds);
        else
            symbols.SetTradeMark(0, c.board);
        if (c.mask & kMaskQuotes) symbols.ClearQuotes(c.board, nullptr);
        if ((c.mask & kMaskAllTrades) == 0) continue;
        // The candle kinds are looked up on the primary board even when the subscription is on
        // another one.
        const uint16_t primary = security->GetPrimaryBoardId();
        for (const CCandleKind& k : kinds)
            if (symbols.GetSubscriptionCount(primary, k.id) > 0) out.push_back({c.secid, k.id});
    }
    return out;
}

}  // namespace

int32_t SubscribeOne(CTSClient& session, const CSubscribeItem& item) {
    CWriteGuard guard(session.GetLock());
    if (!session.IsSessionEstablished()) return 1;
    CTSCache& cache = session.GetCache();
    const ItemStep step = cache.Read([&](const CacheStores& s) { return PlanItem(s, item); });
    // An item that cannot be applied also gives 1, so the result does not tell whether anything
    // was sent.
    if (!step.held || step.board == kBoardNone) return 1;
    if (!session.IsSnapshotAccepted()) {
        // Counted now and never sent, the subscription would bring nothing:
        // it waits in the pending list for the first pass after the snapshot.
        CUniSec change(0, "", item.secid, item.board);
        // The pending change carries the board as the caller gave it, not the resolved one.
        change.quotations = item.quotations;
        change.quotes = item.quotes;
        change.allTrades = item.allTrades;
        UpdateSubscription(session, change);
        return 1;
    }
    // Equal masks mean the server already sends what is needed, and the exchange is left out.
    if (step.before != step.after)
        RunExchange(session, kLegacyRule, RQ_SUBSCRIBE, "RQ_SUBSCRIBE", "RQ_SUBSCRIBE: send failed ",
                    [&](CSocketStream& s) {
                        return s.WriteWord(item.secid) && s.WriteWord(step.board) && s.WriteByte(step.after);
                    });
    // Reached only when the exchange did not throw, so a failed request leaves the counts
    // untouched. The session's lock has been held since the plan was made.
    cache.Write([&](CacheStores& s) {
        // Looked up again, because the pointer from the plan was not carried out of that cache
        // read.
        CSecurity* security = s.securities.Get(item.secid);
        if (!security) return;
        ResetChangedBoard(*security, step.board, step.before, step.after, s.lists.CandleKinds());
        security->AddSubscriptions(item.quotations, item.quotes, item.allTrades, step.board);
    });
    return 1;
}

void ResubscribeAll(CTSClient& session) {
    GatedRun(session, kLegacyRule, 0, [&] {
        CWriteGuard guard(session.GetLock());
        CTSCache& cache = session.GetCache();
        const std::vector<CurrentSubscription> all =
            cache.Read([](const CacheStores& s) { return CurrentSubscriptions(s); });
        if (all.empty()) return 0;
        // Done before the first packet goes out, so that clearing the quotes cannot remove what
        // the new subscription brings.
        const std::vector<HistoryEntry> histories =
            cache.Write([&](CacheStores& s) { return PrepareResubscription(s, all); });
        SendInPackets(
            session, kLegacyRule, RQ_SUBSCRIBE, "RQ_SUBSCRIBE", "RQ_SUBSCRIBE send failed", all, kSubscribeEntrySize,
            [](CSocketStream& s, const CurrentSubscription& c) {
                return s.WriteWord(c.secid) && s.WriteWord(c.board) && s.WriteByte(c.mask);
            },
            "RQ_SUBSCRIBE incorrect server response");
        // One candle count, taken from the session's owner, serves all the history entries.
        const uint16_t count = session.Owner().historyCount;
        SendInPackets(
            session, kLegacyRule, RQ_HISTORY, "RQ_HISTORY", "RQ_HISTORY send failed", histories, kHistoryEntrySize,
            [&](CSocketStream& s, const HistoryEntry& e) {
                return s.WriteWord(e.secid) && s.WriteByte(e.kind) && s.WriteWord(count) && s.WritePacked32(-1);
            },
            "RQ_HISTORY incorrect server response");
        return 1;
    });
}

void ChangeSubscriptions(CTSClient& session, std::vector<CSecBoard>& removals, std::vector<CSecBoard>& additions) {
    const auto pass = [&](std::vector<CSecBoard>& list, int32_t change) {
        for (const CSecBoard& entry : list) {
            // The data is copied out, so the update below runs after the cache read has ended.
            const std::optional<CSecurityData> security = session.GetCache().Read(
                [&](const CacheStores& s) { return s.securities.GetSecurityData(entry.secid); });
            if (!security) continue;
            // A removal is identified by security id and board alone; an addition also carries the
            // market and the code.
            CUniSec record = change < 0
                                 ? CUniSec(0, "", entry.secid, entry.board)
                                 : CUniSec(security->m_byMarket, security->m_code.data(), entry.secid, entry.board);
            record.quotations = change;
            UpdateSubscription(session, record);
        }
        list.clear();
    };
    // Removals go first: a security in both lists gets -1 and then +1.
    pass(removals, -1);
    pass(additions, 1);
}

}  // namespace qxa
