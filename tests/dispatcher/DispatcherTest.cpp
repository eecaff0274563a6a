// The dispatcher's record, its reporting texts and the callback queue, without the thread.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Support.h"
#include "cache/events/CacheEvents.h"
#include "cache/events/WebSecurity.h"
#include "cache/ops/SecurityOps.h"
#include "cache/queries/WebSecurityList.h"
#include "common/CallbackQueue.h"
#include "dispatcher/SrvDsp.h"
#include "model/FixedChars.h"
#include "output/ServerStatusBuilder.h"
#include "tradeclient/poll/ChangedClientMarks.h"
#include "tradeclient/session/ConnectionStatus.h"
#include "tradeclient/session/TSClient.h"

using namespace qxa;

using namespace dsptest;

namespace {

TEST(CallbackQueue, KeepsOrderAndCountsBytes) {
    CallbackQueue q;
    ClientMessage m(7);
    EXPECT_FALSE(q.Pop(m));
    EXPECT_EQ(m.kind, 7);  // an empty queue changes nothing
    EXPECT_TRUE(q.IsEmpty());
    // Only the first push after the consumer said it waits asks for a signal.
    EXPECT_FALSE(q.Push(ClientMessage(std::string(10, 'a'), 1)));
    EXPECT_FALSE(q.PrepareToWait());  // something to take: no waiting
    EXPECT_FALSE(q.Push(ClientMessage(std::string(20, 'b'), 2)));
    EXPECT_FALSE(q.Push(ClientMessage(std::string(30, 'c'))));
    size_t count = 0;
    uint64_t bytes = 0;
    q.GetStats(count, bytes);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(bytes, 60u);
    ASSERT_TRUE(q.Pop(m));
    EXPECT_EQ(m.text, std::string(10, 'a'));
    EXPECT_EQ(m.kind, 1);
    q.GetStats(count, bytes);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(bytes, 50u);
    ASSERT_TRUE(q.Pop(m));
    EXPECT_EQ(m.kind, 2);
    ASSERT_TRUE(q.Pop(m));
    EXPECT_EQ(m.kind, 0);
    EXPECT_TRUE(q.IsEmpty());
    q.GetStats(count, bytes);
    EXPECT_EQ(bytes, 0u);
    EXPECT_TRUE(q.PrepareToWait());
    EXPECT_TRUE(q.Push(ClientMessage(std::string(5, 'd'))));
    EXPECT_FALSE(q.Push(ClientMessage(std::string(5, 'e'))));
}

// A batch in the consumer's hand still counts as queued until each message is taken
// out for delivery, and a drop discards it with the queue.
TEST(CallbackQueue, TheHandCountsAsQueuedAndIsDroppedWithTheQueue) {
    CallbackQueue q;
    for (int i = 0; i < 5; ++i) q.Push(ClientMessage(std::string(size_t(i + 1), 'x')));
    CallbackQueue::Hand hand;
    ASSERT_EQ(q.TakeBatch(hand, 3), 3u);
    size_t count = 0;
    uint64_t bytes = 0;
    q.GetStats(count, bytes);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(bytes, 15u);
    ASSERT_TRUE(q.TakeFromHand(hand));
    EXPECT_EQ(hand.Front().text, "x");
    ++hand.next;
    q.GetStats(count, bytes);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(bytes, 14u);
    // Two in the hand, two queued.
    EXPECT_EQ(q.DropAll(), 4u);
    q.GetStats(count, bytes);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(bytes, 0u);
    EXPECT_FALSE(q.TakeFromHand(hand));
    EXPECT_TRUE(hand.Done());
    // The next batch is taken in the new generation and delivers again.
    q.Push(ClientMessage(std::string("new")));
    ASSERT_EQ(q.TakeBatch(hand), 1u);
    ASSERT_TRUE(q.TakeFromHand(hand));
    EXPECT_EQ(hand.Front().text, "new");
}

// The lock-free look for work may lag a take for a moment, but never hides a message,
// and the take that finds the queue empty leaves it saying so.
TEST(CallbackQueue, TheLookForWorkNeverHidesAMessageAndSettlesWhenEmpty) {
    CallbackQueue q;
    const int producers = 4, each = 5000;
    std::atomic<int> running{producers};
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&] {
            for (int i = 0; i < each; ++i) q.Push(ClientMessage(std::string("m")));
            running.fetch_sub(1);
        });
    CallbackQueue::Hand hand;
    size_t delivered = 0;
    const auto deliverHand = [&] {
        while (!hand.Done() && q.TakeFromHand(hand)) {
            ++hand.next;
            ++delivered;
        }
    };
    for (;;) {
        // The producers' state first: read after the look, a producer could push
        // thousands between the two, and the locked count would rightly see them.
        const bool producersDone = running.load() == 0;
        if (!q.HasMessages()) {
            if (!producersDone) continue;
            // Every push has returned: the locked count must agree, or a message was hidden.
            EXPECT_EQ(q.CountOutsideHand(), 0u);
            break;
        }
        q.TakeBatch(hand);
        deliverHand();
    }
    for (std::thread& t : threads) t.join();
    while (q.TakeBatch(hand) != 0) deliverHand();
    EXPECT_EQ(delivered, size_t(producers) * each);
    EXPECT_FALSE(q.HasMessages());
    EXPECT_TRUE(q.IsEmpty());
}

TEST(Dispatcher, AFreshDispatcher) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    EXPECT_FALSE(dsp.IsConnected());
    EXPECT_FALSE(dsp.IsReady());
    EXPECT_EQ(dsp.GetConnectionStatus(), 3u);
    EXPECT_FALSE(dsp.IsCallbackThreadRunning());
    EXPECT_EQ(dsp.GetCallbackMode(), 0u);
    EXPECT_EQ(dsp.GetCallbackUserData(), nullptr);
    // Its own server status builder: not connected.
    EXPECT_NE(dsp.BuildServerStatus().find("connected=\"false\""), std::string::npos);

    CConnectionData& r = dsp.SessionRecord();
    EXPECT_FALSE(r.recoveryEvent.IsSet());
    EXPECT_EQ(r.recoveryEvent.Mode(), platform::EventMode::ManualReset);
}

class FixedStatus : public IConnectionStatus {
public:
    explicit FixedStatus(uint32_t status) : m_status(status) {}
    uint32_t GetConnectionStatus() const override { return m_status; }

private:
    uint32_t m_status;
};

class CountingStatusText : public IServerStatusBuilder {
public:
    std::string BuildServerStatus() override { return "<server_status n=\"" + std::to_string(++calls) + "\"/>"; }
    int calls = 0;
};

TEST(Dispatcher, ReadinessAndServerStatusComeFromTheirSources) {
    struct Case {
        uint32_t status;
        bool ready;
    };
    for (const Case c : {Case{3, false}, Case{4, false}, Case{5, true}}) {
        xclog::Logger logger;
        const FixedStatus source(c.status);
        CSrvDsp dsp(logger);
        dsp.SetConnectionStatus(&source);
        EXPECT_EQ(dsp.GetConnectionStatus(), c.status);
        EXPECT_EQ(dsp.IsReady(), c.ready) << c.status;
    }

    xclog::Logger logger;
    CountingStatusText builder;
    CSrvDsp dsp(logger);
    dsp.SetServerStatusBuilder(&builder);
    EXPECT_EQ(dsp.BuildServerStatus(), "<server_status n=\"1\"/>");
    dsp.SendServerStatus();
    const auto q = DrainQueue(dsp);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].text, "<server_status n=\"2\"/>");
    EXPECT_EQ(q[0].kind, 1);
}

// Sent while disconnected, the status is the connection's last: it says why
// the session ended when the trade client gave it up, escaped as every text.
TEST(Dispatcher, TheLastServerStatusSaysWhyTheSessionEnded) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    dsp.SendServerStatus();
    dsp.TradeClient().OnRequestFailure("RQ_MAIN <bad> & more");
    dsp.SendServerStatus();
    const auto q = DrainQueue(dsp);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].text.substr(q[0].text.size() - 2), "/>");
    EXPECT_NE(q[1].text.find(" connected=\"false\">Session ended: RQ_MAIN &lt;bad&gt; &amp; more</server_status>"),
              std::string::npos)
        << q[1].text;
    EXPECT_EQ(q[1].kind, 1);
}

TEST(Dispatcher, CallbackModeKeepsUserDataGivenBefore) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    int data = 0;
    dsp.SetCallbackMode(1, &data);
    dsp.SetCallbackMode(0, nullptr);
    EXPECT_EQ(dsp.GetCallbackMode(), 0u);
    EXPECT_EQ(dsp.GetCallbackUserData(), &data);
}

TEST(Dispatcher, ReportingTextsAndTheirKinds) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    dsp.SendToClient("<a/>");
    dsp.PushCallbackMessage(ClientMessage("<orders/>", 2));
    dsp.SendException(std::runtime_error("boom"), "workup_thread");
    // Texts from the server or an exception cannot add markup to the message.
    dsp.SendError("bad <tag> & \"more\"");
    dsp.SendException(std::runtime_error("</error><x/>"), "ctx<1>");

    const auto q = DrainQueue(dsp);
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(q[0].text, "<a/>");
    EXPECT_EQ(q[0].kind, 0);
    EXPECT_EQ(q[1].text, "<orders/>");
    EXPECT_EQ(q[1].kind, 2);
    EXPECT_EQ(q[2].text, "<error>workup_thread: boom</error>\n");
    EXPECT_EQ(q[3].text, "<error>bad &lt;tag&gt; &amp; &quot;more&quot;</error>");
    EXPECT_EQ(q[4].text, "<error>ctx&lt;1&gt;: &lt;/error&gt;&lt;x/&gt;</error>\n");
    for (size_t i = 2; i < q.size(); ++i) EXPECT_EQ(q[i].kind, 0);
}

TEST(Dispatcher, AMarketOrderPermitGoesToTheClientAtOnce) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    dsp.Cache().Write([](CacheStores& s) {
        CSecurityData sec;
        sec.m_wSymbol = 12;
        SetFixedChars(sec.m_code, "GAZP");
        PutSecurity(s, sec);
    });
    IMainDataSink& sink = dsp;
    sink.SendMarketOrderPermit(12, true);
    sink.SendMarketOrderPermit(13, false);
    const auto q = DrainQueue(dsp);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].text, "<marketord secid=\"12\" permit=\"yes\" seccode=\"GAZP\"/>");
    EXPECT_EQ(q[1].text, "<marketord secid=\"13\" permit=\"no\" seccode=\"\"/>");
    for (const ClientMessage& m : q) EXPECT_EQ(m.kind, 0);
}

// The security events and the security records of its cache name their zones
// with the dispatcher's zone names, which nobody else hands to the cache.
TEST(Dispatcher, TheSecuritiesOfItsCacheNameTheirZones) {
    TimeZoneRecord moscow{};
    moscow.bias = -180;
    std::array<char, CTimeZoneNames::kNameMax + 1> name{};
    ASSERT_TRUE(ReadTimeZoneRegistry(moscow, name.data(), name.size()));
    const std::string expected = name.data();
    ASSERT_FALSE(expected.empty());

    xclog::Logger logger;
    CSrvDsp dsp(logger);
    dsp.Cache().Write([&](CacheStores& s) {
        s.events.SubscribeEvents({kAllClients, int32_t(kEventSecurity), 1}, 10);
        CSecurityData sec;
        sec.m_wSymbol = 12;
        sec.m_byMarket = 1;
        sec.m_classLetter = 'Q';
        sec.m_zoneKey = moscow;
        SetFixedChars(sec.m_code, "GAZP");
        PutSecurity(s, sec);
    });
    const auto [event, records] = dsp.Cache().Read([](const CacheStores& s) {
        std::string queued;
        for (const CCacheEvent& e : s.events.GetQueuedEvents())
            if (const CWebSecurity* web = e.Body<CWebSecurity>()) queued = web->zoneName.data();
        std::vector<CWebSecurity> all;
        GetWebSecurities(s, 0xFFFFFFFFu, all);
        return std::make_pair(queued, all);
    });
    EXPECT_EQ(event, expected);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(std::string(records[0].zoneName.data()), expected);
}

TEST(Dispatcher, TheReadersMarksReachItsSetsOfChangedClients) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    IChangedClientMarks* marks = dsp.TradeClient().ChangedClientMarks();
    ASSERT_NE(marks, nullptr);
    marks->MarkLimitsChanged("C7");
    marks->MarkDepoChanged(20);
    EXPECT_TRUE(dsp.Changed().Limits().Contains("C7"));
    EXPECT_TRUE(dsp.Changed().DepoChangedClients().Contains(20));
    // autopos is on unless a connect turns it off.
    EXPECT_TRUE(marks->IsAutoPositions());
}

TEST(Dispatcher, LogExceptionLine) {
    OpenLogs logs;
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    dsp.LogException("unknown exception", "get_portfolio", "Portfolio.cpp", 42);
    xclog::RemoveAllSinks();
    EXPECT_TRUE(
        Contains(logs.Dsp(), "<error> Exception: unknown exception; err: get_portfolio; file: Portfolio.cpp:42"));
}

TEST(Dispatcher, ClearPushesStopsBothPushesAndForgetsTheUnions) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    EXPECT_EQ(dsp.GetUnitedLimitsPushPeriod(), 0u);
    dsp.SetPushPeriods(30, 60);
    dsp.UnionCounter().AddRef(7);
    dsp.ClearPushes();
    EXPECT_EQ(dsp.GetUnitedLimitsPushPeriod(), 0u);
    EXPECT_EQ(dsp.GetPositionsPushPeriod(), 0u);
    EXPECT_FALSE(dsp.UnionCounter().Contains(7));
}

TEST(Dispatcher, ResetForConnectDropsWhatIsLeftOfTheLastConnection) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    dsp.ResetForConnect();          // the last connection starts
    dsp.SendToClient("<before/>");  // a command's answer
    // What the connection's own thread pushes belongs to it.
    std::thread([&dsp] {
        CallbackChannel::MarkThreadOfConnection(true);
        for (int i = 0; i < 3; ++i) dsp.SendToClient("<old/>");
    }).join();
    dsp.ConnectionOver();
    dsp.SendToClient("<between/>");
    dsp.SessionRecord().abortEvent.Set();
    dsp.Posted().CommandEvent().Set();
    dsp.Changed().Positions().Add("C1");
    dsp.Changed().Limits().Add("");
    dsp.ResetForConnect();
    dsp.SendToClient("<new/>");
    size_t count = 0;
    uint64_t bytes = 0;
    dsp.Queue().GetStats(count, bytes);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(bytes, std::string("<before/><between/><new/>").size());
    std::vector<std::string> texts;
    for (const ClientMessage& m : DrainQueue(dsp)) texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"<before/>", "<between/>", "<new/>"}));
    EXPECT_FALSE(dsp.SessionRecord().abortEvent.IsSet());
    EXPECT_FALSE(dsp.Posted().CommandEvent().IsSet());
    EXPECT_EQ(dsp.Changed().Positions().Size(), 0u);
    EXPECT_EQ(dsp.Changed().Limits().Size(), 0u);
    // A new connection needs no second login step until its login says so.
    EXPECT_TRUE(dsp.IsAuthComplete());
}

TEST(CallbackQueue, AConnectionsMessagesInTheConsumersHandArePassedOverOnceDropped) {
    CallbackQueue q;
    const auto message = [](const char* text, uint32_t connection) {
        ClientMessage m(text);
        m.connection = connection;
        return m;
    };
    for (const ClientMessage& m : {message("a", 1), message("b", 0), message("c", 1), message("d", 2)}) q.Push(m);
    CallbackQueue::Hand hand;
    ASSERT_EQ(q.TakeBatch(hand, 3), 3u);
    EXPECT_EQ(q.DropConnections(2), 0u);  // "d" is of connection 2
    std::vector<std::string> delivered;
    while (q.TakeFromHand(hand)) delivered.push_back(hand.messages[hand.next++].text);
    EXPECT_TRUE(hand.Done());
    ASSERT_EQ(q.TakeBatch(hand), 1u);
    while (q.TakeFromHand(hand)) delivered.push_back(hand.messages[hand.next++].text);
    EXPECT_EQ(delivered, (std::vector<std::string>{"b", "d"}));
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.DropConnections(3), 0u);
}

}  // namespace

// The spare value starts at 0 and keeps what it is given; held-back positions
// wait while no snapshot is accepted and go with the next connect.
TEST(Dispatcher, TheSpareValueAndTheHeldBackPositions) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    EXPECT_EQ(dsp.SessionRecord().spareValue.load(), 0u);
    dsp.SessionRecord().spareValue.store(77);
    EXPECT_EQ(dsp.SessionRecord().spareValue.load(), 77u);
    dsp.HeldBack().Hold(1, "<money_position/>");
    dsp.SendPendingPositions();
    EXPECT_EQ(dsp.HeldBack().Size(), 1u);
    dsp.ResetForConnect();
    EXPECT_EQ(dsp.HeldBack().Size(), 0u);
}
