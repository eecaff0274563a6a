/*
 * Exercises the thread, event, lock and thread-local calls through handles held as locals of each
 * test. Apart from the locking loop, a routine gets a pointer to a record on the test's stack and
 * writes its outcome there; the test reads it after a join, or polls an atomic where it cannot
 * join first. The record must outlive the routine's last use of it, so blocked routines are
 * released and waited for before a test returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/SysLayer.h"
#include "platform/Event.h"
#include "platform/Tick.h"

using namespace qxa;

namespace {

struct Job {
    std::atomic<int> runs{0};
    // Manual reset keeps the event set, so it makes no difference whether the thread reaches its
    // wait before or after Set.
    platform::Event release{platform::EventMode::ManualReset};
    // Not atomic: the thread writes it and the test reads it only after a successful join.
    std::string seenName;
};

uint32_t CountRun(void* argument) {
    static_cast<Job*>(argument)->runs++;
    return 0;
}

uint32_t WaitForRelease(void* argument) {
    auto* job = static_cast<Job*>(argument);
    job->release.Wait(-1);
    // Must stay the last use of job: the test that closes its handle polls this counter and may
    // then destroy the record.
    job->runs++;
    return 0;
}

uint32_t NameItself(void* argument) {
    auto* job = static_cast<Job*>(argument);
    SysSetThreadName("<LogWr>");
    job->seenName = SysGetThreadName();
    return 0;
}

// Uses most of the promised 128 KiB of stack, plus some formatting.
uint32_t UseTheStack(void* argument) {
    // Takes 102400 of the 131072 bytes, leaving 28672 for the text, snprintf and the call frames.
    volatile char block[100 * 1024];
    std::memset(const_cast<char*>(block), 1, sizeof block);
    char text[256];
    // %f prints six decimals and block[4096] holds 1, so the text becomes "stack 3.250000 1".
    std::snprintf(text, sizeof text, "%s %f %d", "stack", 3.25, block[4096]);
    static_cast<Job*>(argument)->seenName = text;
    static_cast<Job*>(argument)->runs++;
    return 0;
}

TEST(SysThreadTest, CreateRunsTheRoutineAndJoinClosesTheHandle) {
    Job job;
    SysThreadHandle handle;
    ASSERT_TRUE(SysCreateThread(&handle, CountRun, &job));
    ASSERT_TRUE(handle);
    EXPECT_TRUE(SysJoinThread(&handle, -1));
    EXPECT_FALSE(handle);
    EXPECT_EQ(job.runs.load(), 1);
    EXPECT_FALSE(SysJoinThread(&handle, 1));  // no handle any more
    EXPECT_FALSE(SysCreateThread(&handle, nullptr, &job));
}

TEST(SysThreadTest, JoinTimesOutAndKeepsTheHandle) {
    Job job;
    SysThreadHandle handle;
    ASSERT_TRUE(SysCreateThread(&handle, WaitForRelease, &job));
    const uint64_t start = platform::MonotonicMilliseconds();
    // Timeouts are in seconds: 0.05 here is the 50 milliseconds checked below.
    EXPECT_FALSE(SysJoinThread(&handle, 0.05));
    EXPECT_GE(platform::MonotonicMilliseconds() - start, 50u);
    EXPECT_TRUE(handle);
    EXPECT_FALSE(SysTerminateThread(&handle, 5));  // never killed
    EXPECT_TRUE(handle);
    // The thread was still blocked until here, so the join that follows and the count of 1 show
    // that neither failed call ended it.
    job.release.Set();
    EXPECT_TRUE(SysJoinThread(&handle, 10));
    EXPECT_EQ(job.runs.load(), 1);
}

TEST(SysThreadTest, ClosingTheHandleLetsTheThreadFinish) {
    Job job;
    SysThreadHandle handle;
    ASSERT_TRUE(SysCreateThread(&handle, WaitForRelease, &job));
    SysCloseHandle(&handle);
    EXPECT_FALSE(handle);
    job.release.Set();
    // With the handle gone there is nothing to join, so the counter is polled; the deadline turns
    // a lost thread into a failed check instead of a hang.
    const uint64_t deadline = platform::MonotonicMilliseconds() + 10000;
    while (job.runs.load() == 0 && platform::MonotonicMilliseconds() < deadline) SysSleep(0.001);
    EXPECT_EQ(job.runs.load(), 1);
}

struct SelfJoin {
    SysThreadHandle handle;
    // Holds the routine back until SysCreateThread has returned, so that it doesn't read the
    // handle while it is still being filled in.
    platform::Event stored{platform::EventMode::ManualReset};
    // -1 while there is no answer, 0 when the join was refused, 1 when it succeeded.
    std::atomic<int> result{-1};
};

uint32_t JoinSelf(void* argument) {
    auto* self = static_cast<SelfJoin*>(argument);
    self->stored.Wait(-1);
    self->result = SysJoinThread(&self->handle, -1) ? 1 : 0;  // must not wait for itself
    return 0;
}

TEST(SysThreadTest, ThreadCannotJoinItself) {
    SelfJoin self;
    ASSERT_TRUE(SysCreateThread(&self.handle, JoinSelf, &self));
    self.stored.Set();
    const uint64_t deadline = platform::MonotonicMilliseconds() + 10000;
    while (self.result.load() < 0 && platform::MonotonicMilliseconds() < deadline) SysSleep(0.001);
    EXPECT_EQ(self.result.load(), 0);
    // The refused self-join must leave the handle usable for a join from outside.
    EXPECT_TRUE(SysJoinThread(&self.handle, 10));
}

TEST(SysThreadTest, RoutineGetsItsStackAndARecord) {
    Job job;
    SysThreadHandle handle;
    ASSERT_TRUE(SysCreateThread(&handle, UseTheStack, &job));
    ASSERT_TRUE(SysJoinThread(&handle, 30));
    EXPECT_EQ(job.runs.load(), 1);
    EXPECT_EQ(job.seenName, "stack 3.250000 1");

    ASSERT_TRUE(SysCreateThread(&handle, NameItself, &job));
    ASSERT_TRUE(SysJoinThread(&handle, 30));
    EXPECT_EQ(job.seenName, "<LogWr>");
}

TEST(SysEventTest, AutoResetEventThroughHandles) {
    SysEventHandle event;
    // An empty handle is refused by both calls, even with a zero timeout.
    EXPECT_FALSE(SysSetEvent(&event));
    EXPECT_FALSE(SysWaitEvent(&event, 0));
    ASSERT_EQ(SysCreateEvent(&event), &event);
    ASSERT_TRUE(event);
    EXPECT_FALSE(SysWaitEvent(&event, 0.01));
    EXPECT_TRUE(SysSetEvent(&event));
    EXPECT_TRUE(SysWaitEvent(&event, 1));
    EXPECT_FALSE(SysWaitEvent(&event, 0));  // consumed
    EXPECT_TRUE(SysSetEvent(&event));
    EXPECT_TRUE(SysResetEvent(&event));
    // The reset discarded the pending signal, so a wait that does not block finds nothing.
    EXPECT_FALSE(SysWaitEvent(&event, 0));
    SysCloseHandle(&event);
    EXPECT_FALSE(event);
}

// A re-entrant hold, which the analysis does not allow for.
void EnterTwiceAndLeave(platform::CriticalSection* cs) QXA_NO_THREAD_SAFETY_ANALYSIS {
    SysEnterCriticalSectionRef(cs);
    SysEnterCriticalSectionRef(cs);  // re-entrant
    SysLeaveCriticalSectionRef(cs);
    SysLeaveCriticalSectionRef(cs);
}

TEST(SysLockTest, ProcessLockAndCriticalSections) {
    platform::CriticalSection cs;
    ASSERT_EQ(SysInitCriticalSection(&cs), &cs);
    EnterTwiceAndLeave(&cs);
    // Not held any more: another thread gets it at once.
    bool entered = false;
    // The check needs a second thread: with a re-entrant lock, this one could enter even if a hold
    // had been left behind.
    std::thread([&cs, &entered] {
        if (cs.TryEnter()) {
            entered = true;
            cs.Leave();
        }
    }).join();
    EXPECT_TRUE(entered);
    SysDeleteCriticalSection(&cs);

    // Two threads incrementing under the process-wide lock.
    static int counter = 0;
    // Static, so the lambda needs no capture and still converts to a plain routine pointer; set to
    // 0 again in case the test is repeated in one process.
    counter = 0;
    auto work = [](void*) -> uint32_t {
        for (int i = 0; i < 10000; ++i) {
            // Taken and released on each pass, so the two threads can interleave; a lost increment
            // would leave the total below 2 x 10000.
            SysLockGuard guard;
            ++counter;
        }
        return 0;
    };
    SysThreadHandle a, b;
    ASSERT_TRUE(SysCreateThread(&a, work, nullptr));
    ASSERT_TRUE(SysCreateThread(&b, work, nullptr));
    ASSERT_TRUE(SysJoinThread(&a, -1));
    ASSERT_TRUE(SysJoinThread(&b, -1));
    EXPECT_EQ(counter, 20000);
}

TEST(SysTlsTest, SlotsArePerThread) {
    SysTlsSlot slot;
    ASSERT_TRUE(SysTlsAlloc(&slot));
    int mine = 1;
    EXPECT_TRUE(SysTlsSetValue(&slot, &mine));
    EXPECT_EQ(SysTlsGetValue(&slot), &mine);
    struct Probe {
        SysTlsSlot* slot;
        // Starts as &mine, so a null afterwards proves that the thread wrote what it read from its
        // own slot.
        void* seen;
    } probe{&slot, &mine};
    SysThreadHandle handle;
    ASSERT_TRUE(SysCreateThread(
        &handle,
        [](void* p) -> uint32_t {
            auto* shared = static_cast<Probe*>(p);
            shared->seen = SysTlsGetValue(shared->slot);
            return 0;
        },
        &probe));
    ASSERT_TRUE(SysJoinThread(&handle, -1));
    EXPECT_EQ(probe.seen, nullptr);
    EXPECT_TRUE(SysTlsFree(&slot));
    EXPECT_FALSE(SysTlsSetValue(&slot, &mine));
}

}  // namespace
