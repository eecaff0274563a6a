// RQ_GETNEWS asks for the body of one news item or for the headers of older
// items. The reply carries nothing: what was asked for arrives later as events
// of the main data request.
#include "tradeclient/requests/NewsRequests.h"

#include "tradeclient/session/GatedRun.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

// Before the first snapshot the store the answers go to is not yet filled.
// The reply's body is empty: its length, 0, is the executor's answer.
constexpr RequestRule kNewsRule{kGateSession | kGateSnapshot, OnRequestError::EndSession, 0};

}  // namespace

uint32_t GetNews(CTSClient& session, const CNewsRequest& request) {
    return GatedRun(session, kNewsRule, uint32_t{0}, [&] { return GetNewsRequest(session, request); });
}

uint32_t GetNewsRequest(CTSClient& session, const CNewsRequest& request) {
    CWriteGuard guard(session.GetLock());
    CSocketStream& stream = session.Stream();
    stream.Reset(true);
    const bool written = stream.WritePacked32(static_cast<int32_t>(request.firstId)) &&
                         stream.WritePacked32(static_cast<int32_t>(request.lastId)) &&
                         stream.WriteByte(request.count) && stream.WriteByte(request.mode);
    if (!written) session.Fail("RQ_GETNEWS write failed", true);
    stream.ResetWrite();
    // A negative result is a request the executor did not send (no session).
    return IsAnswer(kNewsRule, session.ExecuteRequest(RQ_GETNEWS, "RQ_GETNEWS", kSessionTimeout)) ? 1 : 0;
}

}  // namespace qxa
