// The plain reader/writer lock: readers together, a writer alone, and a waiting
// writer ahead of new readers.
//
// A thread the lock makes wait is seen through the lock's counts of sleeping
// threads: a count rises and falls under the lock's own mutex, so a thread that
// does not have to wait is never seen waiting. Each step waits for the state it
// needs (or for the state a fault would bring) and then checks which it was.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "common/PlainRWLock.h"
#include "platform/ThreadSafety.h"
#include "support/WaitFor.h"

using namespace qxa;

namespace {

// The tests take the lock twice on one thread and let it go on another, which
// the analysis cannot follow: they reach it through these.
void Shared(PlainRWLock& lock) QXA_NO_THREAD_SAFETY_ANALYSIS { lock.LockShared(); }
void Unshared(PlainRWLock& lock) QXA_NO_THREAD_SAFETY_ANALYSIS { lock.UnlockShared(); }
void Exclusive(PlainRWLock& lock) QXA_NO_THREAD_SAFETY_ANALYSIS { lock.LockExclusive(); }
void Unexclusive(PlainRWLock& lock) QXA_NO_THREAD_SAFETY_ANALYSIS { lock.UnlockExclusive(); }

// A writer on its own thread that holds the lock until released.
class HeldWriter {
public:
    explicit HeldWriter(PlainRWLock& lock)
        : m_thread([&lock, released = m_release.get_future()] {
              Exclusive(lock);
              released.wait();
              Unexclusive(lock);
          }) {}
    ~HeldWriter() {
        Release();
        m_thread.join();
    }
    void Release() {
        if (!m_released) m_release.set_value();
        m_released = true;
    }

private:
    std::promise<void> m_release;
    bool m_released = false;
    std::thread m_thread;
};

TEST(PlainRWLock, ReadersShareAndAWriterWaitsForThem) {
    PlainRWLock lock;
    Shared(lock);
    Shared(lock);  // a second reader (on this thread: the lock does not count per thread)
    EXPECT_EQ(lock.ActiveReaders(), 2u);
    HeldWriter writer(lock);
    ASSERT_TRUE(WaitFor([&] { return lock.WaitingWriters() == 1 || lock.HeldExclusive(); }));
    EXPECT_FALSE(lock.HeldExclusive());
    Unshared(lock);
    EXPECT_FALSE(lock.HeldExclusive());  // one reader is left
    EXPECT_EQ(lock.WaitingWriters(), 1u);
    Unshared(lock);
    ASSERT_TRUE(WaitFor([&] { return lock.HeldExclusive(); }));
    EXPECT_EQ(lock.ActiveReaders(), 0u);
    EXPECT_EQ(lock.WaitingWriters(), 0u);
    writer.Release();
    ASSERT_TRUE(WaitFor([&] { return !lock.HeldExclusive(); }));
}

TEST(PlainRWLock, AWaitingWriterGoesBeforeNewReaders) {
    PlainRWLock lock;
    Shared(lock);
    HeldWriter writer(lock);
    ASSERT_TRUE(WaitFor([&] { return lock.WaitingWriters() == 1 || lock.HeldExclusive(); }));
    ASSERT_FALSE(lock.HeldExclusive());

    // A reader that comes while the writer waits waits too, though only readers hold the lock.
    std::thread reader([&] {
        Shared(lock);
        Unshared(lock);
    });
    ASSERT_TRUE(WaitFor([&] { return lock.WaitingReaders() == 1 || lock.ActiveReaders() == 2; }));
    EXPECT_EQ(lock.WaitingReaders(), 1u);
    EXPECT_EQ(lock.ActiveReaders(), 1u);

    // The last reader leaves: the writer goes first, the reader still waits.
    Unshared(lock);
    ASSERT_TRUE(WaitFor([&] { return lock.HeldExclusive() || lock.ActiveReaders() != 0; }));
    EXPECT_TRUE(lock.HeldExclusive());
    EXPECT_EQ(lock.WaitingReaders(), 1u);

    // Then the reader.
    writer.Release();
    reader.join();
    EXPECT_FALSE(lock.HeldExclusive());
    EXPECT_EQ(lock.WaitingReaders(), 0u);
    EXPECT_EQ(lock.ActiveReaders(), 0u);
}

TEST(PlainRWLock, AWriterWaitsForAWriterAndReadersForBoth) {
    PlainRWLock lock;
    Exclusive(lock);
    std::thread second([&] {
        Exclusive(lock);
        Unexclusive(lock);
    });
    std::thread reader([&] {
        Shared(lock);
        Unshared(lock);
    });
    ASSERT_TRUE(WaitFor([&] { return lock.WaitingWriters() == 1 && lock.WaitingReaders() == 1; }));
    Unexclusive(lock);
    second.join();
    reader.join();
    EXPECT_FALSE(lock.HeldExclusive());
    EXPECT_EQ(lock.ActiveReaders(), 0u);
    EXPECT_EQ(lock.WaitingWriters(), 0u);
}

}  // namespace
