// The older subscription forms: one item at a time, and the whole set sent
// again with the candle histories in use, as the server sees them.
#include <gtest/gtest.h>

#include <mutex>

#include "automation/Scripted.h"
#include "cache/SubscriptionOps.h"
#include "automation/ServerWrappers.h"
#include "tradeclient/LegacySubscriptions.h"

using namespace autotest;

namespace {

struct Subscribes {
    std::mutex lock;
    std::vector<Bytes> bodies;

    explicit Subscribes(testserver::TestServer& server, uint8_t code = RQ_SUBSCRIBE) {
        server.SetHandler(
            code, [this](testserver::Connection&, CSocketStream& in, CSocketStream&, testserver::ReplyOptions&) {
                const uint32_t n = in.GetDataEnd() - in.GetCursor();
                Bytes body(n);
                if (n) in.ReadBytes(n, body.data(), false);
                std::lock_guard<std::mutex> g(lock);
                bodies.push_back(body);
            });
    }
    std::vector<Bytes> Bodies() {
        std::lock_guard<std::mutex> g(lock);
        return bodies;
    }
};

}  // namespace

TEST(LegacySubscriptions, OneItemThenTheWholeSetAgain) {
    Session t;
    Subscribes sent(t.s.server);
    CTSClient& c = t.Client();
    c.GetCache().Write([](CacheStores& s) { mdtest::FillMarket(s); });
    CSubscribeItem item;
    item.secid = mdtest::kShare;
    item.quotations = 1;
    item.allTrades = 1;
    EXPECT_EQ(SubscribeOne(c, item), 1);
    // The same item again changes nothing the server sees.
    EXPECT_EQ(SubscribeOne(c, item), 1);
    item.secid = mdtest::kUnknown;
    EXPECT_EQ(SubscribeOne(c, item), 1);
    EXPECT_EQ(sent.Bodies(), (std::vector<Bytes>{J({W(1), W(1), {5}}), Bytes{}}));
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
