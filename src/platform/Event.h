#pragma once
// Kernel-style event over an eventfd: auto-reset (a successful wait consumes
// the signal and wakes one waiter; Sets made before a waiter takes the signal
// count as one, so an auto-reset event hands work to a single waiter that
// drains what was posted, never to a pool) or manual-reset (stays signalled
// until Reset). Any thread may Set, Reset or wait.
#include <atomic>
#include <cstdint>

#include "platform/Mutex.h"

#include "platform/Waitable.h"

namespace qxa {

namespace platform {

enum class EventMode { AutoReset, ManualReset };

class Event final : public Waitable {
public:
    // Throws std::system_error when the descriptor cannot be made.
    explicit Event(EventMode mode = EventMode::AutoReset, bool initiallySet = false);
    ~Event() override;

    bool Set() noexcept;
    bool Reset() noexcept;

    // Whether the event is signalled now; consumes nothing. A manual-reset event
    // answers from memory, without a system call.
    bool IsSet() const noexcept;

    // Waits until signalled (and consumes an auto-reset signal). A negative
    // time-out waits without limit. False on time-out or failure.
    bool Wait(int64_t timeoutMs) noexcept;

    EventMode Mode() const noexcept { return m_mode; }

    int WaitFd() const noexcept override { return m_fd; }
    bool TryAcquire() noexcept override;

private:
    bool Signal() noexcept;
    bool Clear() noexcept;

    int m_fd = -1;
    EventMode m_mode;
    // Of a manual-reset event: its state as last Set or Reset, changed together with
    // the descriptor's so that the two agree.
    Mutex m_stateMutex;
    std::atomic<bool> m_set{false};
};

}  // namespace platform

}  // namespace qxa
