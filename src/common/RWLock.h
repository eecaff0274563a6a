#pragma once
// Reader/writer lock shared by every table of the library.
//
// CRWLock is re-entrant per thread: one count per thread covers both modes, and
// only a thread's outermost acquisition and its last release reach the shared
// state. Writers are preferred: once a writer waits, new readers wait behind it.
//
// A thread that holds the lock shared and asks for it exclusively is refused
// (Lock returns false): granting it would let it write beside other readers,
// and waiting would deadlock against any second upgrader.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/CriticalSection.h"
#include "platform/Mutex.h"
#include "platform/ThreadSafety.h"

namespace qxa {

// The analysis sees CRWLock as one capability held shared by CReadGuard and
// exclusively by CWriteGuard; the re-entrant count and the mode chosen at run time
// by Lock/Unlock are beyond it, so those two are not analysed.
class QXA_CAPABILITY("rwlock") CRWLock {
public:
    CRWLock() = default;
    ~CRWLock() = default;
    CRWLock(const CRWLock&) = delete;
    CRWLock& operator=(const CRWLock&) = delete;

    // Takes the lock; the time-out is accepted for compatibility and has no
    // effect: acquisition waits as long as it takes. False only when a thread
    // holding the lock shared asks for it exclusively (nothing is taken then).
    [[nodiscard]] bool Lock(bool shared, uint32_t timeoutMs = 0) QXA_NO_THREAD_SAFETY_ANALYSIS;
    // Releases one acquisition. The core is released in the mode in which the
    // thread's outermost acquisition took it. A thread that holds nothing
    // releases nothing.
    void Unlock(bool shared) QXA_NO_THREAD_SAFETY_ANALYSIS;

    // This thread's acquisition count (0 when it does not hold the lock).
    uint32_t HeldCount() const;

    // A snapshot of the shared counters, for diagnostics and tests.
    struct State {
        uint32_t activeReaders;
        uint32_t waitingReaders;
        uint32_t waitingWriters;
        bool writer;
    };
    State GetState() const;

private:
    struct Hold {
        std::thread::id thread;
        uint32_t count;
        bool shared;  // the mode of the thread's outermost acquisition
    };
    Hold* FindHold(std::thread::id id) QXA_REQUIRES(m_mutex);

    // The per-thread counts live in the lock itself, so that a lock used while
    // the process exits (after thread-local storage is gone) still works.
    mutable platform::Mutex m_mutex;
    std::condition_variable m_readers;
    std::condition_variable m_writers;
    uint32_t m_activeReaders QXA_GUARDED_BY(m_mutex) = 0;
    uint32_t m_waitingReaders QXA_GUARDED_BY(m_mutex) = 0;
    uint32_t m_waitingWriters QXA_GUARDED_BY(m_mutex) = 0;
    bool m_writer QXA_GUARDED_BY(m_mutex) = false;
    std::vector<Hold> m_holds QXA_GUARDED_BY(m_mutex);
};

// Scoped shared hold of a CRWLock.
class QXA_SCOPED_CAPABILITY CReadGuard {
public:
    explicit CReadGuard(CRWLock* lock, uint32_t timeoutMs = 0, bool* result = nullptr) QXA_ACQUIRE_SHARED(lock);
    explicit CReadGuard(CRWLock& lock, uint32_t timeoutMs = 0, bool* result = nullptr) QXA_ACQUIRE_SHARED(lock)
        : CReadGuard(&lock, timeoutMs, result) {}
    ~CReadGuard() QXA_RELEASE();
    CReadGuard(const CReadGuard&) = delete;
    CReadGuard& operator=(const CReadGuard&) = delete;

private:
    CRWLock* m_lock;
};

// Scoped exclusive hold of a CRWLock. When the exclusive hold is refused (the
// thread already holds the lock shared), the guard never lets its caller run
// as if it held the lock: with a result pointer it stores false there and
// holds nothing; without one it throws std::logic_error. The analysis takes the
// guard as holding the lock; a caller that passes a result checks it (or Owns()).
class QXA_SCOPED_CAPABILITY CWriteGuard {
public:
    explicit CWriteGuard(CRWLock* lock, uint32_t timeoutMs = 0, bool* result = nullptr) QXA_ACQUIRE(lock);
    explicit CWriteGuard(CRWLock& lock, uint32_t timeoutMs = 0, bool* result = nullptr) QXA_ACQUIRE(lock)
        : CWriteGuard(&lock, timeoutMs, result) {}
    ~CWriteGuard() QXA_RELEASE();
    CWriteGuard(const CWriteGuard&) = delete;
    CWriteGuard& operator=(const CWriteGuard&) = delete;

    bool Owns() const { return m_lock != nullptr; }

private:
    CRWLock* m_lock;
};

// Thrown by a CCritSecLock constructed with a time-out that ran out, so that the
// caller never goes on without the section.
class CCritSecTimeout : public std::exception {
public:
    const char* what() const noexcept override { return "critical section wait timed out"; }
};

// Guard over a critical section; may wait with a time-out.
class QXA_SCOPED_CAPABILITY CCritSecLock {
public:
    // Time-out 0 waits without limit. With a time-out the section is tried every
    // 10 ms; when it cannot be entered in time the constructor throws
    // CCritSecTimeout. A null section does nothing.
    explicit CCritSecLock(platform::CriticalSection* section, uint32_t timeoutMs = 0) QXA_ACQUIRE(section);
    ~CCritSecLock() QXA_RELEASE();
    CCritSecLock(const CCritSecLock&) = delete;
    CCritSecLock& operator=(const CCritSecLock&) = delete;

    // One more entry; true when entered (a null section gives true, nothing to hold).
    // Re-entry is beyond the analysis: the guard counts its entries itself.
    [[nodiscard]] bool Lock(uint32_t timeoutMs = 0) QXA_NO_THREAD_SAFETY_ANALYSIS;
    uint32_t Entries() const { return m_entries; }

private:
    platform::CriticalSection* m_section;
    uint32_t m_entries = 0;
};

}  // namespace qxa
