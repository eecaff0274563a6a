#pragma once
// Socket error codes as the rest of the library knows them (the numbers its
// logs and error texts show: 10035 would-block and so on), and the per-thread
// last-error slot the socket functions and the transport report through. errno
// is turned into these codes here and nowhere else.
#include <cstdint>

namespace qxa {

namespace platform {

enum SocketErrorCode : int32_t {
    kSockErrInterrupted = 10004,
    kSockErrBadHandle = 10009,
    kSockErrAccess = 10013,
    kSockErrFault = 10014,
    kSockErrInvalid = 10022,
    kSockErrTooManyFiles = 10024,
    kSockErrWouldBlock = 10035,
    kSockErrInProgress = 10036,
    kSockErrAlready = 10037,
    kSockErrNotSocket = 10038,
    kSockErrDestAddrRequired = 10039,
    kSockErrMessageSize = 10040,
    kSockErrProtoType = 10041,
    kSockErrNoProtoOpt = 10042,
    kSockErrProtoNoSupport = 10043,
    kSockErrSockTypeNoSupport = 10044,
    kSockErrOpNotSupported = 10045,
    kSockErrPfNoSupport = 10046,
    kSockErrAfNoSupport = 10047,
    kSockErrAddrInUse = 10048,
    kSockErrAddrNotAvail = 10049,
    kSockErrNetDown = 10050,
    kSockErrNetUnreachable = 10051,
    kSockErrNetReset = 10052,
    kSockErrConnAborted = 10053,
    kSockErrConnReset = 10054,
    kSockErrNoBuffers = 10055,
    kSockErrIsConnected = 10056,
    kSockErrNotConnected = 10057,
    kSockErrShutdown = 10058,
    kSockErrTimedOut = 10060,
    kSockErrConnRefused = 10061,
    kSockErrLoop = 10062,
    kSockErrNameTooLong = 10063,
    kSockErrHostDown = 10064,
    kSockErrHostUnreachable = 10065,
    kSockErrNotInitialised = 10093,
    kSockErrTypeNotFound = 10109,  // unknown service
    kSockErrHostNotFound = 11001,
    kSockErrTryAgain = 11002,
    kSockErrNoRecovery = 11003,
    kSockErrNoData = 11004,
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
