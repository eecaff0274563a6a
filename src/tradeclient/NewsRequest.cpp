// RQ_GETNEWS asks for the body of one news item or for the headers of older
// items. The reply carries nothing: what was asked for arrives later as events
// of the main data request.
#include <cstdint>

#include "tradeclient/TSClient.h"

namespace qxa {

uint32_t CTSClient::GetNews(const CNewsRequest& request) {
    // Before the first snapshot the store the answers go to is not yet filled.
    if (!IsSessionEstablished() || !IsSnapshotAccepted()) return 0;
    try {
        return GetNewsRequest(request);
    } catch (...) {
        // The request has logged its failure; the session ends here.
    }
    OnRequestFailure();
    return 0;
}

uint32_t CTSClient::GetNewsRequest(const CNewsRequest& request) {
    CWriteGuard guard(m_lock);
    m_stream.Reset(true);
    const bool written = m_stream.WritePacked32(static_cast<int32_t>(request.firstId)) &&
                         m_stream.WritePacked32(static_cast<int32_t>(request.lastId)) &&
                         m_stream.WriteByte(request.count) && m_stream.WriteByte(request.mode);
    if (!written) Fail("RQ_GETNEWS write failed", true);
    m_stream.ResetWrite();
    // The reply's body is empty: its length, 0, is the executor's result. A
    // negative result is a request the executor did not send (no session).
    return ExecuteRequest(RQ_GETNEWS, "RQ_GETNEWS", kSessionTimeout) >= 0 ? 1 : 0;
}

}  // namespace qxa
