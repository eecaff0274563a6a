// RQ_SUBSCRIBE carries, per security and board, the complete new set of
// market-data kinds the client wants; only boards whose set changes are sent.
// The reply carries nothing: the data arrive later as events of the main data
// request.
#include "tradeclient/requests/SubscriptionRequests.h"

#include <set>
#include <vector>

#include "cache/ops/SubscriptionOps.h"
#include "tradeclient/requests/CandleSubscriptions.h"
#include "tradeclient/requests/DealLoading.h"
#include "tradeclient/requests/SecSpecRequest.h"
#include "tradeclient/session/GatedRun.h"
#include "tradeclient/session/RequestRoom.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

// The lists the changes are checked against are complete only with the first snapshot.
constexpr RequestRule kSubscribeRule{kGateSession | kGateSnapshot, OnRequestError::EndSession, 0};
// Two words and a byte: 2 + 2 + 1. It must match what WriteEntry writes, as the room checks rely
// on it.
constexpr uint32_t kEntrySize = 5;  // secid, board, mask

bool WriteEntry(CSocketStream& stream, uint16_t secid, uint16_t board, uint8_t mask) {
    return stream.WriteWord(secid) && stream.WriteWord(board) && stream.WriteByte(mask);
}

// Sends what the caller has written to the stream. An empty reply counts as success; a negative
// result throws, so code after this call runs only once the server has answered.
void ExecuteSubscribe(CTSClient& session) QXA_REQUIRES(session.GetLock()) {
    session.Stream().ResetWrite();
    if (!IsAnswer(kSubscribeRule, session.ExecuteRequest(RQ_SUBSCRIBE, "RQ_SUBSCRIBE", kSessionTimeout)))
        session.Fail("RQ_SUBSCRIBE failed", true);
}

}  // namespace

// Only records the wish in the cache; nothing is sent until Subscribe runs. The result is 1 even
// when no session is established, in which case the change is dropped.
int32_t UpdateSubscription(CTSClient& session, const CUniSec& change) {
    CWriteGuard guard(session.GetLock());
    if (!session.IsSessionEstablished()) return 1;
    session.GetCache().Write([&](CacheStores& s) { return RecordSubscriptionChange(s, change); });
    return 1;
}

// Gives 0 once the pending list has been worked off, and -1 when the gate is closed, the session
// is aborting or the exchange failed.
int32_t Subscribe(CTSClient& session, bool changesOnly) {
    return GatedRun(session, kSubscribeRule, int32_t{-1},
                    [&] { return SubscribeRequest(session, changesOnly) ? int32_t{0} : int32_t{-1}; });
}

// Works the pending list off in passes: plan, write as many entries as fit, send, then apply
// exactly those to the cache. The full form also sends pending candles and settles the deal mode
// beforehand, and loads deals and missing security details afterwards; with `changesOnly` just the
// passes run.
bool SubscribeRequest(CTSClient& session, bool changesOnly) {
    CWriteGuard guard(session.GetLock());
    // A failed request has ended the session: what is sent now would not count.
    if (session.Owner().abortEvent.IsSet()) return false;
    CTSCache& cache = session.GetCache();
    CSocketStream& stream = session.Stream();
    uint8_t dealMode = 0;
    if (!changesOnly) {
        if (!cache.Read([](const CacheStores& s) { return s.pendingCandles.Empty(); })) SendPendingCandles(session);
        // Taken before the passes change the cache's subscriptions, and used after them by
        // LoadDeals.
        dealMode = DealMode(session);
    }
    // A set, because one security may come up on several boards or in several passes and is to be
    // asked for once.
    std::set<uint16_t> withoutDetails;
    while (!cache.Read([](const CacheStores& s) { return s.pendingSubscriptions.Empty(); })) {
        const std::vector<SubscriptionStep> plan =
            cache.Read([](const CacheStores& s) { return PlanSubscriptions(s); });
        stream.Reset(true);
        // The entries at the end of the list go first; those that do not fit wait for the next pass.
        size_t taken = 0;
        for (const SubscriptionStep& step : plan) {
            if (step.Sends()) {
                // Stops at the first entry that does not fit instead of trying later ones, so
                // `taken` always counts an unbroken run from the plan's start. With 12 bytes of
                // room two entries go out, leaving 2, and the third waits. Steps that send nothing
                // need no room but are counted too.
                if (RequestRoom(stream, session.Owner().packetSize) < kEntrySize) break;
                if (!WriteEntry(stream, step.secid, step.board, step.after)) session.Fail("RQ_SUBSCRIBE failed", true);
            }
            ++taken;
        }
        // A pass that takes nothing would leave the pending list as it is and repeat forever.
        if (taken == 0) session.Fail("RQ_SUBSCRIBE failed", true);
        // Sent even when no board changes: the pass still takes its entries.
        ExecuteSubscribe(session);
        // Applied only after the server has answered: if the exchange throws, the entries of this
        // pass are still pending.
        const std::vector<uint16_t> ids =
            cache.Write([&](CacheStores& s) { return ApplySubscriptions(s, plan, taken); });
        withoutDetails.insert(ids.begin(), ids.end());
    }
    if (!changesOnly) LoadDeals(session, dealMode);
    if (!changesOnly && !withoutDetails.empty())
        GetSecSpec(session, std::vector<uint16_t>(withoutDetails.begin(), withoutDetails.end()));
    return true;
}

// Turns the inquired securities into quotation subscriptions on their primary board and sends them
// in the short form. The calls below take the session's lock again, so this relies on the same
// thread being able to re-enter it.
void SubscribeNewSecurities(CTSClient& session) {
    CWriteGuard guard(session.GetLock());
    CTSCache& cache = session.GetCache();
    const std::set<uint16_t> ids =
        cache.Read([](const CacheStores& s) { return s.securities.GetInquiredSecurities(); });
    if (ids.empty()) return;
    for (const uint16_t id : ids) {
        CUniSec change(0, "", id, CUniSec::kPrimaryBoard);
        change.AddQuotationsChange(1);
        UpdateSubscription(session, change);
    }
    Subscribe(session, true);
    // Cleared after the subscribing, still under the session's lock; `ids` is a copy, so the loop
    // above does not depend on the cache's set.
    cache.Write([](CacheStores& s) { return s.securities.ClearInquiredSecurities(); });
}

// Sends the current subscriptions once more without altering the cache. The result is 1 even when
// there are none to send, and 0 when the gate is closed or the exchange failed.
uint32_t ResendSubscriptions(CTSClient& session) {
    return GatedRun(session, kSubscribeRule, uint32_t{0}, [&] {
        CWriteGuard guard(session.GetLock());
        const std::vector<CurrentSubscription> all =
            session.GetCache().Read([](const CacheStores& s) { return CurrentSubscriptions(s); });
        CSocketStream& stream = session.Stream();
        size_t next = 0;
        while (next < all.size()) {
            stream.Reset(true);
            const size_t first = next;
            // Fills one packet: with room for 12 bytes, five subscriptions go out in requests of
            // 2, 2 and 1.
            while (next < all.size() && RequestRoom(stream, session.Owner().packetSize) >= kEntrySize) {
                if (!WriteEntry(stream, all[next].secid, all[next].board, all[next].mask))
                    session.Fail("RQ_SUBSCRIBE failed", true);
                ++next;
            }
            // Not even one entry fitted; without this the outer loop would send empty requests
            // without end.
            if (next == first) session.Fail("RQ_SUBSCRIBE failed", true);
            ExecuteSubscribe(session);
        }
        if (!all.empty()) session.LogLine() << "Subscriptions sent again: " << all.size();
        return uint32_t{1};
    });
}

// Runs without GatedRun, so the session and snapshot gate is not tested here and a failure reaches
// the caller as an exception.
void RpsRepoSubscribeRequest(CTSClient& session, uint8_t mode) {
    CWriteGuard guard(session.GetLock());
    CSocketStream& stream = session.Stream();
    stream.Reset(true);
    if (!stream.WriteByte(mode)) session.Fail("RQ_RPSREPO_SUBSCR send failed", true);
    stream.ResetWrite();
    if (!IsAnswer(kSubscribeRule, session.ExecuteRequest(RQ_RPSREPO_SUBSCR, "RQ_RPSREPO_SUBSCR", kSessionTimeout)))
        session.Fail("RQ_RPSREPO_SUBSCR send failed", true);
}

}  // namespace qxa
