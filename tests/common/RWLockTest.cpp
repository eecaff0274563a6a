/*
 * Exercises CRWLock with its read and write guards, and CCritSecLock over a critical section.
 * Holder threads keep a lock in a chosen mode while the test thread reads GetState and HeldCount.
 * Most steps wait for a state to appear before checking it, so the order in which threads queue is
 * fixed by the test and not by the scheduler. The remaining tests cover re-entry, refused
 * upgrades, time-outs and a contended counter.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <semaphore>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/WaitFor.h"
#include "common/RWLock.h"

// These tests take the locks the ways the analysis forbids (a re-entrant hold, a
// refused upgrade, a section left by hand) to check what the locks do then.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wthread-safety-analysis"
#endif

using namespace qxa;

namespace {

// A thread that takes the lock in one mode, reports that it is in, and leaves
// when told to.
class Holder {
public:
    // The thread starts in the constructor's body, when every member it uses is already built. It
    // keeps a reference to the lock, so the lock must be declared before its holders and outlive
    // them.
    Holder(CRWLock& lock, bool shared, uint32_t timeoutMs = 0) : m_lock(lock) {
        m_thread = std::thread([this, shared, timeoutMs] {
            bool result = false;
            if (shared) {
                CReadGuard g(&m_lock, timeoutMs, &result);
                // Blocks inside the guard's scope: the lock stays held until Release, and the
                // guard's destructor then gives it back on the same thread.
                Inside(result);
            } else {
                CWriteGuard g(&m_lock, timeoutMs, &result);
                Inside(result);
            }
        });
    }
    // Lets a test end with a holder still inside. After Join the thread is no longer joinable and
    // nothing is left to do here.
    ~Holder() {
        if (m_thread.joinable()) {
            Release();
            m_thread.join();
        }
    }
    bool Entered() const { return m_entered.load(); }
    bool Result() const { return m_result.load(); }
    void Release() {
        // The exchange lets the semaphore be released once at most. Its count may not go above 1,
        // and both Join and the destructor call Release, possibly after a test has done so.
        if (!m_released.exchange(true)) m_go.release();
    }
    void Join() {
        Release();
        m_thread.join();
    }

private:
    void Inside(bool result) {
        // The result is stored before the flag, so a test that has seen Entered() reads the final
        // Result().
        m_result = result;
        m_entered = true;
        m_go.acquire();
    }
    CRWLock& m_lock;
    std::atomic<bool> m_entered{false}, m_result{false}, m_released{false};
    std::binary_semaphore m_go{0};
    std::thread m_thread;
};

bool IsFree(const CRWLock& lock) {
    const auto s = lock.GetState();
    return s.activeReaders == 0 && !s.writer && s.waitingReaders == 0 && s.waitingWriters == 0;
}

}  // namespace

TEST(RWLock, NestedSharedTouchesTheCoreOnlyAtTheEnds) {
    CRWLock lock;
    ASSERT_TRUE(lock.Lock(true));
    ASSERT_TRUE(lock.Lock(true));
    // activeReaders counts threads, HeldCount counts the calling thread's own holds: two nested
    // locks give 1 and 2. The first Unlock lowers only the latter.
    EXPECT_EQ(lock.GetState().activeReaders, 1u);
    EXPECT_EQ(lock.HeldCount(), 2u);
    lock.Unlock(true);
    EXPECT_EQ(lock.GetState().activeReaders, 1u);
    lock.Unlock(true);
    EXPECT_TRUE(IsFree(lock));
    EXPECT_EQ(lock.HeldCount(), 0u);
}

TEST(RWLock, SharedInsideExclusiveProceedsAndFreesTheLock) {
    CRWLock lock;
    {
        CWriteGuard w(&lock);
        CReadGuard r(&lock);  // would deadlock if it reached the core
        CWriteGuard w2(lock);
        EXPECT_TRUE(lock.GetState().writer);
        EXPECT_EQ(lock.GetState().activeReaders, 0u);
        // All three guards count as holds of this thread, though the lock shows one writer and no
        // reader.
        EXPECT_EQ(lock.HeldCount(), 3u);
    }
    EXPECT_TRUE(IsFree(lock));
    Holder other(lock, false);
    EXPECT_TRUE(WaitFor([&] { return other.Entered(); }));
}

TEST(RWLock, UpgradeFromSharedIsRefusedNotGranted) {
    CRWLock lock;
    Holder otherReader(lock, true);
    ASSERT_TRUE(WaitFor([&] { return otherReader.Entered(); }));
    {
        CReadGuard r(&lock);
        // A wait here could never end: the writer would need this thread's own shared hold to go
        // first. The call therefore returns false at once.
        EXPECT_FALSE(lock.Lock(false));
        bool result = true;
        {
            CWriteGuard w(&lock, 0, &result);
            EXPECT_FALSE(w.Owns());
        }
        EXPECT_FALSE(result);
        // With a result pointer the refused guard reports false and owns nothing; without one
        // there is nowhere to report, so it throws.
        EXPECT_THROW({ CWriteGuard w(&lock); }, std::logic_error);
        // Nothing changed: both readers still in, no writer.
        const auto s = lock.GetState();
        EXPECT_EQ(s.activeReaders, 2u);
        EXPECT_FALSE(s.writer);
        EXPECT_EQ(lock.HeldCount(), 1u);
    }
    otherReader.Join();
    EXPECT_TRUE(IsFree(lock));
}

TEST(RWLock, NewReaderWaitsBehindAWaitingWriter) {
    CRWLock lock;
    Holder r1(lock, true);
    ASSERT_TRUE(WaitFor([&] { return r1.Entered(); }));
    Holder w(lock, false);
    // The reader may start only once the writer is queued; started earlier, it could simply join
    // r1 and the test would show nothing.
    ASSERT_TRUE(WaitFor([&] { return lock.GetState().waitingWriters == 1; }));
    Holder r2(lock, true);
    ASSERT_TRUE(WaitFor([&] { return lock.GetState().waitingReaders == 1; }));
    EXPECT_FALSE(r2.Entered());
    EXPECT_FALSE(w.Entered());

    r1.Join();  // the last reader leaves: the writer goes first
    ASSERT_TRUE(WaitFor([&] { return w.Entered(); }));
    EXPECT_FALSE(r2.Entered());
    EXPECT_EQ(lock.GetState().waitingReaders, 1u);

    w.Join();
    ASSERT_TRUE(WaitFor([&] { return r2.Entered(); }));
    r2.Join();
    EXPECT_TRUE(IsFree(lock));
}

TEST(RWLock, HandOverGoesToOneWriterAtATimeThenToAllReaders) {
    CRWLock lock;
    Holder r0(lock, true);
    ASSERT_TRUE(WaitFor([&] { return r0.Entered(); }));
    Holder w1(lock, false), w2(lock, false);
    ASSERT_TRUE(WaitFor([&] { return lock.GetState().waitingWriters == 2; }));
    Holder r1(lock, true), r2(lock, true);
    ASSERT_TRUE(WaitFor([&] { return lock.GetState().waitingReaders == 2; }));

    r0.Join();
    ASSERT_TRUE(WaitFor([&] { return w1.Entered() || w2.Entered(); }));
    // Which of the two queued writers goes first is left open. The test takes whichever entered as
    // first and checks that the other is still waiting.
    Holder& first = w1.Entered() ? w1 : w2;
    Holder& second = w1.Entered() ? w2 : w1;
    EXPECT_FALSE(second.Entered());
    EXPECT_EQ(lock.GetState().waitingWriters, 1u);

    first.Join();
    ASSERT_TRUE(WaitFor([&] { return second.Entered(); }));
    EXPECT_FALSE(r1.Entered());
    EXPECT_FALSE(r2.Entered());

    second.Join();
    ASSERT_TRUE(WaitFor([&] { return r1.Entered() && r2.Entered(); }));  // together
    EXPECT_EQ(lock.GetState().activeReaders, 2u);
}

TEST(RWLock, TimeOutHasNoEffectTheGuardWaitsAndReportsTrue) {
    CRWLock lock;
    Holder w(lock, false);
    ASSERT_TRUE(WaitFor([&] { return w.Entered(); }));
    const auto start = std::chrono::steady_clock::now();
    Holder r(lock, true, 1);
    ASSERT_TRUE(WaitFor([&] { return lock.GetState().waitingReaders == 1; }));
    // Well past its time-out the guard is still waiting, not running unlocked.
    ASSERT_TRUE(WaitFor([&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(30); }));
    EXPECT_FALSE(r.Entered());
    w.Join();
    ASSERT_TRUE(WaitFor([&] { return r.Entered(); }));
    EXPECT_TRUE(r.Result());
}

TEST(RWLock, UnlockWithoutHoldReleasesNothing) {
    CRWLock lock;
    Holder r(lock, true);
    ASSERT_TRUE(WaitFor([&] { return r.Entered(); }));
    // The hold belongs to the other thread. An unlock that went through to the shared count would
    // drop it to 0 under a reader still inside.
    lock.Unlock(true);  // this thread holds nothing
    EXPECT_EQ(lock.GetState().activeReaders, 1u);
}

TEST(RWLock, ManyThreadsKeepWritesExclusive) {
    CRWLock lock;
    long counter = 0;  // deliberately plain: the lock must guard it
    std::atomic<int> readersInside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // About a third of the rounds write, and t shifts the pattern so that threads are
                // out of step. Of 16000 rounds 5333 write: 667 in five of the threads and 666 in
                // the other three.
                if ((i + t) % 3 == 0) {
                    CWriteGuard w(&lock);
                    // Readers count themselves only while holding the lock, so a writer that sees
                    // a number other than 0 has overlapped with one.
                    if (readersInside.load() != 0) overlap = true;
                    CReadGuard nested(&lock);
                    ++counter;
                } else {
                    CReadGuard r(&lock);
                    ++readersInside;
                    // A nested read must pass even while a writer is queued. If it waited behind
                    // that writer, which itself waits for this thread's outer hold, neither would
                    // move.
                    CReadGuard nested(&lock);
                    volatile long seen = counter;
                    (void)seen;
                    --readersInside;
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    long expected = 0;
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 2000; ++i)
            if ((i + t) % 3 == 0) ++expected;
    EXPECT_EQ(counter, expected);
    EXPECT_FALSE(overlap.load());
    EXPECT_TRUE(IsFree(lock));
}

TEST(CritSecLock, TimedWaitGivesUpWithoutEnteringAndSaysSo) {
    platform::CriticalSection cs;
    std::binary_semaphore held{0}, leave{0};
    std::thread owner([&] {
        cs.Enter();
        held.release();
        leave.acquire();
        cs.Leave();
    });
    held.acquire();
    const auto start = std::chrono::steady_clock::now();
    // The constructor throws, so no destructor runs for g and nothing would undo an entry taken by
    // mistake; the probe below looks for one.
    EXPECT_THROW({ CCritSecLock g(&cs, 25); }, CCritSecTimeout);
    // 20 ms and not 25 leaves room for a timer that wakes slightly early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    leave.release();
    owner.join();
    // This thread kept no entry: another thread can take the section.
    bool entered = false;
    // The probe has to be another thread: the section can be entered again by its owner, so
    // TryEnter here would succeed even with an entry left over.
    std::thread probe([&] {
        entered = cs.TryEnter();
        if (entered) cs.Leave();
    });
    probe.join();
    EXPECT_TRUE(entered);
}

TEST(CritSecLock, EachEntryIsLeftOnce) {
    platform::CriticalSection cs;
    {
        CCritSecLock g(&cs);
        ASSERT_TRUE(g.Lock(0));
        ASSERT_TRUE(g.Lock(50));
        // The constructor's entry and the two Lock calls make three. The destructor must leave as
        // many times, or the probe fails to enter.
        EXPECT_EQ(g.Entries(), 3u);
    }
    bool entered = false;
    std::thread probe([&] {
        entered = cs.TryEnter();
        if (entered) cs.Leave();
    });
    probe.join();
    EXPECT_TRUE(entered);
    CCritSecLock none(nullptr, 25);  // no section: nothing to do
    EXPECT_EQ(none.Entries(), 0u);
}
