// The plain reader/writer lock: readers together, a writer alone, and a waiting
// writer ahead of new readers.
#include <gtest/gtest.h>

#include <atomic>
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

TEST(PlainRWLock, ReadersShareAndAWriterWaitsForThem) {
    PlainRWLock lock;
    Shared(lock);
    Shared(lock);  // a second reader (on this thread: the lock does not count per thread)
    EXPECT_EQ(lock.ActiveReaders(), 2u);
    std::atomic<bool> wrote{false};
    std::thread writer([&] {
        Exclusive(lock);
        wrote = true;
        Unexclusive(lock);
    });
    ASSERT_TRUE(WaitFor([&] { return lock.WaitingWriters() == 1; }));
    EXPECT_FALSE(wrote.load());
    Unshared(lock);
    Unshared(lock);
    writer.join();
    EXPECT_TRUE(wrote.load());
    EXPECT_EQ(lock.ActiveReaders(), 0u);
}

TEST(PlainRWLock, AWaitingWriterGoesBeforeNewReaders) {
    PlainRWLock lock;
    Shared(lock);
    std::atomic<int> order{0};
    std::atomic<int> writerAt{0}, readerAt{0};
    std::thread writer([&] {
        Exclusive(lock);
        writerAt = ++order;
        Unexclusive(lock);
    });
    ASSERT_TRUE(WaitFor([&] { return lock.WaitingWriters() == 1; }));
    std::thread reader([&] {
        Shared(lock);
        readerAt = ++order;
        Unshared(lock);
    });
    Unshared(lock);
    writer.join();
    reader.join();
    EXPECT_EQ(writerAt.load(), 1);
    EXPECT_EQ(readerAt.load(), 2);
}

}  // namespace
