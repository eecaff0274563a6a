#include "platform/ConnectWait.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "platform/PollWait.h"
#include "platform/SocketError.h"

namespace qxa {

namespace platform {

namespace {

// PollUntil by the deadline, asking the stop between slices: -2 when it was asked.
int PollWatched(pollfd& p, const Deadline& deadline, const StopAsked& stop) noexcept {
    if (!stop) return PollUntil(&p, 1, deadline);
    for (;;) {
        if (stop()) return -2;
        const int64_t left = deadline.LeftMs();
        const int rc = PollUntil(&p, 1, Deadline(left < 0 ? kStopSliceMs : std::min(left, kStopSliceMs)));
        if (rc != 0 || deadline.Passed()) return rc;
    }
}

}  // namespace

int32_t ConnectWithin(int socket, const sockaddr_in& peer, const Deadline& deadline, const StopAsked& stop) noexcept {
    if (connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) return 0;
    // An interrupted connect goes on in the background: wait for it like for one in progress.
    if (errno != EINTR) {
        const int32_t code = SocketErrorFromErrno(errno);
        if (code == kSockErrIsConnected) return 0;
        if (code != kSockErrWouldBlock && code != kSockErrInProgress && code != kSockErrAlready) return code;
    }
    pollfd p{socket, POLLOUT, 0};
    const int rc = PollWatched(p, deadline, stop);
    if (rc == -2) return kSockErrInterrupted;
    if (rc < 0) return SocketErrorFromErrno(errno);
    if (rc == 0) return kSockErrTimedOut;
    int err = 0;
    socklen_t length = sizeof err;
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &err, &length) != 0) return SocketErrorFromErrno(errno);
    return SocketErrorFromErrno(err);
}

}  // namespace platform

}  // namespace qxa
