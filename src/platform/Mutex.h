#pragma once
// std::mutex with the capability annotations libstdc++ lacks, and its guards.
// Waiting on a condition variable goes through UniqueLock::Native().
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/CpuRelax.h"
#include "platform/ThreadSafety.h"

namespace qxa {

namespace platform {

class QXA_CAPABILITY("mutex") Mutex {
public:
    void lock() QXA_ACQUIRE() { m_mutex.lock(); }
    bool try_lock() QXA_TRY_ACQUIRE(true) { return m_mutex.try_lock(); }
    void unlock() QXA_RELEASE() { m_mutex.unlock(); }

    std::mutex& Native() { return m_mutex; }

private:
    std::mutex m_mutex;
};

// Holds the mutex for its scope.
class QXA_SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) QXA_ACQUIRE(mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~MutexLock() QXA_RELEASE() { m_mutex.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_mutex;
};

// For a lock held only for a few instructions by threads that meet often: a
// contended lock is looked at again for a moment before the thread sleeps on it,
// which spares both sides the system calls of a sleep and a wake. A waiter only
// reads the lock's word while it is held, so the holder keeps the word's cache line
// until it lets go.
class QXA_CAPABILITY("mutex") BriefMutex {
public:
    static constexpr int kDefaultSpinRounds = 100;

    // spinRounds: how often a contended lock is looked at again before the thread
    // sleeps; more for a lock held across a short system call.
    explicit BriefMutex(int spinRounds = kDefaultSpinRounds) noexcept : m_spinRounds(spinRounds) {}
    BriefMutex(const BriefMutex&) = delete;
    BriefMutex& operator=(const BriefMutex&) = delete;

    void lock() QXA_ACQUIRE() {
        int expected = kFree;
        if (!m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            LockContended();
    }
    void unlock() QXA_RELEASE() {
        if (m_state.exchange(kFree, std::memory_order_release) == kHeldWithSleepers) WakeOne();
    }

private:
    enum : int { kFree = 0, kHeld = 1, kHeldWithSleepers = 2 };
    void LockContended() noexcept;
    void WakeOne() noexcept;

    std::atomic<int> m_state{kFree};
    const int m_spinRounds;
};

class QXA_SCOPED_CAPABILITY BriefMutexLock {
public:
    explicit BriefMutexLock(BriefMutex& mutex) QXA_ACQUIRE(mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~BriefMutexLock() QXA_RELEASE() { m_mutex.unlock(); }
    BriefMutexLock(const BriefMutexLock&) = delete;
    BriefMutexLock& operator=(const BriefMutexLock&) = delete;

private:
    BriefMutex& m_mutex;
};

// Holds the mutex for its scope and lends it to condition-variable waits, which
// give it up and take it back before they return.
class QXA_SCOPED_CAPABILITY UniqueLock {
public:
    explicit UniqueLock(Mutex& mutex) QXA_ACQUIRE(mutex) : m_lock(mutex.Native()) {}
    ~UniqueLock() QXA_RELEASE() {}
    UniqueLock(const UniqueLock&) = delete;
    UniqueLock& operator=(const UniqueLock&) = delete;

    std::unique_lock<std::mutex>& Native() { return m_lock; }

private:
    std::unique_lock<std::mutex> m_lock;
};

}  // namespace platform

}  // namespace qxa
