#pragma once
// Admission of the client's commands to the dispatcher: open while the library is
// initialised, and closed first thing at shutdown, so that threads that keep sending
// cannot keep the shutdown from reaching its end. Closing waits for the commands
// already admitted (their messages are queued before the callback queue is drained);
// a command that comes later is refused at once and is not waited for.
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

    void Open() {
        platform::MutexLock lock(m_mutex);
        m_open = true;
    }

    // Refuses every command from now on, then waits until the admitted ones are done.
    void CloseAndWait() {
        platform::UniqueLock lock(m_mutex);
        m_open = false;
        while (m_running != 0) m_idle.wait(lock.Native());
    }

private:
    bool Enter() {
        platform::MutexLock lock(m_mutex);
        if (!m_open) return false;
        ++m_running;
        return true;
    }

    void Leave() {
        platform::MutexLock lock(m_mutex);
        if (--m_running == 0 && !m_open) m_idle.notify_all();
    }

    platform::Mutex m_mutex;
    std::condition_variable m_idle;  // the last admitted command of a closed gate is done
    bool m_open QXA_GUARDED_BY(m_mutex) = false;
    uint32_t m_running QXA_GUARDED_BY(m_mutex) = 0;
};

}  // namespace qxa
