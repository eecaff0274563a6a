// One main data poll: RQ_MAIN, the events of its reply, the follow-ups they
// call for, the hand-over of the change batch, and the statistics. The whole
// cycle holds the client's lock: the output reads the cache while no other
// request can run.
#include <exception>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>

#include "cache/CacheReport.h"
#include "common/Log.h"
#include "platform/Tick.h"
#include "tradeclient/EventDispatch.h"
#include "tradeclient/GateCheck.h"
#include "tradeclient/StreamTraceDump.h"
#include "tradeclient/TSClient.h"

namespace qxa {

namespace {

constexpr uint32_t kPollAgainMargin = 200;
constexpr int32_t kStatisticsPeriodReadyMs = 180000;
constexpr int32_t kStatisticsPeriodLoadingMs = 30000;

// Where the cycle stands, for its failure log.
enum CycleZone : int {
    kZoneBeforeRequest = -2,
    kZoneExchange = -1,
    kZoneExchanged = 0,
    kZoneEvents = 1,
    kZoneFollowUps = 2,
    kZoneHandOver = 3,
    kZoneHandedOver = 4,
    kZoneSnapshotDone = 5,
};

}  // namespace

// The loop's view of the client; it lives inside the cycle, under the lock.
class CycleHost final : public IEventLoopHost {
public:
    CycleHost(CTSClient& client, CRWLock& lock) QXA_REQUIRES(lock) : m_client(client), m_lock(lock) {}
    std::ostream& LogLine() override QXA_NO_THREAD_SAFETY_ANALYSIS { return m_client.LogLine(); }
    void DumpTrace() override QXA_NO_THREAD_SAFETY_ANALYSIS {
        DumpStreamTrace(m_lock, m_client.Stream(), m_client.Log());
    }
    void OnSnapshotAccepted() override QXA_NO_THREAD_SAFETY_ANALYSIS { m_client.OnSnapshotAccepted(); }
    CTSCache& Cache() override { return m_client.GetCache(); }
    CConnectionData& Session() override { return m_client.Owner(); }
    void ClearRefreshOverride() override { m_client.ClearRefreshOverride(); }
    int32_t ReadBoardEvent() override QXA_NO_THREAD_SAFETY_ANALYSIS { return m_client.BoardsRequest(false); }

private:
    CTSClient& m_client;
    CRWLock& m_lock;
};

int32_t CTSClient::MainRequest() {
    CWriteGuard guard(m_lock);
    if (m_owner->abortEvent.IsSet()) return 0;
    int zone = kZoneBeforeRequest;
    CRQStat& stat = m_owner->mainRequestStat;
    stat.Start();
    auto batch = std::make_unique<CMainData>();
    const uint32_t pipeAtStart = m_cache.Read([](const CacheStores& s) { return s.session.serverRights; });
    CycleHost host(*this, m_lock);
    CEventLoop loop(m_stream, host, stat, *batch);
    bool pollAgain = false;
    int32_t loadHint = 0;
    try {
        m_stream.Reset(true);
        m_stream.ResetWrite();
        const uint32_t start = platform::TickCount32();
        zone = kZoneExchange;
        const int32_t replyLength = ExecuteRequest(RQ_MAIN, "RQ_MAIN", kSessionTimeout);
        // A refused request leaves its own bytes in the stream: they are no reply.
        if (replyLength < 0) Fail("RQ_MAIN request failed", false);
        loadHint = (m_stream.m_packetFlags >> 2) & 7;
        zone = kZoneExchanged;
        batch->m_dwMainTime = platform::TickCount32() - start;

        zone = kZoneEvents;
        loop.Run();
        const CycleFlags& flags = loop.Flags();

        zone = kZoneFollowUps;
        // The securities the events named without the cache knowing them come
        // now, in this poll's batch, so that their messages go with it.
        InquirePendingSecurities(batch.get());
        if (IsSnapshotAccepted() &&
            m_cache.Read([](const CacheStores& s) { return s.session.serverRights; }) != pipeAtStart) {
            // Until the securities arrive with their events no market has one to refresh.
            const auto opened =
                FindOpenedGate(m_cache.Read([](const CacheStores& s) { return s.lists.Markets(); }), pipeAtStart,
                               m_cache.Read([](const CacheStores& s) { return s.session.serverRights; }),
                               [](uint8_t) { return true; });
            if (opened) LogLine() << "GtUp:" << unsigned{*opened};
        }

        zone = kZoneHandOver;
        CallbackAtom(*batch, flags.snapshotEnd);
        batch.reset();
        zone = kZoneHandedOver;
        const uint32_t packetSize = m_owner->packetSize;
        pollAgain = static_cast<uint32_t>(replyLength) + kPollAgainMargin > packetSize || flags.uploadContinues;
        if (flags.snapshotEnd) {
            LogLine() << "Snapshot done. ";
            if (IMainDataSink* sink = m_sink.load()) sink->OnSnapshotDone();
        }
        zone = kZoneSnapshotDone;
        if (flags.serverGoingDown) {
            LogLine() << "Server is to be down. ";
            pollAgain = false;
            OnRequestFailure();
        }
        if (flags.connectionClosed) {
            LogLine() << "Connection closed by server. ";
            pollAgain = false;
            OnRequestFailure();
        }
        MainStatistics(flags.snapshotEnd);
    } catch (...) {
        const EventPosition& at = loop.Position();
        std::ostringstream where;
        where << "Event: #" << at.counter << ": " << unsigned{at.current} << ", previous: " << unsigned{at.previous}
              << ", zone: " << zone;
        try {
            throw;
        } catch (const CExceptionReport& report) {
            LogLine() << "User Exception: " << report.Message() << ", Func:" << report.Function()
                      << ", File: " << report.File() << ", Ln: " << report.Line() << ", " << where.str();
        } catch (const std::bad_alloc&) {
            LogLine() << "Memory Exception. " << where.str();
        } catch (...) {
            LogLine() << "Unknown Exception. " << where.str();
        }
        DumpStreamTrace(m_lock, m_stream, m_log);
        m_log.flush();
        stat.Cancel();
        throw;
    }
    // A line is flushed when the next begins: the poll's last lines are not left waiting.
    m_log.flush();
    return pollAgain ? -1 : loadHint;
}

void CTSClient::CallbackAtom(CMainData& batch, bool snapshotEnd) {
    IMainDataSink* sink = m_sink.load();
    if (!sink) return;
    // What goes wrong in the output costs the client those messages, not the session.
    try {
        sink->OnCallbackAtom(batch, snapshotEnd);
    } catch (const std::exception& e) {
        xclog::Log(xclog::error, std::string("callbackAtom function exception: ") + e.what());
    } catch (...) {
        xclog::Log(xclog::error, "callbackAtom function non-standard exception");
    }
}

void CTSClient::MainStatistics(bool snapshotEnd) {
    m_owner->mainRequestStat.Stop(RQ_MAIN, true);
    if (snapshotEnd) {
        DumpStatistics(true);
        m_owner->requestStat.Enable(false);
        return;
    }
    const int32_t period = IsSnapshotAccepted() ? kStatisticsPeriodReadyMs : kStatisticsPeriodLoadingMs;
    // The connection stores its tick count on the same clock.
    const auto since = static_cast<int32_t>(platform::TickCount32() - m_lastStatisticsDump);
    if (since > period) DumpStatistics(false);
}

uint32_t CTSClient::DumpStatistics(bool resetRequestStatistics) {
    const CRQStat& main = m_owner->mainRequestStat;
    if (!main.IsEmpty()) {
        LogLine() << "== MAIN statistics: ==";
        LogLine() << "Requests:" << main.Count() << " Total:" << main.Total() << " Avg:" << main.Total() / main.Count()
                  << "ms.\n";
        for (const auto& [code, entry] : main.CodeCounts()) m_log << code << ":" << entry.count << " ";
        LogLine() << "======================";
    }
    CRQStat& requests = m_owner->requestStat;
    if (!requests.IsEmpty()) {
        LogLine() << "==  RQ statistics:  ==";
        LogLine() << "Requests:" << requests.Count() << " Total:" << requests.Total()
                  << " Avg:" << requests.Total() / requests.Count() << "ms.";
        for (const auto& [code, entry] : requests.Timings()) {
            if (entry.count == 0) continue;
            LogLine() << "RQ:" << code << " Requests:" << entry.count << " Total:" << entry.total
                      << " Avg:" << entry.total / entry.count << "ms.";
        }
        LogLine() << "======================";
        if (resetRequestStatistics) requests.Reset();
    }
    m_lastStatisticsDump = platform::TickCount32();
    return m_lastStatisticsDump;
}

}  // namespace qxa
