// The initial load of a session: the server's clock, the reference lists of
// the start-up data, then the clock again. Its success opens the gate of the
// main data request.
#include <stdexcept>

#include "tradeclient/StreamTraceDump.h"
#include "tradeclient/TSClient.h"

namespace qxa {

int32_t CTSClient::StartupRequest() {
    try {
        m_stream.Reset(true);
        m_stream.ResetWrite();
        return ExecuteRequest(RQ_STARTUP, "RQ_STARTUP", kSessionTimeout);
    } catch (...) {
        LogLine() << "StartupRequest failed";
        DumpStreamTrace(m_lock, m_stream, m_log);
        throw std::runtime_error("StartupRequest failed");
    }
}

int32_t CTSClient::LoadStaticDataLocked() {
    // A failed first time request stops the load like any failed exchange;
    // only the time it measures is of no use to the lists.
    if (!MeasureServerTime()) return 0;
    // The lists come from RQ_STARTUP replies only: whatever the time reply
    // carried past its fields is not theirs.
    m_stream.SetCursor(m_stream.GetDataEnd());
    if (MarketsRequest() == 0 || BoardTypesRequest() == 0 || BoardsRequest(true) == 0 || SecTypeRequest() == 0 ||
        CandleKindRequest() == 0 || SymbolColumnsRequest() == 0)
        return 0;
    if (!MeasureServerTime()) return 0;
    SetStaticDataLoaded();
    return IsReferenceDataLoaded() ? 1 : 0;
}

int32_t CTSClient::LoadStaticData() {
    try {
        CWriteGuard guard(m_lock);
        return LoadStaticDataLocked();
    } catch (...) {
    }
    // Outside the lock: the reset logs out, which takes it again.
    OnRequestFailure();
    return 0;
}

}  // namespace qxa
