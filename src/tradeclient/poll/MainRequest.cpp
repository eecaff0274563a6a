// One main data poll: RQ_MAIN, the events of its reply, the follow-ups they
// call for, the hand-over of the change batch, and the statistics. The whole
// cycle holds the client's lock: the output reads the cache while no other
// request can run.
#include "tradeclient/poll/MainRequest.h"

#include <exception>
#include <memory>
#include <new>
#include <sstream>
#include <utility>
#include <stdexcept>

#include "cache/events/ClientListEvents.h"
#include "cache/ops/OrderOps.h"
#include "cache/ops/TradeOps.h"
#include "cache/stores/CacheReport.h"
#include "risk/SecurityIdLookup.h"
#include "common/LocalClock.h"
#include "common/Log.h"
#include "platform/Tick.h"
#include "tradeclient/files/Downloader.h"
#include "tradeclient/poll/CycleHost.h"
#include "tradeclient/events/CategoryEvents.h"
#include "tradeclient/events/EventDispatch.h"
#include "tradeclient/files/FileDelivery.h"
#include "tradeclient/poll/GateCheck.h"
#include "tradeclient/session/GatedRun.h"
#include "tradeclient/events/ReferenceEvents.h"
#include "tradeclient/poll/SecurityInquiry.h"
#include "tradeclient/session/ServerTime.h"
#include "tradeclient/dumps/StreamTraceDump.h"
#include "tradeclient/requests/SubscriptionRequests.h"
#include "tradeclient/requests/TickTableRequests.h"
#include "tradeclient/requests/TemplateRequests.h"
#include "tradeclient/session/TSClient.h"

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

// The session's end reasons the server's own events give.
constexpr const char* kServerGoingDown = "Server is to be down.";
constexpr const char* kClosedByServer = "Connection closed by server.";

// A reply without events has an empty body.
constexpr RequestRule kMainRule{kGateSession, OnRequestError::EndSession, 0};

}  // namespace

namespace {

void CallbackAtom(CTSClient& session, CMainData& batch, bool snapshotEnd) QXA_REQUIRES(session.GetLock()) {
    IMainDataSink* sink = session.MainDataSink();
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

void MainStatistics(CTSClient& session, bool snapshotEnd) QXA_REQUIRES(session.GetLock()) {
    session.Owner().mainRequestStat.Stop(RQ_MAIN, true);
    if (snapshotEnd) {
        session.DumpStatistics(true);
        session.Owner().requestStat.Enable(false);
        return;
    }
    const int32_t period = session.IsSnapshotAccepted() ? kStatisticsPeriodReadyMs : kStatisticsPeriodLoadingMs;
    // The connection stores its tick count on the same clock.
    const auto since = static_cast<int32_t>(platform::TickCount32() - session.LastStatisticsDump());
    if (since > period) session.DumpStatistics(false);
}

// Once the snapshot is accepted the server's clock is measured again each
// period. The attempt counts as the measurement: a failing one is not
// repeated every poll. A failure keeps the session (SyncServerTime).
void ResyncServerTime(CTSClient& session) QXA_REQUIRES(session.GetLock()) {
    if (!session.IsSnapshotAccepted()) return;
    const uint32_t now = platform::TickCount32();
    if (!session.TimeSync().Due(now)) return;
    session.TimeSync().Note(now);
    SyncServerTime(session);
}

}  // namespace

int32_t RefreshMainData(CTSClient& session) {
    if (!session.IsReferenceDataLoaded() && !session.RefreshOverridden()) return 0;
    // The poll has logged its failure; the session ends there.
    const int32_t result = GatedRun(session, kMainRule, int32_t{0}, [&] { return MainRequest(session); });
    if (result < 0 && session.IsSnapshotAccepted()) return -static_cast<int32_t>(session.Owner().serverDelay);
    return result;
}

int32_t MainRequest(CTSClient& session) {
    CWriteGuard guard(session.GetLock());
    CTSCache& cache = session.GetCache();
    CConnectionData& owner = session.Owner();
    CSocketStream& stream = session.Stream();
    if (owner.abortEvent.IsSet()) return 0;
    int zone = kZoneBeforeRequest;
    CRQStat& stat = owner.mainRequestStat;
    stat.Start();
    auto batch = std::make_unique<CMainData>();
    const uint32_t pipeAtStart = cache.Read([](const CacheStores& s) { return s.session.serverRights; });
    CycleHost host(session, session.GetLock());
    CEventLoop loop(stream, host, stat, *batch);
    bool pollAgain = false;
    int32_t loadHint = 0;
    try {
        stream.Reset(true);
        stream.ResetWrite();
        // The batch carries the exchange's duration, read on the local wall
        // clock (across midnight too).
        const uint32_t start = GetLocalTimeMs();
        zone = kZoneExchange;
        const int32_t replyLength = session.ExecuteRequest(RQ_MAIN, "RQ_MAIN", kSessionTimeout);
        // A refused request leaves its own bytes in the stream: they are no reply.
        if (!IsAnswer(kMainRule, replyLength)) session.Fail("RQ_MAIN request failed", false);
        loadHint = (stream.m_packetFlags >> 2) & 7;
        zone = kZoneExchanged;
        batch->m_dwMainTime = ElapsedSinceLocalMs(start);

        zone = kZoneEvents;
        loop.Run();
        const CycleFlags& flags = loop.Flags();
        // The file blocks go to the receiver the login was given, in their order.
        if (!batch->m_FileChunks.empty()) {
            if (CDownloader* downloader = session.Settings().downloader)
                DeliverFileBlocks(*downloader, batch->m_FileChunks);
        }

        zone = kZoneFollowUps;
        // The securities the events named without the cache knowing them come
        // now, in this poll's batch, so that their messages go with it.
        const int32_t pendingReceived = InquirePendingSecurities(session, batch.get());
        bool gateOpened = false;
        if (session.IsSnapshotAccepted()) {
            SubscribeNewSecurities(session);
            if (session.TakeResubscribe()) {
                ResendSubscriptions(session);
                ResendTickTable(session);
            }
            const auto [markets, pipeNow] = cache.Read(
                [](const CacheStores& s) { return std::make_pair(s.lists.Markets(), s.session.serverRights); });
            if (pipeNow != pipeAtStart) {
                // A gate opened for a market without securities has nothing to refresh.
                const auto opened = FindOpenedGate(markets, pipeAtStart, pipeNow, [&](uint8_t market) {
                    return cache.Read([&](const CacheStores& s) { return s.securities.IsMarketEmpty(market); });
                });
                if (opened) session.LogLine() << "GtUp:" << unsigned{*opened};
                gateOpened = opened.has_value();
            }
        }
        if (flags.templateA) OnMarCatUpdate(session, nullptr);
        if (flags.templateA || flags.templateB || flags.snapshotEnd || gateOpened) {
            std::vector<uint8_t> none;
            InquireUTRequest(session, none);
        }
        // Subscribers learn that any client's template may have changed.
        if (flags.categoryRefresh) cache.Write([](CacheStores& s) { QueueAllKind512Events(s, kAllClients); });
        // Instruments of the templates that waited for their securities find them now.
        if (gateOpened || pendingReceived != 0 || flags.securitiesReceived != 0)
            session.Templates().ResolvePendingInstruments(CacheSecurityLookup(cache));
        // The orders and trades of the clients the reply withdrew go with
        // them; the orders are told to the client application in this poll's
        // batch. The batch names trades by identity, so a removal shifts none
        // of its entries onto another trade.
        if (!batch->m_DeletedClientIds.empty()) {
            cache.Write([&](CacheStores& s) {
                RemoveMissingOrders(s, batch->m_DeletedClientIds, batch->m_Orders);
                RemoveTrades(s, batch->m_DeletedClientIds);
                RemoveUSTrades(s, batch->m_DeletedClientIds);
            });
        }

        zone = kZoneHandOver;
        // A second answer to this poll that has landed meanwhile means this
        // reply may answer another one: the session ends before its data reach
        // the host. One that lands later is found at the next request.
        session.DropWaitingReplies("RQ_MAIN");
        CallbackAtom(session, *batch, flags.snapshotEnd);
        batch.reset();
        zone = kZoneHandedOver;
        const uint32_t packetSize = owner.packetSize;
        pollAgain = static_cast<uint32_t>(replyLength) + kPollAgainMargin > packetSize || flags.uploadContinues;
        if (flags.snapshotEnd) {
            session.LogLine() << "Snapshot done. ";
            if (IMainDataSink* sink = session.MainDataSink()) sink->OnSnapshotDone();
        }
        zone = kZoneSnapshotDone;
        if (flags.serverGoingDown) {
            session.LogLine() << "Server is to be down. ";
            pollAgain = false;
            session.OnRequestFailure(kServerGoingDown);
        }
        if (flags.connectionClosed) {
            session.LogLine() << "Connection closed by server. ";
            pollAgain = false;
            session.OnRequestFailure(kClosedByServer);
        }
        if (flags.securitiesReceived != 0 || pendingReceived != 0 || flags.edpRateSeen) {
            // Rates that came before their securities are linked once these are known.
            const EdpResolution edp = cache.Write([](CacheStores& s) { return ResolveEdpRates(s); });
            if (edp.linked || flags.edpRateSeen)
                session.LogLine() << "Undefined EDP Rates:" << edp.unresolved << "/" << edp.count << ".";
        }
        MainStatistics(session, flags.snapshotEnd);
        ResyncServerTime(session);
    } catch (...) {
        const EventPosition& at = loop.Position();
        std::ostringstream where;
        where << "Event: #" << at.counter << ": " << unsigned{at.current} << ", previous: " << unsigned{at.previous}
              << ", zone: " << zone;
        try {
            throw;
        } catch (const CExceptionReport& report) {
            session.LogLine() << "User Exception: " << report.Message() << ", Func:" << report.Function()
                              << ", File: " << report.File() << ", Ln: " << report.Line() << ", " << where.str();
        } catch (const std::bad_alloc&) {
            session.LogLine() << "Memory Exception. " << where.str();
        } catch (...) {
            session.LogLine() << "Unknown Exception. " << where.str();
        }
        session.DumpTrace();
        session.Log().flush();
        stat.Cancel();
        throw;
    }
    // A line is flushed when the next begins: the poll's last lines are not left waiting.
    session.Log().flush();
    return pollAgain ? -1 : loadHint;
}

}  // namespace qxa
