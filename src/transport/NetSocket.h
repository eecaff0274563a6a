#pragma once
// The transport's names for the platform's socket calls: the stream and the
// test server go through these, and the stream's own error codes share the
// socket layer's last-error slot so that callers read them like socket errors.
#include <cstddef>
#include <cstdint>

#include "platform/Socket.h"
#include "platform/SocketError.h"

namespace qxa {

namespace transport {

using SocketHandle = platform::SocketHandle;
inline constexpr SocketHandle kInvalidSocket = platform::kInvalidSocket;

enum StreamError : int {
    kStreamTooLong = 1002,     // more bytes arrived than the packet holds
    kStreamBadLength = 1003,   // body length in the header is 65521 or more
    kStreamHeaderCrc = 1004,   // header checksum mismatch
    kStreamBodyCrc = 1005,     // body checksum mismatch
    kStreamCipher = 1006,      // encryption or decryption failed
    kStreamPeerClosed = 1007,  // the peer closed the connection
};

// The socket layer's last error of this thread (socket codes and ours).
inline int GetSocketError() { return platform::LastSocketError(); }
inline void SetSocketError(int code) { platform::SetLastSocketError(code); }

namespace net {

// -1 on failure with the last error set.
inline int64_t Send(SocketHandle s, const void* data, size_t n) { return platform::SocketSend(s, data, n); }
inline int64_t Recv(SocketHandle s, void* data, size_t n) { return platform::SocketRecv(s, data, n); }
// Receives without taking the bytes.
inline int64_t Peek(SocketHandle s, void* data, size_t n) { return platform::SocketPeek(s, data, n); }
inline bool HasBytesWaiting(SocketHandle s) { return platform::SocketHasBytesWaiting(s); }
inline void Close(SocketHandle s) { platform::CloseSocket(s); }

// Waits up to the given microseconds (a part of a millisecond counts as a
// whole one): 1 ready, 0 time-out, -1 error with the last error set.
inline int Wait(SocketHandle s, bool forReading, int64_t microseconds) {
    const int64_t ms = microseconds <= 0 ? 0 : microseconds / 1000 + (microseconds % 1000 != 0 ? 1 : 0);
    return platform::WaitSocket(s, forReading, ms);
}

}  // namespace net
}  // namespace transport

}  // namespace qxa
