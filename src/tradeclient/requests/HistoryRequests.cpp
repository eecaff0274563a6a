// RQ_HISTORY_EXT asks for the candles of one kind; the candles arrive later
// as history events of the main data request. The reply carries nothing.
#include "tradeclient/requests/HistoryRequests.h"

#include "cache/ops/SubscriptionOps.h"
#include "tradeclient/session/GatedRun.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

constexpr RequestRule kHistoryRule{kGateSession | kGateSnapshot, OnRequestError::EndSession, 0};
constexpr uint8_t kEntryVersion = 1;

}  // namespace

uint32_t GetHistoryData(CTSClient& session, const CHistoryRequest& request) {
    return GatedRun(session, kHistoryRule, uint32_t{0}, [&] { return HistoryExtRequest(session, request); });
}

uint32_t HistoryExtRequest(CTSClient& session, const CHistoryRequest& request) {
    CWriteGuard guard(session.GetLock());
    if (!session.IsSnapshotAccepted()) return 0;
    CTSCache& cache = session.GetCache();
    // The candles need a security to go to.
    if (!cache.Read([&](const CacheStores& s) { return s.securities.HasSecurity(request.secid); })) return 0;
    CSocketStream& stream = session.Stream();
    stream.Reset(true);
    const bool written = stream.WriteByte(kEntryVersion) && stream.WriteWord(request.secid) &&
                         stream.WriteWord(request.board) && stream.WriteByte(request.kind) &&
                         stream.WriteWord(request.count) && stream.WritePacked32(request.position) &&
                         stream.WritePacked32(request.last);
    if (!written) session.Fail("RQ_HISTORY_EXT: send failed ", true);
    stream.ResetWrite();
    if (!IsAnswer(kHistoryRule, session.ExecuteRequest(RQ_HISTORY_EXT, "RQ_HISTORY_EXT", kSessionTimeout)))
        session.Fail("RQ_HISTORY_EXT: send failed ", true);
    // Only a request that went out counts as a use of the kind.
    cache.Write([&](CacheStores& s) {
        NoteHistoryRequest(s, request.secid, request.board, request.kind, request.position, request.count);
    });
    return 1;
}

}  // namespace qxa
