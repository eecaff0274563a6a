#include "platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ConnectWait.h"
#include "platform/PollWait.h"
#include "platform/SocketError.h"
#include "platform/SysLayer.h"

namespace qxa {

namespace platform {

namespace {

sockaddr_in ToSockAddr(const Ipv4Endpoint& endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    std::memcpy(&address.sin_addr, endpoint.address.data(), endpoint.address.size());
    address.sin_port = htons(endpoint.port);
    return address;
}

// The pending error of a socket the poll marked as failed.
void SetLastErrorOfSocket(SocketHandle s) {
    int err = 0;
    socklen_t length = sizeof err;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &length) != 0) err = errno;
    SetLastSocketError(SocketErrorFromErrno(err != 0 ? err : ECONNRESET));
}

int64_t Transfer(SocketHandle s, void* data, std::size_t size, int flags, bool sending) {
    for (;;) {
        const ssize_t n = sending ? send(s, data, size, flags) : recv(s, data, size, flags);
        if (n >= 0) return static_cast<int64_t>(n);
        if (errno == EINTR) continue;
        SetLastSocketErrorFromErrno();
        return -1;
    }
}

}  // namespace

bool ResolveIPv4(const char* host, uint16_t port, Ipv4Endpoint& out) {
    out = Ipv4Endpoint{};
    if (host == nullptr || *host == '\0') {
        SetLastSocketError(kSockErrHostNotFound);
        return false;
    }
    sockaddr_in address{};
    if (!ResolveAddress(&address, host, -1)) return false;
    std::memcpy(out.address.data(), &address.sin_addr, out.address.size());
    out.port = port;
    return true;
}

std::string AddressText(const Ipv4Endpoint& endpoint) {
    sockaddr_in address = ToSockAddr(endpoint);
    address.sin_port = 0;  // no ":port" in the text
    char text[kSockAddrTextSize];
    return SockAddrToText(&address, text);
}

ConnectStage ConnectTcp(const Ipv4Endpoint& peer, uint32_t timeoutMs, SocketHandle& out, const StopAsked& stop) {
    out = kInvalidSocket;
    const SocketHandle s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) {
        SetLastSocketErrorFromErrno();
        return ConnectStage::Socket;
    }
    auto fail = [s](ConnectStage stage, int32_t code) {
        SetLastSocketError(code);
        close(s);
        return stage;
    };
    const int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) {
        return fail(ConnectStage::BlockingMode, SocketErrorFromErrno(errno));
    }
    const sockaddr_in address = ToSockAddr(peer);
    const int32_t code = ConnectWithin(s, address, Deadline(timeoutMs), stop);
    if (code != 0) return fail(ConnectStage::Connect, code);
    if (fcntl(s, F_SETFL, flags & ~O_NONBLOCK) < 0)
        return fail(ConnectStage::BlockingMode, SocketErrorFromErrno(errno));
    const int one = 1;
    if (setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) < 0) {
        return fail(ConnectStage::NoDelay, SocketErrorFromErrno(errno));
    }
    out = s;
    SetLastSocketError(0);
    return ConnectStage::Done;
}

int64_t SocketSend(SocketHandle s, const void* data, std::size_t size) {
    return Transfer(s, const_cast<void*>(data), size, MSG_NOSIGNAL, true);
}

int64_t SocketRecv(SocketHandle s, void* data, std::size_t size) { return Transfer(s, data, size, 0, false); }

int64_t SocketPeek(SocketHandle s, void* data, std::size_t size) { return Transfer(s, data, size, MSG_PEEK, false); }

bool SocketHasBytesWaiting(SocketHandle s) {
    if (s == kInvalidSocket) return false;
    for (;;) {
        char byte = 0;
        const ssize_t n = recv(s, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        return n == 1;
    }
}

bool CloseSocket(SocketHandle s) {
    if (s == kInvalidSocket) return false;
    if (close(s) != 0) {
        SetLastSocketErrorFromErrno();
        return false;
    }
    return true;
}

int WaitSocket(SocketHandle s, bool forReading, int64_t timeoutMs) {
    if (s == kInvalidSocket) {
        SetLastSocketError(kSockErrNotSocket);
        return -1;
    }
    pollfd p{s, static_cast<short>(forReading ? POLLIN : POLLOUT), 0};
    const int rc = PollUntil(&p, 1, Deadline(timeoutMs));
    if (rc < 0) {
        SetLastSocketErrorFromErrno();
        return -1;
    }
    if (rc == 0) return 0;
    if (p.revents & POLLNVAL) {
        SetLastSocketError(kSockErrNotSocket);
        return -1;
    }
    if (forReading) {
        // A reset marks the socket failed while the bytes before it still
        // wait to be read: they come first. A hang-up alone is the peer's
        // close, which the receive sees.
        if (p.revents & (POLLIN | POLLHUP)) return 1;
        SetLastErrorOfSocket(s);
        return -1;
    }
    if (p.revents & POLLERR) {
        SetLastErrorOfSocket(s);
        return -1;
    }
    if ((p.revents & POLLHUP) && !(p.revents & POLLOUT)) {
        SetLastSocketError(kSockErrConnReset);
        return -1;
    }
    return 1;
}

int WaitSocket(SocketHandle s, bool forReading, int64_t timeoutMs, const StopAsked& stop) {
    if (!stop) return WaitSocket(s, forReading, timeoutMs);
    const Deadline deadline(timeoutMs);
    for (;;) {
        if (stop()) {
            SetLastSocketError(kSockErrInterrupted);
            return -1;
        }
        const int64_t left = deadline.LeftMs();
        const int rc = WaitSocket(s, forReading, left < 0 ? kStopSliceMs : std::min(left, kStopSliceMs));
        if (rc != 0 || deadline.Passed()) return rc;
    }
}

}  // namespace platform

}  // namespace qxa
