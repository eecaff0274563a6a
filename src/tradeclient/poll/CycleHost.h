#pragma once
// The event readers' view of the client while a reply of it is read: the main
// data poll and the other replies that carry event bodies. It lives inside
// the exchange, under the client's lock.
#include "tradeclient/dumps/StreamTraceDump.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

class CycleHost final : public IEventLoopHost {
public:
    CycleHost(CTSClient& client, CRWLock& lock) QXA_REQUIRES(lock) : m_client(client), m_lock(lock) {}
    std::ostream& LogLine() override QXA_NO_THREAD_SAFETY_ANALYSIS { return m_client.LogLine(); }
    void DumpTrace() override QXA_NO_THREAD_SAFETY_ANALYSIS {
        DumpStreamTrace(m_lock, m_client.Stream(), m_client.Log());
    }
    void OnSnapshotAccepted() override QXA_NO_THREAD_SAFETY_ANALYSIS { m_client.OnSnapshotAccepted(); }
    bool IsSnapshotAccepted() override { return m_client.IsSnapshotAccepted(); }
    CTSCache& Cache() override { return m_client.GetCache(); }
    CConnectionData& Session() override { return m_client.Owner(); }
    void ClearRefreshOverride() override { m_client.ClearRefreshOverride(); }
    IMainDataSink* MainDataSink() override { return m_client.MainDataSink(); }
    IChangedClientMarks* ChangedClientMarks() override { return m_client.ChangedClientMarks(); }

private:
    CTSClient& m_client;
    CRWLock& m_lock;
};

}  // namespace qxa
