// The plain reader/writer lock: readers together, a writer alone, and a waiting
// writer ahead of new readers.
//
// A thread the lock makes wait is seen through the lock's counts of sleeping
// threads: a count rises and falls under the lock's own mutex, so a thread that
// does not have to wait is never seen waiting. Each step waits for the state it
// needs (or for the state a fault would bring) and then checks which it was.
#include <gtest/gtest.h>

#include <atomic>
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

// A thread that takes the lock (exclusive or shared) and holds it until
// released; it is released and joined when it goes. While this thread holds
// the lock itself a check does not leave the test (EXPECT, not ASSERT): the
// holders' joins would wait for it.
class Holder {
public:
    Holder(PlainRWLock& lock, bool exclusive)
        : m_thread([this, &lock, exclusive, released = m_release.get_future()] {
              if (exclusive) {
                  Exclusive(lock);
                  m_acquired = true;
                  released.wait();
                  Unexclusive(lock);
              } else {
                  Shared(lock);
                  m_acquired = true;
                  released.wait();
                  Unshared(lock);
              }
          }) {}
    ~Holder() {
        Release();
        if (m_thread.joinable()) m_thread.join();
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    void Release() {
        if (!m_released) m_release.set_value();
        m_released = true;
    }
    void Join() {
        Release();
        m_thread.join();
    }
    bool Acquired() const { return m_acquired; }

private:
    std::promise<void> m_release;
    bool m_released = false;
    std::atomic<bool> m_acquired{false};
    std::thread m_thread;
};

TEST(PlainRWLock, ReadersShareAndAWriterWaitsForThem) {
    PlainRWLock lock;
    Shared(lock);
    Shared(lock);  // a second reader (on this thread: the lock does not count per thread)
    EXPECT_EQ(lock.ActiveReaders(), 2u);
    Holder writer(lock, true);
    EXPECT_TRUE(WaitFor([&] { return lock.WaitingWriters() == 1 || writer.Acquired(); }));
    EXPECT_FALSE(writer.Acquired());
    Unshared(lock);
    EXPECT_FALSE(writer.Acquired());  // one reader is left
    EXPECT_EQ(lock.WaitingWriters(), 1u);
    Unshared(lock);
    ASSERT_TRUE(WaitFor([&] { return writer.Acquired(); }));
    EXPECT_TRUE(lock.HeldExclusive());
    EXPECT_EQ(lock.ActiveReaders(), 0u);
    EXPECT_EQ(lock.WaitingWriters(), 0u);
    writer.Join();
    EXPECT_FALSE(lock.HeldExclusive());
}

TEST(PlainRWLock, AWaitingWriterGoesBeforeNewReaders) {
    PlainRWLock lock;
    Shared(lock);
    Holder writer(lock, true);
    EXPECT_TRUE(WaitFor([&] { return lock.WaitingWriters() == 1 || writer.Acquired(); }));
    EXPECT_FALSE(writer.Acquired());

    // A reader that comes while the writer waits waits too, though only readers hold the lock.
    Holder reader(lock, false);
    EXPECT_TRUE(WaitFor([&] { return lock.WaitingReaders() == 1 || reader.Acquired(); }));
    EXPECT_FALSE(reader.Acquired());
    EXPECT_EQ(lock.ActiveReaders(), 1u);

    // The last reader leaves: the writer goes first, the reader still waits.
    Unshared(lock);
    ASSERT_TRUE(WaitFor([&] { return writer.Acquired() || reader.Acquired(); }));
    EXPECT_TRUE(writer.Acquired());
    EXPECT_FALSE(reader.Acquired());
    EXPECT_EQ(lock.WaitingReaders(), 1u);
    if (reader.Acquired()) reader.Release();  // after a fault: lets the writer in

    // Then the reader.
    writer.Join();
    ASSERT_TRUE(WaitFor([&] { return reader.Acquired(); }));
    EXPECT_FALSE(lock.HeldExclusive());
    EXPECT_EQ(lock.ActiveReaders(), 1u);
    reader.Join();
    EXPECT_EQ(lock.ActiveReaders(), 0u);
}

TEST(PlainRWLock, AWriterWaitsForAWriterAndReadersForBoth) {
    PlainRWLock lock;
    Exclusive(lock);
    Holder second(lock, true);
    Holder reader(lock, false);
    EXPECT_TRUE(WaitFor([&] {
        return (lock.WaitingWriters() == 1 && lock.WaitingReaders() == 1) || second.Acquired() || reader.Acquired();
    }));
    EXPECT_FALSE(second.Acquired());
    EXPECT_FALSE(reader.Acquired());

    // The first writer leaves: the second goes, the reader still waits for it.
    Unexclusive(lock);
    ASSERT_TRUE(WaitFor([&] { return second.Acquired() || reader.Acquired(); }));
    EXPECT_TRUE(second.Acquired());
    EXPECT_FALSE(reader.Acquired());
    EXPECT_EQ(lock.WaitingReaders(), 1u);

    second.Join();
    ASSERT_TRUE(WaitFor([&] { return reader.Acquired(); }));
    EXPECT_FALSE(lock.HeldExclusive());
    reader.Join();
    EXPECT_EQ(lock.ActiveReaders(), 0u);
    EXPECT_EQ(lock.WaitingWriters(), 0u);
}

}  // namespace
