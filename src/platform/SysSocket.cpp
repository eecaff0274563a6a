// System layer: address resolution and text, the socket object, raw sockets.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/SysLayer.h"
#include "platform/ConnectWait.h"
#include "platform/PollWait.h"
#include "platform/Socket.h"
#include "platform/SocketError.h"

namespace qxa {

using namespace platform;

namespace {

constexpr std::size_t kHostTextMax = 199;
constexpr int32_t kPortMax = 65535;

int32_t SecondsToMs(double seconds) {
    if (std::isnan(seconds) || seconds <= 0) return 0;
    const double ms = seconds * 1000.0 + 0.5;
    return ms >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(ms);
}

// A decimal, "0x" hexadecimal or "0" octal whole number, as strtol reads it.
bool ParseWholeNumber(const char* text, long* value) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0') return false;
    *value = v;
    return true;
}

bool IsAllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

bool ResolveAddress(sockaddr_in* address, const char* host, int32_t port) {
    if (!address) return false;
    std::string hostText;
    std::string service;
    bool haveHost = false;

    if (port > 0) {
        if (port > kPortMax) {
            SetLastSocketError(kSockErrInvalid);
            return false;
        }
        if (host) {
            hostText = host;
            haveHost = true;
        }
        service = std::to_string(port);
    } else {
        if (!host) {
            SetLastSocketError(kSockErrInvalid);
            return false;
        }
        if (std::strlen(host) > kHostTextMax) {
            // A cut name would resolve some other host.
            SetLastSocketError(kSockErrNameTooLong);
            return false;
        }
        long number = 0;
        if (port == 0 && host[0] >= '0' && host[0] <= '9' && ParseWholeNumber(host, &number) && number != 0) {
            if (number < 0 || number > kPortMax) {
                SetLastSocketError(kSockErrInvalid);
                return false;
            }
            service = std::to_string(number);
        } else if (port == 0) {
            const std::string text(host);
            const std::size_t colon = text.rfind(':');
            if (colon == std::string::npos) {
                hostText = text;
                haveHost = true;
            } else {
                hostText = text.substr(0, colon);
                haveHost = !hostText.empty();
                service = text.substr(colon + 1);
                if (IsAllDigits(service)) {
                    const long p = std::strtol(service.c_str(), nullptr, 10);
                    if (p < 1 || p > kPortMax) {
                        SetLastSocketError(kSockErrInvalid);
                        return false;
                    }
                }
            }
        } else {
            hostText = host;
            haveHost = true;
        }
    }

    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    const int rc = getaddrinfo(haveHost ? hostText.c_str() : nullptr, service.empty() ? nullptr : service.c_str(),
                               &hints, &results);
    if (rc != 0 || !results) {
        SetLastSocketError(rc != 0 ? SocketErrorFromResolver(rc) : kSockErrHostNotFound);
        if (results) freeaddrinfo(results);
        return false;
    }
    bool ok = false;
    if (results->ai_family == AF_INET && results->ai_addrlen >= sizeof(sockaddr_in)) {
        std::memcpy(address, results->ai_addr, sizeof(sockaddr_in));
        ok = true;
    } else {
        SetLastSocketError(kSockErrAfNoSupport);
    }
    freeaddrinfo(results);
    return ok;
}

char* SockAddrToText(const sockaddr_in* address, char* text) {
    if (!text) return text;
    char hostText[INET_ADDRSTRLEN + 1];
    char portText[8];
    if (!address || address->sin_family != AF_INET ||
        getnameinfo(reinterpret_cast<const sockaddr*>(address), sizeof(sockaddr_in), hostText, sizeof hostText,
                    portText, sizeof portText, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        std::snprintf(text, kSockAddrTextSize, "bad_address");
        return text;
    }
    if (portText[0] == '\0' || std::strcmp(portText, "0") == 0) {
        std::snprintf(text, kSockAddrTextSize, "%s", hostText);
    } else {
        std::snprintf(text, kSockAddrTextSize, "%s:%s", hostText, portText);
    }
    return text;
}

// ---------------------------------------------------------------------------
// The socket object

namespace {

void RecordFailure(SockObject* object, char state, int32_t code) {
    object->state = state;
    object->lastError = code;
    SetLastSocketError(code);
}

// 't' for a step that would block, 'e' for any other failure.
void RecordErrno(SockObject* object) {
    const int32_t code = SocketErrorFromErrno(errno);
    RecordFailure(object, code == kSockErrWouldBlock ? 't' : 'e', code);
}

}  // namespace

SockObject::~SockObject() { SockDestroy(this); }

namespace {

// The object owns its socket: one it is given in place of another must not
// leave the old one open.
void TakeSocket(SockObject* object, SysSocket socket) {
    if (object->socket != kSysInvalidSocket && object->socket != socket) close(object->socket);
    object->socket = socket;
}

}  // namespace

void SockInit(SockObject* object, SysSocket socket, double timeoutSeconds) {
    if (!object) return;
    TakeSocket(object, socket);
    object->timeout = timeoutSeconds < 0 ? -1 : SecondsToMs(timeoutSeconds);
    object->lastError = 0;
    object->state = '?';
}

void SockAttach(SockObject* object, SysSocket socket) {
    if (object) TakeSocket(object, socket);
}

void SockSetTimeout(SockObject* object, double seconds) {
    if (object) object->timeout = seconds < 0 ? -1 : SecondsToMs(seconds);
}

uint32_t SockEventMask(SockObject* object, char kind) {
    if (!object) return 0;
    object->lastError = 0;
    uint32_t mask = 0;
    switch (kind) {
        case 'a': mask = kSockEventAccept; break;
        case 'c': mask = kSockEventConnect; break;
        case 'r': mask = kSockEventRead; break;
        case 's': mask = kSockEventWrite; break;
        default: break;
    }
    if (object->socket == kSysInvalidSocket || mask == 0) {
        object->state = 'i';
        return 0;
    }
    object->state = 's';
    return mask;
}

bool SockWait(SockObject* object, char kind) {
    if (!object) return false;
    object->lastError = 0;
    object->state = 'i';
    if (object->socket == kSysInvalidSocket) return false;
    short events = 0;
    switch (kind) {
        case 'a': events = POLLIN; break;
        // The peer's end of sending ends a read wait: the receive then sees it.
        case 'r': events = POLLIN | POLLRDHUP; break;
        // A peer that only stopped sending may still read, so a write wait
        // goes on; a closed or failed connection (POLLHUP, POLLERR, always
        // reported) ends it and the next step reports what happened.
        case 'c':
        case 's': events = POLLOUT; break;
        default: return false;
    }
    pollfd p{object->socket, events, 0};
    const int rc = PollUntil(&p, 1, Deadline(object->timeout));
    if (rc > 0) {
        if (p.revents & POLLNVAL) {
            RecordFailure(object, 'e', kSockErrNotSocket);
            return false;
        }
        object->state = 's';
        return true;
    }
    if (rc < 0) {
        RecordErrno(object);
        object->state = 'e';
        return false;
    }
    RecordFailure(object, 't', kSockErrTimedOut);
    return false;
}

bool SockConnect(SockObject* object, const char* host, int32_t port) {
    if (!object) return false;
    sockaddr_in address{};
    if (!ResolveAddress(&address, host, port)) {
        object->state = 'e';
        object->lastError = LastSocketError();
        return false;
    }
    if (object->socket == kSysInvalidSocket) {
        object->state = 'i';
        return false;
    }
    object->state = 's';

    // The connect itself never blocks, so the time-out holds whatever mode
    // the socket is in; the mode is restored afterwards.
    const int flags = fcntl(object->socket, F_GETFL);
    const bool wasBlocking = flags >= 0 && (flags & O_NONBLOCK) == 0;
    if (wasBlocking) fcntl(object->socket, F_SETFL, flags | O_NONBLOCK);
    struct RestoreMode {
        int fd, flags;
        bool active;
        ~RestoreMode() {
            if (active) fcntl(fd, F_SETFL, flags);
        }
    } restore{object->socket, flags, wasBlocking};

    const int32_t code = ConnectWithin(object->socket, address, Deadline(object->timeout));
    if (code != 0) {
        RecordFailure(object, code == kSockErrTimedOut ? 't' : 'e', code);
        return false;
    }
    object->lastError = 0;
    return true;
}

int32_t SockConnectBlocking(SysSocket socket, const char* host, int32_t port) {
    sockaddr_in address{};
    if (!ResolveAddress(&address, host, port)) return -1;
    for (;;) {
        if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
        if (errno != EINTR) break;
    }
    SetLastSocketErrorFromErrno();
    return -1;
}

bool SockAccept(SockObject* object, SysSocket* accepted, sockaddr_in* address) {
    if (!object) return false;
    if (accepted) *accepted = kSysInvalidSocket;
    if (!SockWait(object, 'a')) return false;
    const SysSocket s = SockAcceptRaw(object->socket, address);
    if (s == kSysInvalidSocket) {
        RecordErrno(object);
        return false;
    }
    if (accepted) {
        *accepted = s;
    } else {
        close(s);
    }
    return true;
}

int32_t SockRecv(SockObject* object, void* buffer, int32_t size) {
    if (!object) return -1;
    if (!buffer || size < 0) {
        RecordFailure(object, 'e', kSockErrFault);
        return -1;
    }
    // A wait that times out or fails ends here: receiving after it could block.
    if (!SockWait(object, 'r')) return -1;
    for (;;) {
        const ssize_t n = recv(object->socket, buffer, static_cast<std::size_t>(size), MSG_DONTWAIT);
        if (n >= 0) return static_cast<int32_t>(n);
        if (errno == EINTR) continue;
        RecordErrno(object);
        return -1;
    }
}

int32_t SockSend(SockObject* object, const void* buffer, int32_t size) {
    if (!object) return -1;
    if (object->socket == kSysInvalidSocket) {
        RecordFailure(object, 'i', kSockErrNotSocket);
        return -1;
    }
    if (!buffer || size < 0) {
        RecordFailure(object, 'e', kSockErrFault);
        return -1;
    }
    // MSG_NOSIGNAL: a peer that has gone must give an error, not SIGPIPE.
    const int flags = MSG_DONTWAIT | MSG_NOSIGNAL;
    ssize_t n;
    do {
        n = send(object->socket, buffer, static_cast<std::size_t>(size), flags);
    } while (n < 0 && errno == EINTR);
    if (n >= 0) {
        object->state = 's';
        return static_cast<int32_t>(n);
    }
    if (SocketErrorFromErrno(errno) != kSockErrWouldBlock) {
        RecordErrno(object);
        return -1;
    }
    if (!SockWait(object, 's')) return -1;
    do {
        n = send(object->socket, buffer, static_cast<std::size_t>(size), flags);
    } while (n < 0 && errno == EINTR);
    if (n >= 0) return static_cast<int32_t>(n);
    RecordErrno(object);
    return -1;
}

bool SockClose(SockObject* object) {
    if (!object || object->socket == kSysInvalidSocket) return false;
    close(object->socket);
    object->socket = kSysInvalidSocket;
    return true;
}

void SockDestroy(SockObject* object) {
    if (object && object->socket != kSysInvalidSocket) {
        close(object->socket);
        object->socket = kSysInvalidSocket;
    }
}

// ---------------------------------------------------------------------------
// Raw sockets

SysSocket SockCreate(bool nonBlocking, int type) {
    const SysSocket s = socket(AF_INET, type | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    if (s < 0) {
        SetLastSocketErrorFromErrno();
        return kSysInvalidSocket;
    }
    return s;
}

SysSocket SockListen(const sockaddr_in* address, bool overlapped) {
    if (!address) {
        SetLastSocketError(kSockErrFault);
        return kSysInvalidSocket;
    }
    const SysSocket s = SockCreate(!overlapped, SOCK_STREAM);
    if (s == kSysInvalidSocket) return s;
    if (bind(s, reinterpret_cast<const sockaddr*>(address), sizeof *address) != 0 || listen(s, SOMAXCONN) != 0) {
        const int32_t code = SocketErrorFromErrno(errno);
        close(s);
        SetLastSocketError(code);  // the failure's own code, not the close's
        return kSysInvalidSocket;
    }
    return s;
}

SysSocket SockListenOn(int32_t port, const char* host, bool overlapped) {
    sockaddr_in address{};
    if (host) {
        if (!ResolveAddress(&address, host, -1)) return kSysInvalidSocket;
    } else {
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
    }
    if (port < 0 || port > kPortMax) {
        SetLastSocketError(kSockErrInvalid);
        return kSysInvalidSocket;
    }
    address.sin_port = htons(static_cast<uint16_t>(port));
    return SockListen(&address, overlapped);
}

bool SockSetBuffers(SysSocket socket, int32_t receiveSize, int32_t sendSize) {
    bool ok = true;
    if (receiveSize >= 0 && setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveSize, sizeof receiveSize) != 0) {
        SetLastSocketErrorFromErrno();
        ok = false;
    }
    if (sendSize >= 0 && setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendSize, sizeof sendSize) != 0) {
        SetLastSocketErrorFromErrno();
        ok = false;
    }
    return ok;
}

bool SockShutdown(SysSocket socket, bool send, bool receive) {
    if (!send && !receive) return false;
    const int how = (send && receive) ? SHUT_RDWR : (send ? SHUT_WR : SHUT_RD);
    if (shutdown(socket, how) != 0) {
        SetLastSocketErrorFromErrno();
        return false;
    }
    return true;
}

// The socket library needs no start-up here.
bool SockStartup() { return true; }
bool SockCleanup() { return true; }

bool SockCloseRaw(SysSocket socket) { return CloseSocket(socket); }

SysSocket SockAcceptRaw(SysSocket socket, sockaddr_in* address) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    // An accepted socket keeps the listening socket's blocking mode.
    const int flags = fcntl(socket, F_GETFL);
    const int extra = (flags >= 0 && (flags & O_NONBLOCK)) ? SOCK_NONBLOCK : 0;
    SysSocket s;
    do {
        s = accept4(socket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | extra);
    } while (s < 0 && errno == EINTR);
    if (s < 0) {
        SetLastSocketErrorFromErrno();
        return kSysInvalidSocket;
    }
    if (address) *address = peer;
    return s;
}

int32_t SockLastError() {
    const int32_t code = LastSocketError();
    return code != 0 ? code : SocketErrorFromErrno(errno);
}

}  // namespace qxa
