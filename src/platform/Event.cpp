#include "platform/Event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/PollWait.h"
#include "platform/WaitAny.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
// The kernel orders a Set before the wait it ends; tell the race detector,
// which cannot see through the descriptor.
#define QXA_EVENT_RELEASE(p) __tsan_release(p)
#define QXA_EVENT_ACQUIRE(p) __tsan_acquire(p)
#else
#define QXA_EVENT_RELEASE(p) ((void)(p))
#define QXA_EVENT_ACQUIRE(p) ((void)(p))
#endif

namespace qxa {

namespace platform {

Event::Event(EventMode mode, bool initiallySet) : m_mode(mode), m_set(initiallySet) {
    m_fd = eventfd(initiallySet ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

Event::~Event() {
    if (m_fd >= 0) close(m_fd);
}

bool Event::Set() noexcept {
    if (m_mode == EventMode::ManualReset) {
        MutexLock lock(m_stateMutex);
        // The state first: a waiter the descriptor wakes must find it set.
        const bool was = m_set.exchange(true, std::memory_order_acq_rel);
        const bool done = Signal();
        if (!done) m_set.store(was, std::memory_order_release);
        return done;
    }
    return Signal();
}

bool Event::Reset() noexcept {
    if (m_mode == EventMode::ManualReset) {
        MutexLock lock(m_stateMutex);
        const bool done = Clear();
        if (done) m_set.store(false, std::memory_order_release);
        return done;
    }
    return Clear();
}

bool Event::Signal() noexcept {
    const uint64_t one = 1;
    QXA_EVENT_RELEASE(this);
    for (;;) {
        if (write(m_fd, &one, sizeof one) == static_cast<ssize_t>(sizeof one)) return true;
        if (errno == EINTR) continue;
        // EAGAIN: the counter is at its limit, so the event is signalled anyway.
        return errno == EAGAIN;
    }
}

bool Event::Clear() noexcept {
    uint64_t count = 0;
    for (;;) {
        if (read(m_fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count)) return true;
        if (errno == EINTR) continue;
        return errno == EAGAIN;  // was not signalled
    }
}

bool Event::IsSet() const noexcept {
    if (m_mode == EventMode::ManualReset) return m_set.load(std::memory_order_acquire);
    pollfd p{m_fd, POLLIN, 0};
    const bool set = PollUntil(&p, 1, Deadline(0)) > 0 && (p.revents & POLLIN) != 0;
    // A look that sees the signal orders like a wait that takes it.
    if (set) QXA_EVENT_ACQUIRE(const_cast<Event*>(this));
    return set;
}

bool Event::Wait(int64_t timeoutMs) noexcept { return WaitAny({this}, timeoutMs) == 0; }

bool Event::TryAcquire() noexcept {
    if (m_mode == EventMode::ManualReset) {
        QXA_EVENT_ACQUIRE(this);
        return true;
    }
    uint64_t count = 0;
    for (;;) {
        if (read(m_fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count)) {
            QXA_EVENT_ACQUIRE(this);
            return true;
        }
        if (errno != EINTR) return false;  // EAGAIN: another waiter consumed it
    }
}

}  // namespace platform

}  // namespace qxa
