#pragma once
// An event loop host over a cache and a session record of its own, for tests
// and fuzz targets that run the event loop on bytes without a trade client.
// The log is kept (or, with keepLog false, dropped line by line so a long run
// stays flat).
#include <cstdint>
#include <sstream>
#include <string>

#include "cache/stores/TSCache.h"
#include "model/ConnectionData.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/poll/ChangedClientMarks.h"
#include "tradeclient/poll/MainDataSink.h"
#include "transport/SocketStream.h"

namespace testsupport {

using qxa::CConnectionData;
using qxa::CSocketStream;
using qxa::CTSCache;

class FakeEventHost final : public qxa::IEventLoopHost {
public:
    // The loop reads the stream; the host itself reads none of it.
    explicit FakeEventHost(CSocketStream& /*stream*/, bool keepLog = true) : m_keepLog(keepLog) {}

    std::ostream& LogLine() override {
        if (!m_keepLog) m_log.str(std::string());
        m_log << "\n";
        return m_log;
    }
    void DumpTrace() override { m_log << "\n<trace>"; }
    void OnSnapshotAccepted() override {
        ++snapshots;
        snapshotAccepted = true;
    }
    bool IsSnapshotAccepted() override { return snapshotAccepted; }
    CTSCache& Cache() override { return cache; }
    CConnectionData& Session() override { return session; }
    void ClearRefreshOverride() override { ++overrideCleared; }
    qxa::IMainDataSink* MainDataSink() override { return sink; }
    qxa::IChangedClientMarks* ChangedClientMarks() override { return marks; }

    std::string Log() const { return m_log.str(); }

    CTSCache cache{nullptr};
    CConnectionData session;
    int snapshots = 0;
    bool snapshotAccepted = false;  // a test sets it for a poll after the first snapshot
    int overrideCleared = 0;
    qxa::IMainDataSink* sink = nullptr;  // none unless a test sets one
    qxa::IChangedClientMarks* marks = nullptr;

private:
    bool m_keepLog;
    std::ostringstream m_log;
};

}  // namespace testsupport
