#pragma once
// Connected TCP sockets over IPv4 as the transport uses them: name
// resolution, a connect bounded by a time-out, blocking sends and receives
// and the wait before each. Every failure leaves its code in the calling
// thread's last socket error (platform/SocketError.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qxa {

namespace platform {

using SocketHandle = int;
inline constexpr SocketHandle kInvalidSocket = -1;

// An IPv4 address as its four bytes in the order they go on the wire, and a port.
struct Ipv4Endpoint {
    std::array<uint8_t, 4> address{};
    uint16_t port = 0;
};

// Resolves an IPv4 host, dotted or by name: the whole text is the host, the
// port is the caller's. False with the last error set.
bool ResolveIPv4(const char* host, uint16_t port, Ipv4Endpoint& out);

// The dotted address, without the port.
std::string AddressText(const Ipv4Endpoint& endpoint);

// Asked by a wait that may be ended early: true once the caller wants it to
// stop. Called on the waiting thread at least every kStopSliceMs; it must
// not throw. An empty one is never asked.
using StopAsked = std::function<bool()>;
inline constexpr int64_t kStopSliceMs = 50;

// Where ConnectTcp failed.
enum class ConnectStage { Done, Socket, BlockingMode, NoDelay, Connect };

// A connect that never waits longer than the time-out, then a blocking socket
// with TCP_NODELAY. On failure the last error is set, nothing is left open
// and the invalid handle is stored. A stop ends the wait as a failed connect
// with kSockErrInterrupted.
ConnectStage ConnectTcp(const Ipv4Endpoint& peer, uint32_t timeoutMs, SocketHandle& out, const StopAsked& stop = {});

// Bytes moved (a receive gives 0 when the peer closed in order), -1 on
// failure. A send to a peer that has gone fails; it raises no signal.
int64_t SocketSend(SocketHandle s, const void* data, std::size_t size);
int64_t SocketRecv(SocketHandle s, void* data, std::size_t size);
// Receives without taking the bytes: the next receive gets them again.
int64_t SocketPeek(SocketHandle s, void* data, std::size_t size);
// Whether a byte waits to be received: one receive that neither waits nor takes it.
// False as well when nothing waits, when the peer has closed and on a failure; no
// last error is set.
bool SocketHasBytesWaiting(SocketHandle s);

// False for the invalid handle and when the close fails (last error set).
bool CloseSocket(SocketHandle s);

// Waits until a receive or a send would not block, for at most the time-out
// (negative: no limit). 1 ready, 0 time-out, -1 failure. Bytes that came
// before a close or a reset make the socket readable, so they are received
// first and the receive after them reports the end. A send wait on a failed
// or closed connection fails with its error.
int WaitSocket(SocketHandle s, bool forReading, int64_t timeoutMs);
// The same wait, which a stop also ends: -1 with kSockErrInterrupted.
int WaitSocket(SocketHandle s, bool forReading, int64_t timeoutMs, const StopAsked& stop);

}  // namespace platform

}  // namespace qxa
