#pragma once
// Admission of the client's commands to the dispatcher: open while the library is
// initialised, and closed first thing at shutdown, so that threads that keep sending
// cannot keep the shutdown from reaching its end. Closing waits for the commands
// already admitted (their messages are queued before the callback queue is drained);
// a command that comes later is refused at once and is not waited for.
//
// Admission is one atomic word (the open flag and the count of running commands), so
// that a command takes no lock to come in or go out; only the last command of a closed
// gate takes the lock, to wake the one that closes it.
#include <atomic>
#include <condition_variable>
#include <cstdint>

#include "platform/Mutex.h"
#include "platform/ThreadSafety.h"

namespace qxa {

class CommandGate {
public:
    // One command's admission, held while it runs.
    class Pass {
    public:
        explicit Pass(CommandGate& gate) : m_gate(gate), m_admitted(gate.Enter()) {}
        ~Pass() {
            if (m_admitted) m_gate.Leave();
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        bool Admitted() const { return m_admitted; }

    private:
        CommandGate& m_gate;
        const bool m_admitted;
    };

    void Open() { m_state.fetch_or(kOpen, std::memory_order_acq_rel); }

    // Refuses every command from now on, then waits until the admitted ones are done.
    void CloseAndWait() {
        m_state.fetch_and(~kOpen, std::memory_order_acq_rel);
        platform::UniqueLock lock(m_mutex);
        while (m_state.load(std::memory_order_acquire) != 0) m_idle.wait(lock.Native());
    }

private:
    static constexpr uint32_t kOpen = 1;
    static constexpr uint32_t kOneRunning = 2;

    bool Enter() {
        uint32_t state = m_state.load(std::memory_order_relaxed);
        do {
            if ((state & kOpen) == 0) return false;
        } while (!m_state.compare_exchange_weak(state, state + kOneRunning, std::memory_order_acquire,
                                                std::memory_order_relaxed));
        return true;
    }

    void Leave() {
        // Zero: closed, and this was the last one running. The closer checks the word
        // under the lock before it waits, so the notification cannot fall between.
        if (m_state.fetch_sub(kOneRunning, std::memory_order_acq_rel) == kOneRunning) {
            platform::MutexLock lock(m_mutex);
            m_idle.notify_all();
        }
    }

    platform::Mutex m_mutex;           // only for the wait of CloseAndWait
    std::condition_variable m_idle;    // the last admitted command of a closed gate is done
    std::atomic<uint32_t> m_state{0};  // kOpen | running * kOneRunning
};

}  // namespace qxa
