// The cache's event queue: nothing is queued for a kind without a subscriber,
// the queue has a bound, and the client-list events reach the subscribers of
// all clients and of each one.
#include "cache/events/ClientListEvents.h"

#include <gtest/gtest.h>

#include <string>

#include "cache/ops/ClientOps.h"
#include "cache/stores/CacheStores.h"
#include "model/FixedChars.h"

using namespace qxa;

namespace {

CClient Client(uint32_t id, const char* code) {
    CClient c;
    c.m_id = id;
    SetFixedChars(c.m_code, code);
    return c;
}

std::string CodeOf(const CCacheEvent& e) { return std::string(FixedCharsView(e.Body<CClientEventBody>()->clientCode)); }

}  // namespace

TEST(ClientListEvents, NothingIsQueuedWithoutASubscriber) {
    CacheStores s;
    PutClient(s, Client(1, "C1"));
    const std::size_t before = s.events.GetQueuedEventCount();
    QueueAllKind512Events(s, kAllClients);
    QueueAllKind512Events(s, 1);
    EXPECT_EQ(s.events.GetQueuedEventCount(), before);
}

TEST(ClientListEvents, AllClientsAndEachClientsSubscribers) {
    CacheStores s;
    PutClient(s, Client(1, "C1"));
    PutClient(s, Client(2, "C2"));
    s.events.SubscribeEvents({kAllClients, static_cast<int32_t>(kEventClient), 7}, 70);
    s.events.SubscribeEvents({1, static_cast<int32_t>(kEventClient), 8}, 80);
    s.events.SubscribeEvents({9, static_cast<int32_t>(kEventClient), 9}, 90);  // no such client
    s.events.SubscribeEvents({2, static_cast<int32_t>(kEventSecurity), 10}, 100);
    s.events.ClearQueue();
    QueueAllKind512Events(s, kAllClients);
    const auto& all = s.events.GetQueuedEvents();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].subscriber, 7);
    ASSERT_TRUE(all[0].HasBody());
    EXPECT_EQ(all[0].Body<CClientEventBody>()->allClients, 1);
    EXPECT_EQ(all[1].subscriber, 8);
    EXPECT_EQ(all[1].key, 80u);
    EXPECT_EQ(all[1].Body<CClientEventBody>()->allClients, 0);
    EXPECT_EQ(CodeOf(all[1]), "C1");

    s.events.ClearQueue();
    QueueAllKind512Events(s, 2);
    const auto& one = s.events.GetQueuedEvents();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].subscriber, 7);
    EXPECT_EQ(CodeOf(one[0]), "C2");
}

// A subscriber that never takes its events cannot make the queue grow without end.
TEST(CacheEventQueue, KeepsTheNewestUpToItsBound) {
    CCacheEvents events;
    const std::size_t total = CCacheEvents::kMaxQueuedEvents + 5;
    for (std::size_t i = 0; i < total; ++i) {
        CCacheEvent e;
        e.kind = kEventClient;
        e.key = i;
        events.QueueEvent(std::move(e));
    }
    ASSERT_EQ(events.GetQueuedEventCount(), CCacheEvents::kMaxQueuedEvents);
    EXPECT_EQ(events.GetQueuedEvents().front().key, 5u);
    EXPECT_EQ(events.GetQueuedEvents().back().key, total - 1);
}
