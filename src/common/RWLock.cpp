/*
 * Implements the re-entrant reader/writer lock and the scoped guards over it and over a critical
 * section. Lock first looks for the thread's record in m_holds: a nested request only raises its
 * count, while an outermost one waits for the shared state and then adds a record. Unlock lowers
 * the count and, at zero, drops the record and wakes waiters. The guards pair these calls with
 * scope.
 */
#include "common/RWLock.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace qxa {

// ---- re-entrant lock ----------------------------------------------------------

CRWLock::Hold* CRWLock::FindHold(std::thread::id id) {
    // The pointer returned goes stale once m_holds grows or shrinks, so use it under the same hold
    // of m_mutex.
    for (auto& h : m_holds)
        if (h.thread == id) return &h;
    return nullptr;
}

bool CRWLock::Lock(bool shared, uint32_t /*timeoutMs*/) {
    const auto me = std::this_thread::get_id();
    platform::UniqueLock lk(m_mutex);
    // Nested requests must be settled before the test for waiting writers: a reader re-entering
    // behind a waiting writer would wait for it while that writer waits for the reader to leave. A
    // shared request inside an exclusive hold is counted and stays exclusive.
    if (Hold* h = FindHold(me)) {
        if (!shared && h->shared) return false;  // shared -> exclusive: refused
        ++h->count;
        return true;
    }
    if (shared) {
        if (m_writer || m_waitingWriters != 0) {
            ++m_waitingReaders;
            while (m_writer || m_waitingWriters != 0) m_readers.wait(lk.Native());
            --m_waitingReaders;
        }
        ++m_activeReaders;
    } else {
        ++m_waitingWriters;  // from here on no new reader enters
        while (m_writer || m_activeReaders != 0) m_writers.wait(lk.Native());
        --m_waitingWriters;
        m_writer = true;
    }
    m_holds.push_back({me, 1, shared});
    return true;
}

void CRWLock::Unlock(bool /*shared*/) {
    platform::MutexLock lk(m_mutex);
    Hold* h = FindHold(std::this_thread::get_id());
    if (!h || --h->count != 0) return;
    // The mode is copied first because the last record now overwrites this one; the order of
    // m_holds carries no meaning.
    const bool wasShared = h->shared;
    *h = m_holds.back();
    m_holds.pop_back();
    if (wasShared) {
        if (--m_activeReaders == 0 && m_waitingWriters != 0) m_writers.notify_one();
        return;
    }
    m_writer = false;
    // Hand over to one waiting writer; the readers only when no writer waits.
    if (m_waitingWriters != 0)
        m_writers.notify_one();
    else if (m_waitingReaders != 0)
        m_readers.notify_all();
}

uint32_t CRWLock::HeldCount() const {
    platform::MutexLock lk(m_mutex);
    const auto me = std::this_thread::get_id();
    for (const auto& h : m_holds)
        if (h.thread == me) return h.count;
    return 0;
}

CRWLock::State CRWLock::GetState() const {
    platform::MutexLock lk(m_mutex);
    return {m_activeReaders, m_waitingReaders, m_waitingWriters, m_writer};
}

// ---- guards ------------------------------------------------------------------

CReadGuard::CReadGuard(CRWLock* lock, uint32_t timeoutMs, bool* result) : m_lock(lock) {
    // A shared request is never refused.
    const bool ok = m_lock ? m_lock->Lock(true, timeoutMs) : false;
    if (result) *result = ok;
}

CReadGuard::~CReadGuard() {
    if (m_lock) m_lock->Unlock(true);
}

CWriteGuard::CWriteGuard(CRWLock* lock, uint32_t timeoutMs, bool* result) : m_lock(lock) {
    const bool ok = m_lock ? m_lock->Lock(false, timeoutMs) : false;
    if (result) *result = ok;
    if (!ok) {
        // Forgetting the lock keeps the destructor from releasing the shared acquisition the
        // thread already had.
        m_lock = nullptr;
        if (!result) throw std::logic_error("CRWLock: exclusive access asked while holding it shared");
    }
}

CWriteGuard::~CWriteGuard() {
    if (m_lock) m_lock->Unlock(false);
}

CCritSecLock::CCritSecLock(platform::CriticalSection* section, uint32_t timeoutMs) : m_section(section) {
    if (!Lock(timeoutMs)) throw CCritSecTimeout();
}

CCritSecLock::~CCritSecLock() {
    if (!m_section) return;
    // Leaves once for each successful Lock, the constructor's included.
    for (; m_entries != 0; --m_entries) m_section->Leave();
}

bool CCritSecLock::Lock(uint32_t timeoutMs) {
    if (!m_section) return true;
    if (timeoutMs == 0) {
        m_section->Enter();
        ++m_entries;
        return true;
    }
    uint32_t left = timeoutMs;
    for (;;) {
        if (m_section->TryEnter()) {
            ++m_entries;
            return true;
        }
        // A further try needs more than 10 ms left. With 25 the section is tried at 25, 15 and 5,
        // then refused after two sleeps; with 10 it is tried once, without sleeping.
        if (left < 11) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        left -= 10;
    }
}

}  // namespace qxa
