/*
 * Builds a reader/writer lock from one mutex and a condition variable for each kind of waiter. The
 * mutex is held only while the counters are tested or changed, not while a caller owns the lock. A
 * departing writer wakes readers only when no writer waits, so a steady run of writers can hold
 * readers back.
 */
#include "common/PlainRWLock.h"

namespace qxa {

void PlainRWLock::LockShared() {
    platform::UniqueLock lk(m_mutex);
    if (m_writer || m_waitingWriters != 0) {
        ++m_waitingReaders;
        while (m_writer || m_waitingWriters != 0) m_readers.wait(lk.Native());
        --m_waitingReaders;
    }
    ++m_activeReaders;
}

void PlainRWLock::UnlockShared() {
    platform::MutexLock lk(m_mutex);
    // An unmatched release is ignored: the unsigned count would otherwise wrap and keep writers
    // out.
    if (m_activeReaders == 0) return;
    if (--m_activeReaders == 0 && m_waitingWriters != 0) m_writers.notify_one();
}

void PlainRWLock::LockExclusive() {
    platform::UniqueLock lk(m_mutex);
    ++m_waitingWriters;  // from here on no new reader enters
    while (m_writer || m_activeReaders != 0) m_writers.wait(lk.Native());
    --m_waitingWriters;
    m_writer = true;
}

void PlainRWLock::UnlockExclusive() {
    platform::MutexLock lk(m_mutex);
    m_writer = false;
    // The woken writer stays counted until it runs, so a reader arriving in between still waits.
    if (m_waitingWriters != 0)
        m_writers.notify_one();
    else if (m_waitingReaders != 0)
        m_readers.notify_all();
}

uint32_t PlainRWLock::ActiveReaders() const {
    platform::MutexLock lk(m_mutex);
    return m_activeReaders;
}

uint32_t PlainRWLock::WaitingReaders() const {
    platform::MutexLock lk(m_mutex);
    return m_waitingReaders;
}

uint32_t PlainRWLock::WaitingWriters() const {
    platform::MutexLock lk(m_mutex);
    return m_waitingWriters;
}

bool PlainRWLock::HeldExclusive() const {
    platform::MutexLock lk(m_mutex);
    return m_writer;
}

}  // namespace qxa
