#pragma once
// The reader/writer core of CRWLock without its per-thread count: not re-entrant,
// so a thread that takes it twice (in any modes) deadlocks against itself. Writers
// are preferred: once a writer waits, new readers wait behind it.
#include <condition_variable>
#include <cstdint>

#include "platform/Mutex.h"
#include "platform/ThreadSafety.h"

namespace qxa {

class QXA_CAPABILITY("rwlock") PlainRWLock {
public:
    PlainRWLock() = default;
    PlainRWLock(const PlainRWLock&) = delete;
    PlainRWLock& operator=(const PlainRWLock&) = delete;

    void LockShared() QXA_ACQUIRE_SHARED();
    void UnlockShared() QXA_RELEASE_SHARED();
    void LockExclusive() QXA_ACQUIRE();
    void UnlockExclusive() QXA_RELEASE();

    // Active and waiting readers, waiting writers and the writer, for tests. A
    // count of waiting threads counts only threads asleep in the lock.
    uint32_t ActiveReaders() const;
    uint32_t WaitingReaders() const;
    uint32_t WaitingWriters() const;
    bool HeldExclusive() const;

private:
    mutable platform::Mutex m_mutex;
    std::condition_variable m_readers;
    std::condition_variable m_writers;
    uint32_t m_activeReaders QXA_GUARDED_BY(m_mutex) = 0;
    uint32_t m_waitingReaders QXA_GUARDED_BY(m_mutex) = 0;
    uint32_t m_waitingWriters QXA_GUARDED_BY(m_mutex) = 0;
    bool m_writer QXA_GUARDED_BY(m_mutex) = false;
};

}  // namespace qxa
