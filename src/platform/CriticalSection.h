#pragma once
// A mutual-exclusion lock that the thread holding it may take again (each
// Enter matched by a Leave), with a try that never waits.
#include <mutex>

#include "platform/ThreadSafety.h"

namespace qxa {

namespace platform {

// Re-entry on one thread is allowed here but not seen by the analysis: a nested
// hold of a section is taken through CCritSecLock::Lock, which is not analysed.
class QXA_CAPABILITY("mutex") CriticalSection {
public:
    void Enter() QXA_ACQUIRE() { m_mutex.lock(); }
    bool TryEnter() QXA_TRY_ACQUIRE(true) { return m_mutex.try_lock(); }
    void Leave() QXA_RELEASE() { m_mutex.unlock(); }

    // BasicLockable, so std::lock_guard / std::unique_lock work too.
    void lock() QXA_ACQUIRE() { Enter(); }
    bool try_lock() QXA_TRY_ACQUIRE(true) { return TryEnter(); }
    void unlock() QXA_RELEASE() { Leave(); }

private:
    std::recursive_mutex m_mutex;
};

// Holds a section for its scope (one entry; CCritSecLock adds time-outs and re-entry).
class QXA_SCOPED_CAPABILITY CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection& section) QXA_ACQUIRE(section) : m_section(section) {
        m_section.Enter();
    }
    ~CriticalSectionLock() QXA_RELEASE() { m_section.Leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& m_section;
};

}  // namespace platform

}  // namespace qxa
