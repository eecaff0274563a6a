// The candle and deal parts of a full subscription run against the test
// server, with the request bodies and the deal replies written out by hand.
#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <stdexcept>

#include "cache/securities/PendingCandles.h"
#include "common/Log.h"
#include "support/LogFiles.h"
#include "tradeclient/Harness.h"
#include "tradeclient/MarketEventBytes.h"
#include "tradeclient/requests/SubscriptionRequests.h"

using namespace qxa;
using namespace tstest;
using mdtest::Bytes;
using mdtest::J;
using mdtest::P;
using mdtest::P64;
using mdtest::W;

namespace {

// What a code received, and the replies it answers with in turn (the last again).
struct Script {
    std::mutex lock;
    std::vector<Bytes> bodies;
    std::deque<Bytes> replies{Bytes{}};

    Script(testserver::TestServer& server, uint8_t code) {
        server.SetHandler(
            code, [this](testserver::Connection&, CSocketStream& in, CSocketStream& out, testserver::ReplyOptions&) {
                const uint32_t n = in.GetDataEnd() - in.GetCursor();
                Bytes body(n);
                if (n) in.ReadBytes(n, body.data(), false);
                std::lock_guard<std::mutex> g(lock);
                bodies.push_back(body);
                const Bytes reply = replies.front();
                if (replies.size() > 1) replies.pop_front();
                if (!reply.empty()) out.WriteBytes(static_cast<uint32_t>(reply.size()), reply.data(), false);
            });
    }
    std::vector<Bytes> Bodies() {
        std::lock_guard<std::mutex> g(lock);
        return bodies;
    }
};

struct Batches final : IMainDataSink {
    size_t batches = 0;
    size_t trades = 0;
    void OnCallbackAtom(CMainData& batch, bool) override {
        ++batches;
        trades += batch.m_AllTrades.size();
    }
    void OnSnapshotDone() override {}
    void SendMarketOrderPermit(uint16_t, bool) override {}
};

struct Session {
    Server s;
    Harness h;
    Session() {
        EXPECT_EQ(h.Login(s.Port()), 0);
        CWriteGuard g(h.client->GetLock());
        h.client->OnSnapshotAccepted();
        h.client->GetCache().Write([](CacheStores& c) { mdtest::FillMarket(c); });
    }
};

// A deal as the all-trades reader reads it, in its block.
Bytes Deal(int64_t number) {
    const Bytes body = J({W(mdtest::kShare), W(1), P64(number), P(1000), P(250), P(3), W(0)});
    return J({W(static_cast<uint16_t>(body.size())), body});
}

}  // namespace

// Entries of a security the cache does not hold are dropped; a change that
// leaves the server's state as it is only moves the count.
TEST(SubscriptionParts, PendingCandles) {
    Session t;
    Script history(t.s.server, RQ_HISTORY_EXT);
    CTSClient& c = *t.h.client;
    c.GetCache().Write([](CacheStores& s) {
        s.pendingCandles.Add({mdtest::kShare, 1, 1, 1, 50, -1, 0});
        s.pendingCandles.Add({mdtest::kUnknown, 1, 1, 1, 50, -1, 0});
        s.pendingCandles.Add({mdtest::kShare, 1, 2, -1, 0, -1, 0});
        s.pendingCandles.Add({mdtest::kShare, 1, 1, 1, 70, 0, 0});
    });
    EXPECT_EQ(Subscribe(c, false), 0);
    EXPECT_EQ(history.Bodies(), (std::vector<Bytes>{J({{1},
                                                       W(1),
                                                       W(1),
                                                       {1},
                                                       W(50),
                                                       P(-1),
                                                       P(0),  //
                                                       {1},
                                                       W(1),
                                                       W(1),
                                                       {1},
                                                       W(70),
                                                       P(0),
                                                       P(0)})}));
    const auto [count, empty] = c.GetCache().Read([](const CacheStores& s) {
        const CSecurity* share = s.securities.Get(mdtest::kShare);
        return std::make_pair(share->Symbols().GetSubscriptionCount(1, 1), s.pendingCandles.Empty());
    });
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(empty);
    // Only the full run sends candles.
    c.GetCache().Write([](CacheStores& s) { s.pendingCandles.Add({mdtest::kShare, 1, 1, -1, 0, -1, 0}); });
    EXPECT_EQ(Subscribe(c, true), 0);
    EXPECT_EQ(history.Bodies().size(), 1u);
}

// Off by default; with a switch on and its market open, the deals load once,
// in as many replies as the series takes, into a batch of their own.
TEST(SubscriptionParts, DealsLoadOnce) {
    Session t;
    Script deals(t.s.server, RQ_GET_RPSREPO);
    deals.replies = {J({Deal(1), Deal(2)}), J({Deal(3), W(65535)})};
    Batches sink;
    CTSClient& c = *t.h.client;
    c.SetMainDataSink(&sink);
    c.GetCache().Write([](CacheStores& s) { s.session.serverRights = 1u << 1; });
    EXPECT_EQ(Subscribe(c, false), 0);
    EXPECT_TRUE(deals.Bodies().empty());
    t.h.record.dealSwitchA = true;
    t.h.record.dealSwitchB = true;
    EXPECT_EQ(Subscribe(c, true), 0);
    EXPECT_TRUE(deals.Bodies().empty());
    EXPECT_EQ(Subscribe(c, false), 0);
    EXPECT_EQ(deals.Bodies(), (std::vector<Bytes>{{3}, {3}}));
    EXPECT_EQ(sink.batches, 2u);
    EXPECT_EQ(sink.trades, 3u);
    EXPECT_EQ(t.h.record.dealsLoadedFirst, 1);
    EXPECT_EQ(t.h.record.dealsLoadedSecond, 0);
    EXPECT_EQ(Subscribe(c, false), 0);
    EXPECT_EQ(deals.Bodies().size(), 2u);
    c.SetMainDataSink(nullptr);
}

// What the output throws costs it the batch, not the session: the text goes
// to the library's log and the deals' loading goes on.
TEST(SubscriptionParts, AnOutputThatThrowsKeepsTheSession) {
    struct Throwing final : IMainDataSink {
        size_t batches = 0;
        void OnCallbackAtom(CMainData&, bool) override {
            if (++batches == 1) throw std::runtime_error("boom");
            throw 7;
        }
        void OnSnapshotDone() override {}
        void SendMarketOrderPermit(uint16_t, bool) override {}
    };
    testsupport::TempDir dir;
    xclog::InitLogSinks(dir.path().string(), 3);
    Session t;
    Script deals(t.s.server, RQ_GET_RPSREPO);
    deals.replies = {J({Deal(1)}), J({Deal(2), W(65535)})};
    Throwing sink;
    CTSClient& c = *t.h.client;
    c.SetMainDataSink(&sink);
    t.h.record.dealSwitchA = true;
    c.GetCache().Write([](CacheStores& s) { s.session.serverRights = 1u << 1; });
    EXPECT_EQ(Subscribe(c, false), 0);
    c.SetMainDataSink(nullptr);
    xclog::RemoveAllSinks();
    EXPECT_EQ(deals.Bodies().size(), 2u);
    EXPECT_EQ(sink.batches, 2u);
    EXPECT_TRUE(c.IsSessionEstablished());
    std::string logged;
    for (const auto& entry : testsupport::fs::directory_iterator(dir.path()))
        for (const std::string& line : testsupport::Lines(entry.path())) logged += line + "\n";
    EXPECT_NE(logged.find("PM function exception: boom"), std::string::npos) << logged;
    EXPECT_NE(logged.find("PM function unknown exception"), std::string::npos) << logged;
}

TEST(SubscriptionParts, CutDealEndsTheSession) {
    Session t;
    Script deals(t.s.server, RQ_GET_RPSREPO);
    deals.replies = {J({W(40), {1, 2}})};
    t.h.record.dealSwitchA = true;
    CTSClient& c = *t.h.client;
    c.GetCache().Write([](CacheStores& s) { s.session.serverRights = 1u << 6; });
    EXPECT_EQ(Subscribe(c, false), -1);
    // The all-trades reader's own text: the deal is read as that reader reads it.
    EXPECT_NE(t.h.LogText().find("NEW_MTRADE: incorrect buffer"), std::string::npos) << t.h.LogText();
    EXPECT_FALSE(c.IsSessionEstablished());
}
