#pragma once
// The connect wait that the socket object and ConnectTcp share.
#include <cstdint>

#include "platform/Deadline.h"
#include "platform/Socket.h"

struct sockaddr_in;

namespace qxa {

namespace platform {

// Connects a non-blocking socket to the peer by the deadline: 0, or the
// socket error code of the failure (kSockErrTimedOut when the deadline
// passed first, kSockErrInterrupted when the stop was asked first; a stop
// is asked between slices of the wait). The last socket error is left to
// the caller.
int32_t ConnectWithin(int socket, const sockaddr_in& peer, const Deadline& deadline,
                      const StopAsked& stop = {}) noexcept;

}  // namespace platform

}  // namespace qxa
