#include "platform/ConnectWait.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/PollWait.h"
#include "platform/SocketError.h"

namespace qxa {

namespace platform {

int32_t ConnectWithin(int socket, const sockaddr_in& peer, const Deadline& deadline) noexcept {
    if (connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) return 0;
    // An interrupted connect goes on in the background: wait for it like for one in progress.
    if (errno != EINTR) {
        const int32_t code = SocketErrorFromErrno(errno);
        if (code == kSockErrIsConnected) return 0;
        if (code != kSockErrWouldBlock && code != kSockErrInProgress && code != kSockErrAlready) return code;
    }
    pollfd p{socket, POLLOUT, 0};
    const int rc = PollUntil(&p, 1, deadline);
    if (rc < 0) return SocketErrorFromErrno(errno);
    if (rc == 0) return kSockErrTimedOut;
    int err = 0;
    socklen_t length = sizeof err;
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &err, &length) != 0) return SocketErrorFromErrno(errno);
    return SocketErrorFromErrno(err);
}

}  // namespace platform

}  // namespace qxa
