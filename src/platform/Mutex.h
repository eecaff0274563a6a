#pragma once
// std::mutex with the capability annotations libstdc++ lacks, and its guards.
// Waiting on a condition variable goes through UniqueLock::Native().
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
// contended lock is asked again for a moment before the thread sleeps on it, which
// spares both sides the system calls of a sleep and a wake.
class QXA_CAPABILITY("mutex") BriefMutex {
public:
    static constexpr int kDefaultSpinRounds = 100;

    // spinRounds: how often a contended lock is asked again before the thread sleeps;
    // more for a lock held across a short system call.
    explicit BriefMutex(int spinRounds = kDefaultSpinRounds) noexcept : m_spinRounds(spinRounds) {}

    void lock() QXA_ACQUIRE() {
        for (int round = 0; round < m_spinRounds; ++round) {
            if (m_mutex.try_lock()) return;
            CpuRelax();
        }
        m_mutex.lock();
    }
    void unlock() QXA_RELEASE() { m_mutex.unlock(); }

private:
    const int m_spinRounds;
    std::mutex m_mutex;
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
