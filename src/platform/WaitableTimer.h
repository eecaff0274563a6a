#pragma once
// Waitable timer over a timerfd on the monotonic clock. It is a
// synchronisation timer: each expiry signals it, and a successful wait
// consumes the signal (expiries that piled up count as one).
#include <cstdint>

#include "platform/Waitable.h"

namespace qxa {

namespace platform {

class WaitableTimer final : public Waitable {
public:
    // Throws std::system_error when the descriptor cannot be made.
    WaitableTimer();
    ~WaitableTimer() override;

    // Fires once after dueMs (0 or less: at once). Re-arming replaces the
    // previous setting and drops an expiry not yet waited for.
    bool SetOnce(int64_t dueMs) noexcept;

    // Fires after dueMs and then every periodMs (periodMs must be above 0).
    bool SetPeriodic(int64_t dueMs, int64_t periodMs) noexcept;

    // Disarms the timer; an expiry not yet waited for is dropped too.
    bool Cancel() noexcept;

    bool IsSignalled() const noexcept;

    // Waits for an expiry and consumes it; negative time-out: no limit.
    bool Wait(int64_t timeoutMs) noexcept;

    int WaitFd() const noexcept override { return m_fd; }
    bool TryAcquire() noexcept override;

private:
    bool Arm(int64_t dueMs, int64_t periodMs) noexcept;

    int m_fd = -1;
};

}  // namespace platform

}  // namespace qxa
