#pragma once
// The one wait of the platform layer: every event, timer and socket wait
// polls through here, so that each keeps its whole time-out across signals.
#include <cstddef>

#include "platform/Deadline.h"

struct pollfd;

namespace qxa {

namespace platform {

// Polls the descriptors until one is ready or the deadline passes. A signal
// does not restart the time-out: the wait goes on for what is left of it.
// The number of ready descriptors (their revents set), 0 when the deadline
// passed first, -1 when the poll failed (errno tells why).
int PollUntil(pollfd* fds, std::size_t count, const Deadline& deadline) noexcept;

}  // namespace platform

}  // namespace qxa
