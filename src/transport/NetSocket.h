#pragma once
// The few socket calls the transport makes, kept in one place: the stream,
// the proxy handshakes and the test server go through these and nothing else.
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

struct sockaddr_in;

namespace qxa {

namespace transport {

using SocketHandle = int;
inline constexpr SocketHandle kInvalidSocket = -1;

// The transport's own codes, reported through the socket layer's last error
// so that callers read them like socket errors.
enum StreamError : int {
    kStreamTooLong = 1002,        // more bytes arrived than the packet holds
    kStreamBadLength = 1003,      // body length in the header is 65521 or more
    kStreamHeaderCrc = 1004,      // header checksum mismatch
    kStreamBodyCrc = 1005,        // body checksum mismatch
    kStreamCipher = 1006,         // encryption or decryption failed
    kStreamPeerClosed = 1007,     // the peer closed the connection
};

// The socket layer's last error of this thread (socket codes and ours).
int GetSocketError();
void SetSocketError(int code);
// Maps errno to the socket layer's code and stores it; returns the code.
int SetSocketErrorFromErrno(int err);

namespace net {

// -1 on failure with the last error set.
ssize_t Send(SocketHandle s, const void* data, size_t n);
ssize_t Recv(SocketHandle s, void* data, size_t n);
void Close(SocketHandle s);

// Waits up to the given microseconds: 1 ready, 0 time-out, -1 error
// (an error condition on the socket counts as an error, last error set).
int Wait(SocketHandle s, bool forReading, int64_t microseconds);

// Resolves an IPv4 host (dotted or by name); false with the last error set.
bool ResolveIPv4(const char* host, uint16_t port, sockaddr_in& out);

// Non-blocking connect bounded by the time-out, then back to blocking with
// TCP_NODELAY. Result: 0, or the stage that failed (1 socket, 2 blocking mode,
// 3 no-delay, 4 connect), the last error set and nothing left open.
int ConnectTcp(const sockaddr_in& addr, uint32_t timeoutMs, SocketHandle& out);

}  // namespace net
}  // namespace transport

}  // namespace qxa
