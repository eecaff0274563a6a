#include "platform/WaitAny.h"

#include <poll.h>

#include <array>

#include "platform/PollWait.h"

namespace qxa {

namespace platform {

int WaitAny(std::span<Waitable* const> objects, int64_t timeoutMs) noexcept {
    const std::size_t count = objects.size();
    if (count == 0 || count > kMaxWaitObjects) return kWaitFailed;
    std::array<pollfd, kMaxWaitObjects> fds{};
    for (std::size_t i = 0; i < count; ++i) {
        if (objects[i] == nullptr || objects[i]->WaitFd() < 0) return kWaitFailed;
        fds[i] = pollfd{objects[i]->WaitFd(), POLLIN, 0};
    }

    const Deadline deadline(timeoutMs);
    for (;;) {
        const int rc = PollUntil(fds.data(), count, deadline);
        if (rc < 0) return kWaitFailed;
        if (rc == 0) return kWaitTimeout;
        for (std::size_t i = 0; i < count; ++i) {
            if (fds[i].revents & (POLLNVAL | POLLERR)) return kWaitFailed;
        }
        // Lowest index first; a lost race on an auto-reset object lets the
        // next signalled one win, or the wait goes on.
        for (std::size_t i = 0; i < count; ++i) {
            if ((fds[i].revents & POLLIN) && objects[i]->TryAcquire()) return static_cast<int>(i);
        }
        if (deadline.Passed()) return kWaitTimeout;
    }
}

}  // namespace platform

}  // namespace qxa
