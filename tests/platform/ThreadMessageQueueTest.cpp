/*
 * Checks a message queue that belongs to the thread constructing it and is reached from other
 * threads by that thread's id. Posts go in through the queue or the id, the owner takes them out
 * without blocking, and an event tells it when there is something to take. The tests cover order,
 * missing owners, a second queue, the size limit and concurrent posters.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/ThreadId.h"
#include "platform/ThreadMessageQueue.h"
#include "platform/WaitAny.h"

using namespace qxa;

using namespace platform;

namespace {

TEST(ThreadMessageQueueTest, PostedByThreadIdAndTakenInOrderWithoutWaiting) {
    ThreadMessageQueue queue;
    EXPECT_EQ(queue.OwnerThreadId(), CurrentThreadId());
    ThreadMessage m;
    EXPECT_FALSE(queue.Take(m));
    EXPECT_FALSE(queue.NotEmptyEvent().IsSet());

    const uint32_t owner = queue.OwnerThreadId();
    std::thread poster([owner] {
        EXPECT_TRUE(ThreadMessageQueue::PostToThread(owner, {1075, 0, 0}));
        EXPECT_TRUE(ThreadMessageQueue::PostToThread(owner, {1078, 0, 42}));
    });
    // Joining before the next post fixes the order: 1075 and 1078 from the poster, then 1079 from
    // the owner.
    poster.join();
    EXPECT_TRUE(queue.Post({1079, 0, 0}));

    EXPECT_TRUE(queue.NotEmptyEvent().IsSet());
    ASSERT_TRUE(queue.Take(m));
    EXPECT_EQ(m.id, 1075u);
    ASSERT_TRUE(queue.Take(m));
    EXPECT_EQ(m.id, 1078u);
    EXPECT_EQ(m.lParam, 42);
    ASSERT_TRUE(queue.Take(m));
    EXPECT_EQ(m.id, 1079u);
    EXPECT_FALSE(queue.Take(m));
    EXPECT_FALSE(queue.NotEmptyEvent().IsSet());
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(ThreadMessageQueueTest, PostToAThreadWithoutQueueFails) {
    uint32_t goneId = 0;
    std::thread owner([&goneId] {
        ThreadMessageQueue queue;
        goneId = queue.OwnerThreadId();
    });
    owner.join();
    // The queue was destroyed when its thread's function ended, so the id no longer leads to one.
    EXPECT_FALSE(ThreadMessageQueue::PostToThread(goneId, {1074, 0, 0}));
    EXPECT_FALSE(ThreadMessageQueue::PostToThread(CurrentThreadId(), {1074, 0, 0}));
}

TEST(ThreadMessageQueueTest, OneQueuePerThread) {
    ThreadMessageQueue queue;
    EXPECT_THROW(ThreadMessageQueue second, std::logic_error);
    // The failed construction must not unregister the first queue.
    EXPECT_TRUE(ThreadMessageQueue::PostToThread(CurrentThreadId(), {1, 0, 0}));
}

TEST(ThreadMessageQueueTest, FullQueueRefusesPosts) {
    ThreadMessageQueue queue;
    for (std::size_t i = 0; i < ThreadMessageQueue::kMaxMessages; ++i) ASSERT_TRUE(queue.Post({1, 0, 0}));
    EXPECT_FALSE(queue.Post({2, 0, 0}));
    ThreadMessage m;
    // One take frees one place, so the next post is accepted again.
    ASSERT_TRUE(queue.Take(m));
    EXPECT_TRUE(queue.Post({3, 0, 0}));
}

// The owner waits on the queue's event among others and drains; posts from
// several threads keep each poster's order and none is lost.
TEST(ThreadMessageQueueTest, OwnerDrainsConcurrentPosters) {
    constexpr int kPosters = 4;
    constexpr int kEach = 500;
    ThreadMessageQueue queue;
    // Never set: it sits at index 0 so that a result of 1 can only mean the queue's event.
    Event stop(EventMode::ManualReset);
    const uint32_t owner = queue.OwnerThreadId();
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([owner, p] {
            for (int i = 0; i < kEach; ++i) {
                // The id carries the poster's number and lParam its running count, which lets the
                // owner check each poster's order separately.
                EXPECT_TRUE(ThreadMessageQueue::PostToThread(owner, {static_cast<uint32_t>(p), 0, i}));
            }
        });
    }
    std::vector<int64_t> next(kPosters, 0);
    int received = 0;
    while (received < kPosters * kEach) {
        const int r = WaitAny({&stop, &queue.NotEmptyEvent()}, 10000);
        ASSERT_EQ(r, 1);
        ThreadMessage m;
        // Drains until empty, since one wake-up can stand for many messages.
        while (queue.Take(m)) {
            ASSERT_LT(m.id, static_cast<uint32_t>(kPosters));
            EXPECT_EQ(m.lParam, next[m.id]);
            // Continues from the value received, so a gap is reported once: 7 arriving when 5 was
            // due fails, then 8 is expected.
            next[m.id] = m.lParam + 1;
            ++received;
        }
    }
    for (auto& t : posters) t.join();
    EXPECT_TRUE(queue.IsEmpty());
}

}  // namespace
