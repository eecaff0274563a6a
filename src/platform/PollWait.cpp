#include "platform/PollWait.h"

#include <poll.h>

#include <cerrno>
#include <climits>

namespace qxa {

namespace platform {

int PollUntil(pollfd* fds, std::size_t count, const Deadline& deadline) noexcept {
    for (;;) {
        const int64_t left = deadline.LeftMs();
        const int slice = left < 0 ? -1 : (left > INT_MAX ? INT_MAX : static_cast<int>(left));
        for (std::size_t i = 0; i < count; ++i) fds[i].revents = 0;
        const int rc = poll(fds, static_cast<nfds_t>(count), slice);
        if (rc > 0) return rc;
        if (rc < 0 && errno != EINTR) return -1;
        // A slice cut to INT_MAX or a clock that has not quite reached the end
        // leaves time: the wait goes on for it.
        if (rc == 0 && deadline.Passed()) return 0;
    }
}

}  // namespace platform

}  // namespace qxa
