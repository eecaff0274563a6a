// The cache's writer of template events, which the template stores' walk feeds.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "cache/events/CacheEvents.h"

using namespace qxa;

// None without a subscriber of the kind: the queue keeps nothing for nobody.
TEST(CacheTemplateEvents, OneEventPerAllClientsSubscriberOfTheKind) {
    CCacheEvents events;
    EXPECT_FALSE(events.QueueTemplateEvent(4));
    events.SubscribeEvents({kAllClients, static_cast<int32_t>(kEventRate), 1}, 10);
    events.SubscribeEvents({5, static_cast<int32_t>(kEventTemplate), 2}, 20);
    EXPECT_FALSE(events.QueueTemplateEvent(4));
    EXPECT_EQ(events.GetQueuedEventCount(), 0u);
    events.SubscribeEvents({kAllClients, static_cast<int32_t>(kEventTemplate), 3}, 30);
    events.SubscribeEvents({kAllClients, static_cast<int32_t>(kEventTemplate), 4}, 40);
    EXPECT_TRUE(events.QueueTemplateEvent(4));
    const std::vector<CCacheEvent>& queued = events.GetQueuedEvents();
    ASSERT_EQ(queued.size(), 2u);
    for (std::size_t n = 0; n < queued.size(); ++n) {
        EXPECT_EQ(queued[n].kind, kEventTemplate);
        EXPECT_EQ(queued[n].subscriber, static_cast<int32_t>(3 + n));
        EXPECT_EQ(queued[n].key, 30u + 10u * n);
        EXPECT_EQ(queued[n].Body<CTemplateEventBody>()->templateId, 4);
    }
}
