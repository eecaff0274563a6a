#pragma once
// The connect wait that the socket object and ConnectTcp share.
#include <cstdint>

#include "platform/Deadline.h"

struct sockaddr_in;

namespace qxa {

namespace platform {

// Connects a non-blocking socket to the peer by the deadline: 0, or the
// socket error code of the failure (kSockErrTimedOut when the deadline
// passed first). The last socket error is left to the caller.
int32_t ConnectWithin(int socket, const sockaddr_in& peer, const Deadline& deadline) noexcept;

}  // namespace platform

}  // namespace qxa
