// The initial load of a session: the server's clock, the reference lists of
// the start-up data, then the clock again. Its success opens the gate of the
// main data request.
#include "tradeclient/poll/StaticDataLoad.h"

#include <stdexcept>

#include "tradeclient/poll/StartupLists.h"
#include "tradeclient/session/GatedRun.h"
#include "tradeclient/session/ServerTime.h"

namespace qxa {

namespace {

// The load has its own gate: the time request's.
constexpr RequestRule kLoadRule{kGateNone, OnRequestError::EndSession};
// A portion's failure goes on to the load.
constexpr RequestRule kStartupRule{kGateSession, OnRequestError::PassOn};

int32_t LoadStaticDataLocked(CTSClient& session) QXA_REQUIRES(session.GetLock()) {
    // A failed first time request stops the load like any failed exchange;
    // only the time it measures is of no use to the lists.
    if (!MeasureServerTime(session)) return 0;
    // The lists come from RQ_STARTUP replies only: whatever the time reply
    // carried past its fields is not theirs.
    CSocketStream& stream = session.Stream();
    stream.SetCursor(stream.GetDataEnd());
    StartupBudget budget;
    if (MarketsRequest(session, budget) == 0 || BoardTypesRequest(session, budget) == 0 ||
        BoardsRequest(session, budget) == 0 || SecTypeRequest(session, budget) == 0 ||
        CandleKindRequest(session, budget) == 0 || SymbolColumnsRequest(session, budget) == 0)
        return 0;
    // With every list in, a clock that cannot be read again keeps the first
    // measurement and ends nothing; the failure is in the log.
    try {
        MeasureServerTime(session);
    } catch (...) {
    }
    session.SetStaticDataLoaded();
    return session.IsReferenceDataLoaded() ? 1 : 0;
}

}  // namespace

int32_t StartupRequest(CTSClient& session) {
    try {
        CSocketStream& stream = session.Stream();
        stream.Reset(true);
        stream.ResetWrite();
        return session.ExecuteRequest(RQ_STARTUP, "RQ_STARTUP", kSessionTimeout);
    } catch (...) {
        session.LogLine() << "StartupRequest failed";
        session.DumpTrace();
        throw std::runtime_error("StartupRequest failed");
    }
}

bool IsStartupAnswer(int32_t executorResult) { return IsAnswer(kStartupRule, executorResult); }

int32_t LoadStaticData(CTSClient& session) {
    // A failure resets the session outside the lock: the reset logs out, which takes it again.
    return GatedRun(session, kLoadRule, int32_t{0}, [&] {
        CWriteGuard guard(session.GetLock());
        return LoadStaticDataLocked(session);
    });
}

}  // namespace qxa
