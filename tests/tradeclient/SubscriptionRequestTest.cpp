// The market-data requests against the test server, with their bodies caught
// by handlers of the test: RQ_SUBSCRIBE and the counts it keeps in step,
// RQ_HISTORY_EXT, RQ_SUBSCRIBE_TICKS and RQ_RPSREPO_SUBSCR byte for byte, the
// gates that keep each from answering "sent" when nothing went out, and the
// subscriptions sent again after a recovered connection and gone after a new
// connection.
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "cache/ops/SecurityOps.h"
#include "cache/ops/SubscriptionOps.h"
#include "testserver/MarketFile.h"
#include "tradeclient/Harness.h"
#include "tradeclient/poll/MainRequest.h"
#include "tradeclient/poll/StaticDataLoad.h"
#include "tradeclient/requests/HistoryRequests.h"
#include "tradeclient/requests/SubscriptionRequests.h"
#include "tradeclient/requests/TickRequests.h"

using namespace qxa;
using namespace tstest;
using testserver::Fault;
using testserver::MarketModel;
using testserver::Misbehaviour;

namespace {

// ALFA trades on boards 1 (primary) and 2; BETA on board 1 only.
constexpr const char* kMarket = R"(<test-market>
  <markets>
    <market id="1" code="STOCK" name="Equities" key-column="30" currency="1"/>
  </markets>
  <board-types><board-type id="1" code="MAIN" name="Main"/></board-types>
  <boards>
    <board id="1" market="1" code="TQBR" name="Shares" kinds="0x0001" type="1"/>
    <board id="2" market="1" code="SMAL" name="Odd lots" kinds="0x0001" type="1"/>
  </boards>
  <security-types><security-type id="0" code="SHARE" name="Shares" char="S"/></security-types>
  <candle-kinds>
    <candle-kind id="1" name="1 min" period="60"/>
    <candle-kind id="5" name="5 min" period="300"/>
  </candle-kinds>
  <columns><column id="30" format="31" caption="*Code" short-name="SECCODE"/></columns>
  <securities>
    <security id="7" code="ALFA" name="Alfa" type="0" decimals="2" boards="1 2"/>
    <security id="300" code="BETA" name="Beta" type="0" decimals="2" boards="1"/>
  </securities>
</test-market>)";

using Bytes = std::vector<uint8_t>;

struct NoSink final : IMainDataSink {
    void OnCallbackAtom(CMainData&, bool) override {}
    void OnSnapshotDone() override {}
    void SendMarketOrderPermit(uint16_t, bool) override {}
};

// The bodies of the requests of one code, as they reached the server.
class Bodies {
public:
    testserver::Handler Handler() {
        return [this](testserver::Connection&, CSocketStream& in, CSocketStream&, testserver::ReplyOptions&) {
            const CSocketStream::Position start = in.GetCursor();
            Bytes body(in.GetDataEnd() > start ? in.GetDataEnd() - start : 0);
            if (!body.empty()) in.ReadBytes(static_cast<uint32_t>(body.size()), body.data(), false);
            std::lock_guard<std::mutex> g(m_lock);
            m_bodies.push_back(std::move(body));
        };
    }
    std::vector<Bytes> Take() {
        std::lock_guard<std::mutex> g(m_lock);
        return std::exchange(m_bodies, {});
    }

private:
    std::mutex m_lock;
    std::vector<Bytes> m_bodies;
};

struct Session {
    Server s;
    Harness h;
    NoSink sink;
    MarketModel model;
    Bodies subscribe, history, ticks, rpsRepo;

    explicit Session(bool snapshot = true) {
        h.client->SetMainDataSink(&sink);
        std::string error;
        if (!testserver::ParseMarket(kMarket, model, error)) throw std::runtime_error(error);
        s.server.SetMarket(model);
        s.server.SetHandler(RQ_SUBSCRIBE, subscribe.Handler());
        s.server.SetHandler(RQ_HISTORY_EXT, history.Handler());
        s.server.SetHandler(RQ_SUBSCRIBE_TICKS, ticks.Handler());
        s.server.SetHandler(RQ_RPSREPO_SUBSCR, rpsRepo.Handler());
        Connect(snapshot);
    }
    void Connect(bool snapshot = true) {
        if (h.Login(s.Port()) != 0) throw std::runtime_error("login failed");
        if (LoadStaticData(*h.client) != 1) throw std::runtime_error("load failed");
        if (snapshot && (MainRequest(*h.client) < 0 || !h.client->IsSnapshotAccepted()))
            throw std::runtime_error("no snapshot");
    }
    void Poll() {
        if (MainRequest(*h.client) < 0) throw std::runtime_error("poll failed");
    }
    // One change of one kind, by secid, on a board (65280: the primary).
    void Change(uint16_t secid, SubscriptionKind kind, int32_t change, uint16_t board = CUniSec::kPrimaryBoard) {
        CUniSec item(0, "", secid, board);
        item.Change(kind) = change;
        UpdateSubscription(*h.client, item);
    }
    std::vector<CurrentSubscription> Current() {
        return h.client->GetCache().Read([](const CacheStores& c) { return CurrentSubscriptions(c); });
    }
    size_t Pending() {
        return h.client->GetCache().Read([](const CacheStores& c) { return c.pendingSubscriptions.Entries().size(); });
    }
};

constexpr auto kQuotations = SubscriptionKind::Quotations;
constexpr auto kQuotes = SubscriptionKind::Quotes;
constexpr auto kAllTrades = SubscriptionKind::AllTrades;

}  // namespace

// The bytes are written out by hand: per board the secid and board as
// big-endian words, then the complete new mask (1 quotations, 2 quotes, 4 all
// trades); the entries at the end of the pending list go first.
TEST(SubscriptionRequest, SendsTheNewMaskOfEachChangedBoardOnly) {
    Session t;
    struct Step {
        const char* name;
        std::vector<std::tuple<uint16_t, SubscriptionKind, int32_t, uint16_t>> changes;
        std::vector<Bytes> bodies;
        std::vector<CurrentSubscription> after;
    };
    const Step steps[] = {
        {"quotations of ALFA and quotes of BETA",
         {{7, kQuotations, 1, 65280}, {300, kQuotes, 1, 65280}},
         {{0x01, 0x2C, 0x00, 0x01, 0x02, 0x00, 0x07, 0x00, 0x01, 0x01}},
         {{7, 1, 1}, {300, 1, 2}}},
        {"quotations of ALFA again: nothing changes, an empty pass",
         {{7, kQuotations, 1, 65280}},
         {{}},
         {{7, 1, 1}, {300, 1, 2}}},
        {"all trades of ALFA on board 2, quotes on board 1",
         {{7, kAllTrades, 5, 2}, {7, kQuotes, 1, 1}},
         {{0x00, 0x07, 0x00, 0x01, 0x03, 0x00, 0x07, 0x00, 0x02, 0x04}},
         {{7, 1, 3}, {7, 2, 4}, {300, 1, 2}}},
        {"quotes of ALFA off: quotations stay",
         {{7, kQuotes, -1, 1}},
         {{0x00, 0x07, 0x00, 0x01, 0x01}},
         {{7, 1, 1}, {7, 2, 4}, {300, 1, 2}}},
        {"all trades of BETA off, never on: nothing for it",
         {{300, kAllTrades, -1, 65280}},
         {{}},
         {{7, 1, 1}, {7, 2, 4}, {300, 1, 2}}},
        {"on then off before sending: the last wish wins",
         {{300, kAllTrades, 1, 65280}, {300, kAllTrades, -1, 65280}, {300, kQuotes, -1, 65280}},
         {{0x01, 0x2C, 0x00, 0x01, 0x00}},
         {{7, 1, 1}, {7, 2, 4}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        for (const auto& [secid, kind, change, board] : step.changes) t.Change(secid, kind, change, board);
        EXPECT_EQ(Subscribe(*t.h.client, false), 0);
        EXPECT_EQ(t.subscribe.Take(), step.bodies);
        EXPECT_EQ(t.Current(), step.after);
        EXPECT_EQ(t.Pending(), 0u);
    }
    // A second subscription did not count twice: one unsubscription ends it.
    t.Change(7, kQuotations, -1, 1);
    EXPECT_EQ(Subscribe(*t.h.client, true), 0);
    EXPECT_EQ(t.subscribe.Take(), (std::vector<Bytes>{{0x00, 0x07, 0x00, 0x01, 0x00}}));
    EXPECT_EQ(t.Current(), (std::vector<CurrentSubscription>{{7, 2, 4}}));
    EXPECT_TRUE(t.h.client->IsSessionEstablished());
}

// More boards than one packet holds go in several requests.
TEST(SubscriptionRequest, APendingListLongerThanAPacketGoesInSeveral) {
    Session t;
    t.h.record.packetSize = 7;  // one entry per packet
    t.Change(7, kQuotations, 1, 1);
    t.Change(7, kQuotations, 1, 2);
    t.Change(300, kQuotations, 1, 1);
    EXPECT_EQ(Subscribe(*t.h.client, true), 0);
    EXPECT_EQ(t.subscribe.Take(),
              (std::vector<Bytes>{
                  {0x01, 0x2C, 0x00, 0x01, 0x01}, {0x00, 0x07, 0x00, 0x02, 0x01}, {0x00, 0x07, 0x00, 0x01, 0x01}}));
    EXPECT_EQ(t.Current(), (std::vector<CurrentSubscription>{{7, 1, 1}, {7, 2, 1}, {300, 1, 1}}));
}

// Nothing sent is never "sent": not before the snapshot (the changes wait),
// not after a failed request, not when the exchange fails (the session ends).
TEST(SubscriptionRequest, AnswersSentOnlyWhenTheChangesWentOut) {
    {
        SCOPED_TRACE("before the first snapshot");
        Session t(false);
        // A security the cache holds before the snapshot brings it again.
        CSecurityData alfa;
        alfa.m_wSymbol = 7;
        alfa.m_byMarket = 1;
        SetFixedChars(alfa.m_code, "ALFA");
        CPit pit;
        pit.m_BoardID = 1;
        pit.primary = 1;
        alfa.PlacePit(pit);
        t.h.client->GetCache().Write([&](CacheStores& c) { return PutSecurity(c, alfa); });
        t.Change(7, kQuotations, 1);
        EXPECT_EQ(Subscribe(*t.h.client, false), -1);
        EXPECT_TRUE(t.subscribe.Take().empty());
        EXPECT_EQ(t.Pending(), 1u);
        t.Poll();
        ASSERT_TRUE(t.h.client->IsSnapshotAccepted());
        EXPECT_EQ(Subscribe(*t.h.client, false), 0);
        EXPECT_EQ(t.subscribe.Take(), (std::vector<Bytes>{{0x00, 0x07, 0x00, 0x01, 0x01}}));
    }
    {
        SCOPED_TRACE("a failed request has signalled the abort");
        Session t;
        t.Change(7, kQuotations, 1);
        t.h.record.abortEvent.Set();
        EXPECT_EQ(Subscribe(*t.h.client, false), -1);
        EXPECT_TRUE(t.subscribe.Take().empty());
        EXPECT_EQ(t.Pending(), 1u);
        EXPECT_TRUE(t.Current().empty());
    }
    {
        SCOPED_TRACE("the server says BYE");
        Session t;
        t.Change(7, kQuotations, 1);
        t.s.server.Misbehave(Misbehaviour::Bye, 1, 0, RQ_SUBSCRIBE);
        EXPECT_EQ(Subscribe(*t.h.client, false), -1);
        EXPECT_FALSE(t.h.client->IsSessionEstablished());
        EXPECT_TRUE(t.Current().empty());
    }
    {
        SCOPED_TRACE("no session: nothing is recorded");
        Session t;
        t.h.client->Close(0, nullptr);
        t.Change(7, kQuotations, 1);
        EXPECT_EQ(t.Pending(), 0u);
        EXPECT_EQ(Subscribe(*t.h.client, false), -1);
    }
}

// A dropped connection is recovered inside the next request; the poll after it
// sends every current subscription again, counts unchanged. A new connection
// starts without any.
TEST(SubscriptionRequest, SubscriptionsAreSentAgainAfterARecoveryAndGoneAfterANewConnection) {
    Session t;
    t.Change(7, kQuotations, 1, 1);
    t.Change(7, kAllTrades, 1, 1);
    t.Change(300, kQuotes, 1);
    ASSERT_EQ(Subscribe(*t.h.client, false), 0);
    t.subscribe.Take();
    t.Poll();
    EXPECT_TRUE(t.subscribe.Take().empty());  // nothing to send again without a recovery

    t.s.server.Script(Fault{Misbehaviour::DropBeforeProcessing, RQ_MAIN});
    t.Poll();
    ASSERT_EQ(t.s.server.ConnectionsAccepted(), 2u);
    EXPECT_EQ(t.subscribe.Take(), (std::vector<Bytes>{{0x00, 0x07, 0x00, 0x01, 0x05, 0x01, 0x2C, 0x00, 0x01, 0x02}}));
    EXPECT_EQ(t.Current(), (std::vector<CurrentSubscription>{{7, 1, 5}, {300, 1, 2}}));
    t.Poll();
    EXPECT_TRUE(t.subscribe.Take().empty());  // once per recovery
    EXPECT_NE(t.h.LogText().find("Subscriptions sent again: 2"), std::string::npos);

    // A change left waiting by a failed send goes with the session.
    t.h.record.abortEvent.Set();
    t.Change(300, kAllTrades, 1);
    EXPECT_EQ(Subscribe(*t.h.client, false), -1);
    EXPECT_EQ(t.Pending(), 1u);
    t.h.client->Close(0, nullptr);
    t.h.record.abortEvent.Reset();
    t.Connect();
    EXPECT_TRUE(t.Current().empty());
    EXPECT_EQ(t.Pending(), 0u);
    t.Poll();
    EXPECT_TRUE(t.subscribe.Take().empty());
}

// The quotations of kind-17 securities the inquiry brought are subscribed by
// the poll after it, on their primary boards, with the changes alone.
TEST(SubscriptionRequest, TheQuotationsOfInquiredKind17SecuritiesAreSubscribed) {
    Session t;
    t.h.client->GetCache().Write([](CacheStores& c) {
        c.securities.MarkInquiredSecurity(300);
        return c.securities.MarkInquiredSecurity(999);  // not held: dropped
    });
    t.Poll();
    EXPECT_EQ(t.subscribe.Take(), (std::vector<Bytes>{{0x01, 0x2C, 0x00, 0x01, 0x01}}));
    EXPECT_EQ(t.Current(), (std::vector<CurrentSubscription>{{300, 1, 1}}));
    EXPECT_TRUE(
        t.h.client->GetCache().Read([](const CacheStores& c) { return c.securities.GetInquiredSecurities().empty(); }));
    t.Poll();
    EXPECT_TRUE(t.subscribe.Take().empty());
}

// Version 1, secid and board as words, the kind, the count as a word, then the
// position and the last value packed.
TEST(HistoryRequest, WritesOneEntryAndCountsAUseOnlyWhenSent) {
    Session t;
    auto uses = [&](uint8_t kind) {
        return t.h.client->GetCache().Read([&](const CacheStores& c) {
            const CSecurity* s = c.securities.Get(7);
            return s ? s->Symbols().GetSubscriptionCount(2, kind) : -1;
        });
    };
    EXPECT_EQ(GetHistoryData(*t.h.client, {7, 2, 5, -1, 300, 0}), 1u);
    EXPECT_EQ(t.history.Take(), (std::vector<Bytes>{{0x01, 0x00, 0x07, 0x00, 0x02, 0x05, 0x01, 0x2C, 0x18, 0x00}}));
    EXPECT_EQ(uses(5), 1);
    // Continued: the same use.
    EXPECT_EQ(GetHistoryData(*t.h.client, {7, 2, 5, 0, 65535, 0}), 1u);
    EXPECT_EQ(t.history.Take(), (std::vector<Bytes>{{0x01, 0x00, 0x07, 0x00, 0x02, 0x05, 0xFF, 0xFF, 0x00, 0x00}}));
    EXPECT_EQ(uses(5), 1);
    // A count of 0 ends a use.
    EXPECT_EQ(GetHistoryData(*t.h.client, {7, 2, 5, -1, 0, 0}), 1u);
    t.history.Take();
    EXPECT_EQ(uses(5), 0);

    // Not sent, not counted: a security the cache lacks, a failed exchange.
    EXPECT_EQ(GetHistoryData(*t.h.client, {999, 1, 1, -1, 10, 0}), 0u);
    EXPECT_TRUE(t.history.Take().empty());
    t.s.server.Misbehave(Misbehaviour::Bye, 1, 0, RQ_HISTORY_EXT);
    EXPECT_EQ(GetHistoryData(*t.h.client, {7, 2, 1, -1, 10, 0}), 0u);
    EXPECT_EQ(uses(1), 0);
    EXPECT_FALSE(t.h.client->IsSessionEstablished());
}

TEST(HistoryRequest, IsNotSentBeforeTheFirstSnapshot) {
    Session t(false);
    EXPECT_EQ(GetHistoryData(*t.h.client, {7, 1, 1, -1, 10, 0}), 0u);
    EXPECT_TRUE(t.history.Take().empty());
    EXPECT_TRUE(t.h.client->IsSessionEstablished());
}

// The filter byte, then per security its secid and board as words and the
// trade number packed; a list that needs two packets repeats the filter byte.
TEST(TicksRequest, WritesTheFilterThenTheEntriesAndSplitsWhereTheRoomEnds) {
    Session t;
    EXPECT_EQ(SubscribeTicks(*t.h.client, 1, {}), 1u);
    EXPECT_EQ(t.ticks.Take(), (std::vector<Bytes>{{0x01}}));
    const std::vector<TicksSubscriptionEntry> list{{7, 1, 100}, {300, 1, 0}};
    EXPECT_EQ(SubscribeTicks(*t.h.client, 0, list), 1u);
    EXPECT_EQ(t.ticks.Take(),
              (std::vector<Bytes>{{0x00, 0x00, 0x07, 0x00, 0x01, 0x41, 0x06, 0x01, 0x2C, 0x00, 0x01, 0x00}}));
    // Room for the filter byte and one entry of 16 bytes.
    t.h.record.packetSize = 17;
    EXPECT_EQ(SubscribeTicks(*t.h.client, 1, list), 1u);
    EXPECT_EQ(t.ticks.Take(),
              (std::vector<Bytes>{{0x01, 0x00, 0x07, 0x00, 0x01, 0x41, 0x06}, {0x01, 0x01, 0x2C, 0x00, 0x01, 0x00}}));
    // No room for an entry at all is a failure, not a loop.
    t.h.record.packetSize = 10;
    EXPECT_EQ(SubscribeTicks(*t.h.client, 1, list), 0u);
    EXPECT_TRUE(t.ticks.Take().empty());
    EXPECT_FALSE(t.h.client->IsSessionEstablished());
    EXPECT_NE(t.h.LogText().find("RQ_SUBSCRIBE_TICKS: send failed"), std::string::npos);
}

TEST(TicksRequest, IsNotSentBeforeTheFirstSnapshot) {
    Session t(false);
    EXPECT_EQ(SubscribeTicks(*t.h.client, 1, {{7, 1, 5}}), 0u);
    EXPECT_TRUE(t.ticks.Take().empty());
}

TEST(RpsRepoRequest, SendsTheModeByte) {
    Session t;
    {
        CWriteGuard g(t.h.client->GetLock());
        RpsRepoSubscribeRequest(*t.h.client, 3);
    }
    EXPECT_EQ(t.rpsRepo.Take(), (std::vector<Bytes>{{0x03}}));
}
