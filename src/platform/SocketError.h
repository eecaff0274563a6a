#pragma once
// Socket error codes as the rest of the library knows them (the numbered
// Winsock errors), and the per-thread last-error slot the socket functions and
// the transport report through. errno is turned into these codes here and
// nowhere else.
#include <cstdint>

namespace qxa {

namespace platform {

enum SocketErrorCode : int32_t {
    kSockErrInterrupted = 10004,        // WSAEINTR
    kSockErrBadHandle = 10009,          // WSAEBADF
    kSockErrAccess = 10013,             // WSAEACCES
    kSockErrFault = 10014,              // WSAEFAULT
    kSockErrInvalid = 10022,            // WSAEINVAL
    kSockErrTooManyFiles = 10024,       // WSAEMFILE
    kSockErrWouldBlock = 10035,         // WSAEWOULDBLOCK
    kSockErrInProgress = 10036,         // WSAEINPROGRESS
    kSockErrAlready = 10037,            // WSAEALREADY
    kSockErrNotSocket = 10038,          // WSAENOTSOCK
    kSockErrDestAddrRequired = 10039,   // WSAEDESTADDRREQ
    kSockErrMessageSize = 10040,        // WSAEMSGSIZE
    kSockErrProtoType = 10041,          // WSAEPROTOTYPE
    kSockErrNoProtoOpt = 10042,         // WSAENOPROTOOPT
    kSockErrProtoNoSupport = 10043,     // WSAEPROTONOSUPPORT
    kSockErrSockTypeNoSupport = 10044,  // WSAESOCKTNOSUPPORT
    kSockErrOpNotSupported = 10045,     // WSAEOPNOTSUPP
    kSockErrPfNoSupport = 10046,        // WSAEPFNOSUPPORT
    kSockErrAfNoSupport = 10047,        // WSAEAFNOSUPPORT
    kSockErrAddrInUse = 10048,          // WSAEADDRINUSE
    kSockErrAddrNotAvail = 10049,       // WSAEADDRNOTAVAIL
    kSockErrNetDown = 10050,            // WSAENETDOWN
    kSockErrNetUnreachable = 10051,     // WSAENETUNREACH
    kSockErrNetReset = 10052,           // WSAENETRESET
    kSockErrConnAborted = 10053,        // WSAECONNABORTED
    kSockErrConnReset = 10054,          // WSAECONNRESET
    kSockErrNoBuffers = 10055,          // WSAENOBUFS
    kSockErrIsConnected = 10056,        // WSAEISCONN
    kSockErrNotConnected = 10057,       // WSAENOTCONN
    kSockErrShutdown = 10058,           // WSAESHUTDOWN
    kSockErrTimedOut = 10060,           // WSAETIMEDOUT
    kSockErrConnRefused = 10061,        // WSAECONNREFUSED
    kSockErrLoop = 10062,               // WSAELOOP
    kSockErrNameTooLong = 10063,        // WSAENAMETOOLONG
    kSockErrHostDown = 10064,           // WSAEHOSTDOWN
    kSockErrHostUnreachable = 10065,    // WSAEHOSTUNREACH
    kSockErrNotInitialised = 10093,     // WSANOTINITIALISED
    kSockErrTypeNotFound = 10109,       // WSATYPE_NOT_FOUND (unknown service)
    kSockErrHostNotFound = 11001,       // WSAHOST_NOT_FOUND
    kSockErrTryAgain = 11002,           // WSATRY_AGAIN
    kSockErrNoRecovery = 11003,         // WSANO_RECOVERY
    kSockErrNoData = 11004,             // WSANO_DATA
};

// The code for an errno value; an errno without a socket meaning is returned
// unchanged (it cannot collide: errno values are far below 10000). 0 stays 0.
int32_t SocketErrorFromErrno(int err);

// The code for a getaddrinfo/getnameinfo result (EAI_*); EAI_SYSTEM reads errno.
int32_t SocketErrorFromResolver(int eaiResult);

// The calling thread's last socket error. The socket functions set it on every
// failure; the transport also stores its own framing codes (1002 to 1006) here.
int32_t LastSocketError();
void SetLastSocketError(int32_t code);

// Stores SocketErrorFromErrno(errno) as the last socket error and returns it.
int32_t SetLastSocketErrorFromErrno();

// The table row of a socket error ("WSAEWOULDBLOCK -- Operation would block"),
// or nullptr for a code outside the table of 62 rows.
const char* SocketErrorTableText(int32_t code);

}  // namespace platform

}  // namespace qxa
