// The plain reader/writer lock: readers together, a writer alone, and a waiting
// writer ahead of new readers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/PlainRWLock.h"
#include "support/WaitFor.h"

using namespace qxa;

namespace {

TEST(PlainRWLock, ReadersShareAndAWriterWaitsForThem) {
    PlainRWLock lock;
    lock.LockShared();
    lock.LockShared();  // a second reader (on this thread: the lock does not count per thread)
    EXPECT_EQ(lock.ActiveReaders(), 2u);
    std::atomic<bool> wrote{false};
    std::thread writer([&] {
        lock.LockExclusive();
        wrote = true;
        lock.UnlockExclusive();
    });
    ASSERT_TRUE(WaitFor([&] { return lock.WaitingWriters() == 1; }));
    EXPECT_FALSE(wrote.load());
    lock.UnlockShared();
    lock.UnlockShared();
    writer.join();
    EXPECT_TRUE(wrote.load());
    EXPECT_EQ(lock.ActiveReaders(), 0u);
}

TEST(PlainRWLock, AWaitingWriterGoesBeforeNewReaders) {
    PlainRWLock lock;
    lock.LockShared();
    std::atomic<int> order{0};
    std::atomic<int> writerAt{0}, readerAt{0};
    std::thread writer([&] {
        lock.LockExclusive();
        writerAt = ++order;
        lock.UnlockExclusive();
    });
    ASSERT_TRUE(WaitFor([&] { return lock.WaitingWriters() == 1; }));
    std::thread reader([&] {
        lock.LockShared();
        readerAt = ++order;
        lock.UnlockShared();
    });
    lock.UnlockShared();
    writer.join();
    reader.join();
    EXPECT_EQ(writerAt.load(), 1);
    EXPECT_EQ(readerAt.load(), 2);
}

}  // namespace
