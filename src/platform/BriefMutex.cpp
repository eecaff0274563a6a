#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/Mutex.h"

namespace qxa {

namespace platform {

namespace {

// The word is an int of the atomic's own storage: what the kernel waits on.
int* FutexWord(std::atomic<int>& word) noexcept {
    static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);
    return reinterpret_cast<int*>(&word);
}

}  // namespace

void BriefMutex::LockContended() noexcept {
    for (int round = 0; round < m_spinRounds; ++round) {
        CpuRelax();
        int expected = kFree;
        if (m_state.load(std::memory_order_relaxed) == kFree &&
            m_state.compare_exchange_weak(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
    // From here on the word says a sleeper may wait, so that whoever lets go wakes
    // one; a thread that takes the lock this way keeps saying so, since other
    // sleepers may remain. A wake, a signal or a word that changed before the sleep
    // all end the wait, and the word is looked at again.
    while (m_state.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree)
        syscall(SYS_futex, FutexWord(m_state), FUTEX_WAIT_PRIVATE, kHeldWithSleepers, nullptr, nullptr, 0);
}

void BriefMutex::WakeOne() noexcept {
    syscall(SYS_futex, FutexWord(m_state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace platform

}  // namespace qxa
