#include "platform/WaitAny.h"

#include <poll.h>

#include <array>
#include <cerrno>
#include <climits>

#include "platform/Tick.h"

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

    const bool forever = timeoutMs < 0;
    const uint64_t deadline = forever ? 0 : MonotonicMilliseconds() + static_cast<uint64_t>(timeoutMs);
    for (;;) {
        int sliceMs = -1;
        if (!forever) {
            const uint64_t now = MonotonicMilliseconds();
            const uint64_t left = now >= deadline ? 0 : deadline - now;
            sliceMs = left > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(left);
        }
        for (std::size_t i = 0; i < count; ++i) fds[i].revents = 0;
        const int rc = poll(fds.data(), static_cast<nfds_t>(count), sliceMs);
        if (rc < 0) {
            if (errno == EINTR) continue;
            return kWaitFailed;
        }
        if (rc > 0) {
            for (std::size_t i = 0; i < count; ++i) {
                if (fds[i].revents & (POLLNVAL | POLLERR)) return kWaitFailed;
            }
            // Lowest index first; a lost race on an auto-reset object lets the
            // next signalled one win, or the wait goes on.
            for (std::size_t i = 0; i < count; ++i) {
                if ((fds[i].revents & POLLIN) && objects[i]->TryAcquire()) return static_cast<int>(i);
            }
        }
        if (!forever && MonotonicMilliseconds() >= deadline) return kWaitTimeout;
    }
}

}  // namespace platform

}  // namespace qxa
