/*
 * Keeps the timer's whole state in a kernel timerfd: an expiry makes the descriptor readable, and
 * reading it clears the signal. Wait goes through WaitAny, which polls the descriptor and then
 * calls TryAcquire, so it consumes the expiry, while IsSignalled only polls and leaves it in
 * place.
 */
#include "platform/WaitableTimer.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/PollWait.h"
#include "platform/WaitAny.h"

namespace qxa {

namespace platform {

namespace {

timespec ToTimespec(int64_t ms) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    // The remainder keeps tv_nsec below one second, as the kernel requires: 1500 ms gives 1 s and
    // 500000000 ns.
    ts.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
    return ts;
}

}  // namespace

WaitableTimer::WaitableTimer() {
    m_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0) throw std::system_error(errno, std::generic_category(), "timerfd_create");
}

WaitableTimer::~WaitableTimer() {
    if (m_fd >= 0) close(m_fd);
}

bool WaitableTimer::Arm(int64_t dueMs, int64_t periodMs) noexcept {
    itimerspec spec{};
    if (dueMs > 0) {
        spec.it_value = ToTimespec(dueMs);
    } else {
        spec.it_value.tv_nsec = 1;  // an all-zero value would disarm instead of firing at once
    }
    // A zero interval makes the timer fire once.
    if (periodMs > 0) spec.it_interval = ToTimespec(periodMs);
    return timerfd_settime(m_fd, 0, &spec, nullptr) == 0;
}

bool WaitableTimer::SetOnce(int64_t dueMs) noexcept { return Arm(dueMs, 0); }

bool WaitableTimer::SetPeriodic(int64_t dueMs, int64_t periodMs) noexcept {
    if (periodMs <= 0) return false;
    return Arm(dueMs, periodMs);
}

bool WaitableTimer::Cancel() noexcept {
    const itimerspec off{};
    return timerfd_settime(m_fd, 0, &off, nullptr) == 0;
}

bool WaitableTimer::IsSignalled() const noexcept {
    pollfd p{m_fd, POLLIN, 0};
    return PollUntil(&p, 1, Deadline(0)) > 0 && (p.revents & POLLIN) != 0;
}

bool WaitableTimer::Wait(int64_t timeoutMs) noexcept { return WaitAny({this}, timeoutMs) == 0; }

bool WaitableTimer::TryAcquire() noexcept {
    uint64_t expirations = 0;
    for (;;) {
        // The read returns the count of expiries and resets it, so three missed periods end as one
        // signal.
        if (read(m_fd, &expirations, sizeof expirations) == static_cast<ssize_t>(sizeof expirations)) return true;
        if (errno != EINTR) return false;  // EAGAIN: another waiter took it, or it was re-armed
    }
}

}  // namespace platform

}  // namespace qxa
