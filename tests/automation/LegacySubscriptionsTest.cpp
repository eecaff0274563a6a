// The older subscription forms: one item at a time, and the whole set sent
// again with the candle histories in use, as the server sees them.
#include <gtest/gtest.h>

#include <mutex>

#include "automation/Scripted.h"
#include "cache/ops/SubscriptionOps.h"
#include "automation/ServerWrappers.h"
#include "tradeclient/requests/LegacySubscriptions.h"

using namespace autotest;

namespace {

struct Subscribes {
    std::mutex lock;
    std::vector<Bytes> bodies;
    bool answerWithData = false;

    explicit Subscribes(testserver::TestServer& server, uint8_t code = RQ_SUBSCRIBE) {
        server.SetHandler(
            code, [this](testserver::Connection&, CSocketStream& in, CSocketStream& out, testserver::ReplyOptions&) {
                const uint32_t n = in.GetDataEnd() - in.GetCursor();
                Bytes body(n);
                if (n) in.ReadBytes(n, body.data(), false);
                std::lock_guard<std::mutex> g(lock);
                bodies.push_back(body);
                if (answerWithData) out.WriteByte(1);
            });
    }
    void AnswerWithData() {
        std::lock_guard<std::mutex> g(lock);
        answerWithData = true;
    }
    std::vector<Bytes> Bodies() {
        std::lock_guard<std::mutex> g(lock);
        return bodies;
    }
};

// A session on the sample market whose subscription requests are recorded, and
// an item of its share.
struct Market {
    Session t;
    Subscribes sent{t.s.server};
    CTSClient& c = t.Client();
    CSubscribeItem item;
    explicit Market(bool snapshot = true) : t(snapshot) {
        c.GetCache().Write([](CacheStores& s) { mdtest::FillMarket(s); });
        item.secid = mdtest::kShare;
    }
};

}  // namespace

TEST(LegacySubscriptions, OneItemThenTheWholeSetAgain) {
    Market m;
    auto& [t, sent, c, item] = m;
    item.quotations = 1;
    item.allTrades = 1;
    EXPECT_EQ(SubscribeOne(c, item), 1);
    // The same item again sends nothing; its changes are counted as they are.
    EXPECT_EQ(SubscribeOne(c, item), 1);
    item.secid = mdtest::kUnknown;
    EXPECT_EQ(SubscribeOne(c, item), 1);
    EXPECT_EQ(sent.Bodies(), (std::vector<Bytes>{J({W(1), W(1), {5}})}));
    const auto counts = c.GetCache().Read([](const CacheStores& s) {
        const CSecurity* share = s.securities.Get(mdtest::kShare);
        return std::make_pair(share->GetQuotationsCount(1), share->GetAllTradesCount(1));
    });
    EXPECT_EQ(counts, std::make_pair(2, 2));
    // Two uses of the quotations given back leave only the trades.
    item.secid = mdtest::kShare;
    item.quotations = -2;
    item.allTrades = 0;
    EXPECT_EQ(SubscribeOne(c, item), 1);
    EXPECT_EQ(sent.Bodies().back(), J({W(1), W(1), {4}}));
    item.quotations = 2;
    EXPECT_EQ(SubscribeOne(c, item), 1);
    EXPECT_EQ(sent.Bodies().back(), J({W(1), W(1), {5}}));
    c.GetCache().Write([](CacheStores& s) { NoteHistoryRequest(s, mdtest::kShare, 1, 1, -1, 50); });
    ResubscribeAll(c);
    EXPECT_EQ(sent.Bodies().back(), J({W(1), W(1), {5}}));
    EXPECT_EQ(t.Sent(RQ_HISTORY), (std::vector<Bytes>{J({W(1), {1}, W(100), P(-1)})}));
    // A history reply that carries data ends the session.
    t.Reply(RQ_HISTORY, {{1}});
    ResubscribeAll(c);
    EXPECT_TRUE(t.Has("RQ_HISTORY incorrect server response"));
    EXPECT_FALSE(c.IsSessionEstablished());
}

// A subscription reply that carries data ends the session before any history goes out.
TEST(LegacySubscriptions, ASubscriptionReplyWithDataEndsTheWholeSet) {
    Market m;
    auto& [t, sent, c, item] = m;
    item.allTrades = 1;
    EXPECT_EQ(SubscribeOne(c, item), 1);
    c.GetCache().Write([](CacheStores& s) { NoteHistoryRequest(s, mdtest::kShare, 1, 1, -1, 50); });
    sent.AnswerWithData();
    ResubscribeAll(c);
    EXPECT_TRUE(t.Has("RQ_SUBSCRIBE incorrect server response"));
    EXPECT_FALSE(c.IsSessionEstablished());
    EXPECT_TRUE(t.Sent(RQ_HISTORY).empty());
}

// Before the first snapshot an item waits in the pending list: nothing is sent or counted yet.
TEST(LegacySubscriptions, BeforeTheSnapshotTheItemWaits) {
    Market m(false);
    auto& [t, sent, c, item] = m;
    item.quotations = 1;
    EXPECT_EQ(SubscribeOne(c, item), 1);
    EXPECT_TRUE(sent.Bodies().empty());
    const auto pending = c.GetCache().Read([](const CacheStores& s) { return s.pendingSubscriptions.Entries(); });
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].quotations, 1);
    EXPECT_EQ(pending[0].boardId, 1);
}

TEST(LegacySubscriptions, NothingWithoutASession) {
    tstest::Harness h;
    CSubscribeItem item;
    item.secid = 1;
    item.quotations = 1;
    EXPECT_EQ(SubscribeOne(*h.client, item), 1);
    EXPECT_TRUE(h.client->GetCache().Read([](const CacheStores& s) { return s.pendingSubscriptions.Empty(); }));
}

// The deal subscription: the caller's mode byte; a closed gate sends nothing.
TEST(LegacySubscriptions, DealSubscription) {
    Session t;
    Subscribes sent(t.s.server, RQ_RPSREPO_SUBSCR);
    automation::SubscribeRpsRepo(t.Client(), 3);
    EXPECT_EQ(sent.Bodies(), std::vector<Bytes>{Bytes{3}});
    t.Client().OnRequestFailure();
    automation::SubscribeRpsRepo(t.Client(), 3);
    EXPECT_EQ(sent.Bodies().size(), 1u);
}
