/*
 * Exercises events, timers and the wait over several of them, with real threads and the monotonic
 * clock. An auto-reset event or a timer is consumed by the wait it satisfies, while a manual-reset
 * event stays signalled until Reset; the tests tell them apart by waiting again with a zero or
 * short timeout. WaitAny takes such objects as a list and answers with an index, so a place in the
 * list is also a priority. Waits that should succeed get a very long deadline, which turns a lost
 * wake-up into a failed check.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "platform/Tick.h"
#include "platform/WaitAny.h"
#include "platform/WaitableTimer.h"

using namespace qxa;

using namespace platform;

namespace {

constexpr int64_t kLong = 30000;  // a deadline that only a fault reaches

TEST(EventTest, AutoResetWakesOneWaiterAndIsConsumed) {
    Event event(EventMode::AutoReset);
    Event woke(EventMode::AutoReset);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&] {
            if (event.Wait(kLong)) {
                // Counted before woke is set, so a thread that has seen woke also sees the new
                // count.
                ++woken;
                woke.Set();
            }
        });
    }
    // The waiters need not be asleep yet: the signal is kept until one wait takes it.
    event.Set();
    ASSERT_TRUE(woke.Wait(kLong));
    // The second waiter must stay asleep: one Set, one wake-up.
    EXPECT_FALSE(woke.Wait(100));
    EXPECT_EQ(woken.load(), 1);
    EXPECT_FALSE(event.IsSet());

    // Releases the waiter that is still asleep; without this Set its join would last until the
    // deadline.
    event.Set();
    ASSERT_TRUE(woke.Wait(kLong));
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken.load(), 2);
}

// The event holds a state and not a count, so the second Set adds nothing and a single wait uses
// both up.
TEST(EventTest, SeveralSetsBeforeAWaitCountAsOne) {
    Event event(EventMode::AutoReset);
    event.Set();
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));
}

TEST(EventTest, ManualResetStaysSetUntilReset) {
    Event event(EventMode::ManualReset);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (event.Wait(kLong)) ++woken;
        });
    }
    // A thread that begins to wait after this Set passes as well, so the test need not know when
    // the threads have started.
    event.Set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken.load(), 3);
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Reset());
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.Wait(0));
}

// A manual-reset event answers IsSet from memory: whatever Sets and Resets race,
// the answer agrees with what a wait finds once they are over.
TEST(EventTest, ManualResetLookAgreesWithTheWait) {
    Event event(EventMode::ManualReset);
    for (int round = 0; round < 50; ++round) {
        std::thread setter([&] {
            for (int i = 0; i < 20; ++i) event.Set();
        });
        std::thread resetter([&] {
            for (int i = 0; i < 20; ++i) event.Reset();
        });
        setter.join();
        resetter.join();
        // A wait on a manual-reset event does not change it, so the order in which the two
        // arguments are evaluated makes no difference. Which state the race ends in is left open;
        // only the agreement counts.
        EXPECT_EQ(event.IsSet(), event.Wait(0));
    }
    Event initially(EventMode::ManualReset, true);
    EXPECT_TRUE(initially.IsSet());
}

// Seeing the event signalled, by a wait or by a look, orders what the setter
// wrote before Set (the race detector checks this build by build).
TEST(EventTest, SetPublishesToWaitersAndLookers) {
    for (const bool look : {false, true}) {
        Event event(EventMode::ManualReset);
        // Deliberately a plain int: the event alone orders the write before the read. The join
        // comes after the read and so cannot hide a missing order.
        int payload = 0;
        std::thread setter([&] {
            payload = 42;
            event.Set();
        });
        bool seen = false;
        if (look) {
            const uint64_t deadline = MonotonicMilliseconds() + kLong;
            while (!(seen = event.IsSet()) && MonotonicMilliseconds() < deadline) std::this_thread::yield();
        } else {
            seen = event.Wait(kLong);
        }
        ASSERT_TRUE(seen);
        EXPECT_EQ(payload, 42);
        setter.join();
    }
}

// A waiter the Set wakes looks at once: the look must agree with the wake
// (a status built from the look would otherwise miss the very event it reports).
TEST(EventTest, AWaiterWokenByASetFindsItSet) {
    int missed = 0;
    for (int round = 0; round < 300; ++round) {
        Event event(EventMode::ManualReset);
        bool seen = false;
        std::atomic<bool> started{false};
        std::thread waiter([&] {
            // Spinning on the descriptor sees the Set the moment it lands.
            const uint64_t deadline = MonotonicMilliseconds() + kLong;
            // Lets the main thread hold back its Set until this one is running, so that the Set
            // usually lands during the spin.
            started = true;
            while (!event.Wait(0) && MonotonicMilliseconds() < deadline) {
            }
            seen = event.IsSet();
        });
        while (!started) std::this_thread::yield();
        event.Set();
        waiter.join();
        if (!seen) ++missed;
    }
    EXPECT_EQ(missed, 0);
}

TEST(EventTest, InitiallySetAndTimeOut) {
    Event set(EventMode::AutoReset, true);
    EXPECT_TRUE(set.Wait(0));
    Event unset(EventMode::ManualReset);
    const uint64_t start = MonotonicMilliseconds();
    EXPECT_FALSE(unset.Wait(50));
    // The wait may last longer than asked on a busy machine, but never shorter, so only the lower
    // bound is checked.
    EXPECT_GE(MonotonicMilliseconds() - start, 50u);
}

TEST(WaitAnyTest, LowestSignalledIndexWinsAndOnlyTheWinnerIsConsumed) {
    Event a(EventMode::AutoReset), b(EventMode::AutoReset), c(EventMode::ManualReset);
    a.Set();
    b.Set();
    c.Set();
    // All three are signalled. The first call answers 0 and consumes a, the next answers 1 and
    // consumes b, and then c answers 2 each time until it is reset.
    EXPECT_EQ(WaitAny({&a, &b, &c}, 0), 0);
    EXPECT_FALSE(a.IsSet());
    EXPECT_TRUE(b.IsSet());
    EXPECT_EQ(WaitAny({&a, &b, &c}, 0), 1);
    EXPECT_EQ(WaitAny({&a, &b, &c}, 0), 2);
    EXPECT_EQ(WaitAny({&a, &b, &c}, 0), 2);  // manual-reset stays signalled
    c.Reset();
    EXPECT_EQ(WaitAny({&a, &b, &c}, 0), kWaitTimeout);
}

TEST(WaitAnyTest, TimeOutAndFailureAreDistinct) {
    Event a(EventMode::AutoReset);
    const uint64_t start = MonotonicMilliseconds();
    EXPECT_EQ(WaitAny({&a}, 30), kWaitTimeout);
    EXPECT_GE(MonotonicMilliseconds() - start, 30u);
    // A null entry, an empty list and a list one longer than kMaxWaitObjects are errors, reported
    // at once and with another value than a time-out.
    EXPECT_EQ(WaitAny({&a, nullptr}, 0), kWaitFailed);
    EXPECT_EQ(WaitAny(std::span<Waitable* const>(), 0), kWaitFailed);
    std::vector<Waitable*> tooMany(kMaxWaitObjects + 1, &a);
    EXPECT_EQ(WaitAny(tooMany, 0), kWaitFailed);
    EXPECT_NE(kWaitTimeout, kWaitFailed);
}

TEST(WaitAnyTest, WakesOnASignalFromAnotherThread) {
    Event stop(EventMode::ManualReset), work(EventMode::AutoReset);
    std::thread signaller([&] { work.Set(); });
    // The answer is 1 whether the Set lands before the wait or during it. The wait consumes work,
    // so the next call can only be ended by stop.
    EXPECT_EQ(WaitAny({&stop, &work}, kLong), 1);
    signaller.join();
    std::thread stopper([&] { stop.Set(); });
    EXPECT_EQ(WaitAny({&stop, &work}, kLong), 0);
    stopper.join();
}

TEST(WaitableTimerTest, OneShotFiresOnce) {
    WaitableTimer timer;
    // Read before the timer is armed, so the measured time cannot come out shorter than the real
    // delay.
    const uint64_t start = MonotonicMilliseconds();
    ASSERT_TRUE(timer.SetOnce(20));
    // Not before its time; a loaded machine may well have let the time pass already.
    if (timer.IsSignalled()) {
        EXPECT_GE(MonotonicMilliseconds() - start, 19u);
    }
    EXPECT_TRUE(timer.Wait(kLong));
    EXPECT_GE(MonotonicMilliseconds() - start, 19u);  // the monotonic tick is whole milliseconds
    // Sixty milliseconds is three times the delay, enough for a wrongly repeated expiry to show.
    EXPECT_FALSE(timer.Wait(60));
}

TEST(WaitableTimerTest, DueTimeZeroFiresAtOnce) {
    WaitableTimer timer;
    ASSERT_TRUE(timer.SetOnce(0));
    EXPECT_TRUE(timer.Wait(kLong));
    EXPECT_FALSE(timer.Wait(0));
}

TEST(WaitableTimerTest, PeriodicFiresUntilCancelled) {
    WaitableTimer timer;
    ASSERT_TRUE(timer.SetPeriodic(5, 10));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(timer.Wait(kLong)) << i;
    ASSERT_TRUE(timer.Cancel());
    // An expiry may have come between the third wait and Cancel; it must be dropped too. The wait
    // spans five periods of 10 ms, so a timer still running would be noticed.
    EXPECT_FALSE(timer.Wait(50));
    // A period of zero is refused.
    EXPECT_FALSE(timer.SetPeriodic(5, 0));
}

TEST(WaitableTimerTest, ReArmingDropsAnUnconsumedExpiry) {
    WaitableTimer timer;
    ASSERT_TRUE(timer.SetOnce(0));
    const uint64_t deadline = MonotonicMilliseconds() + kLong;
    while (!timer.IsSignalled() && MonotonicMilliseconds() < deadline) std::this_thread::yield();
    ASSERT_TRUE(timer.IsSignalled());
    // The first expiry has been seen but not consumed. Were it kept, the next wait would return at
    // once instead of at the new due time.
    ASSERT_TRUE(timer.SetOnce(kLong));
    EXPECT_FALSE(timer.IsSignalled());
}

TEST(WaitableTimerTest, TakesPartInWaitAnyByIndex) {
    Event shutdown(EventMode::ManualReset), command(EventMode::AutoReset);
    WaitableTimer timer;
    ASSERT_TRUE(timer.SetOnce(10));
    EXPECT_EQ(WaitAny({&shutdown, &command, &timer}, kLong), 2);
    ASSERT_TRUE(timer.SetOnce(0));
    const uint64_t deadline = MonotonicMilliseconds() + kLong;
    while (!timer.IsSignalled() && MonotonicMilliseconds() < deadline) std::this_thread::yield();
    // The timer is already signalled when command is set, yet command wins through its lower
    // index. The timer's expiry is not lost: the second call returns it.
    command.Set();
    EXPECT_EQ(WaitAny({&shutdown, &command, &timer}, 0), 1);
    EXPECT_EQ(WaitAny({&shutdown, &command, &timer}, 0), 2);
}

// Many threads setting and waiting at once: every Set that is waited for is
// seen exactly once, and nothing races.
TEST(EventTest, ConcurrentSettersAndWaiters) {
    Event event(EventMode::AutoReset);
    Event stop(EventMode::ManualReset);
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&] {
            while (WaitAny({&stop, &event}, kLong) == 1) ++taken;
        });
    }
    for (int i = 0; i < 200; ++i) {
        event.Set();
        // Sets without a wait between them merge into one, so each round holds the next Set back
        // until the count has passed i. Otherwise fewer than 200 would be taken.
        const uint64_t deadline = MonotonicMilliseconds() + kLong;
        while (taken.load() <= i && MonotonicMilliseconds() < deadline) std::this_thread::yield();
    }
    // Stop stands first in the list and stays signalled, so this one Set ends all three threads.
    stop.Set();
    for (auto& t : threads) t.join();
    EXPECT_EQ(taken.load(), 200);
}

}  // namespace
