#include "transport/NetSocket.h"

#include "platform/SysLayer.h"
#include "platform/SocketError.h"
#include "platform/Tick.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qxa {

namespace transport {

// The last error lives in the system layer's slot, so that the stream's own
// codes and the socket codes are read in one place.
int GetSocketError() { return platform::LastSocketError(); }
void SetSocketError(int code) { platform::SetLastSocketError(code); }

int SetSocketErrorFromErrno(int err) {
    const int code = platform::SocketErrorFromErrno(err);
    platform::SetLastSocketError(code);
    return code;
}

namespace net {

ssize_t Send(SocketHandle s, const void* data, size_t n) {
    for (;;) {
        const ssize_t r = ::send(s, data, n, MSG_NOSIGNAL);
        if (r >= 0) return r;
        if (errno == EINTR) continue;
        SetSocketErrorFromErrno(errno);
        return -1;
    }
}

ssize_t Recv(SocketHandle s, void* data, size_t n) {
    for (;;) {
        const ssize_t r = ::recv(s, data, n, 0);
        if (r >= 0) return r;
        if (errno == EINTR) continue;
        SetSocketErrorFromErrno(errno);
        return -1;
    }
}

void Close(SocketHandle s) {
    if (s != kInvalidSocket) ::close(s);
}

int Wait(SocketHandle s, bool forReading, int64_t microseconds) {
    if (s == kInvalidSocket) {
        SetSocketError(platform::kSockErrNotSocket);
        return -1;
    }
    pollfd p{};
    p.fd = s;
    p.events = static_cast<short>(forReading ? POLLIN : POLLOUT);
    if (microseconds < 0) microseconds = 0;
    // A signal must not restart the wait with the whole time-out again.
    timespec end{};
    ::clock_gettime(CLOCK_MONOTONIC, &end);
    const int64_t endNs = int64_t{end.tv_sec} * 1000000000 + end.tv_nsec + microseconds * 1000;
    int r;
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        int64_t left = endNs - (int64_t{now.tv_sec} * 1000000000 + now.tv_nsec);
        if (left < 0) left = 0;
        timespec ts{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        r = ::ppoll(&p, 1, &ts, nullptr);
        if (r >= 0 || errno != EINTR) break;
    }
    if (r < 0) {
        SetSocketErrorFromErrno(errno);
        return -1;
    }
    if (r == 0) return 0;
    if (p.revents & POLLNVAL) {
        SetSocketError(platform::kSockErrNotSocket);
        return -1;
    }
    if (p.revents & POLLERR) {
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len);
        SetSocketErrorFromErrno(err ? err : ECONNRESET);
        return -1;
    }
    // A hang-up on a read wait is readable: the recv that follows sees the close.
    if (!forReading && (p.revents & POLLHUP) && !(p.revents & POLLOUT)) {
        SetSocketError(platform::kSockErrConnReset);
        return -1;
    }
    return 1;
}

bool ResolveIPv4(const char* host, uint16_t port, sockaddr_in& out) {
    std::memset(&out, 0, sizeof out);
    if (host == nullptr || *host == '\0') {
        SetSocketError(platform::kSockErrHostNotFound);
        return false;
    }
    // The whole text is the host; the port is ours to set.
    if (!ResolveAddress(&out, host, -1)) return false;
    out.sin_port = htons(port);
    return true;
}

int ConnectTcp(const sockaddr_in& addr, uint32_t timeoutMs, SocketHandle& out) {
    out = kInvalidSocket;
    const SocketHandle s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) {
        SetSocketErrorFromErrno(errno);
        return 1;
    }
    auto fail = [s](int stage, int err) {
        SetSocketErrorFromErrno(err);
        ::close(s);
        return stage;
    };
    const int flags = ::fcntl(s, F_GETFL, 0);
    if (flags < 0 || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) return fail(2, errno);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) < 0) {
        if (errno != EINPROGRESS && errno != EINTR) return fail(4, errno);
        pollfd p{s, POLLOUT, 0};
        // A signal must not restart the wait with the whole time-out again.
        const uint64_t end = platform::MonotonicMilliseconds() + timeoutMs;
        int r;
        for (;;) {
            const uint64_t now = platform::MonotonicMilliseconds();
            const int left = now >= end ? 0 : static_cast<int>(std::min<uint64_t>(end - now, 0x7FFFFFFF));
            r = ::poll(&p, 1, left);
            if (r >= 0 || errno != EINTR) break;
        }
        if (r < 0) return fail(4, errno);
        if (r == 0) return fail(4, ETIMEDOUT);
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) < 0) return fail(4, errno);
        if (err != 0) return fail(4, err);
    }
    if (::fcntl(s, F_SETFL, flags & ~O_NONBLOCK) < 0) return fail(2, errno);
    const int one = 1;
    if (::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) < 0) return fail(3, errno);
    out = s;
    SetSocketError(0);
    return 0;
}

}  // namespace net
}  // namespace transport

}  // namespace qxa
