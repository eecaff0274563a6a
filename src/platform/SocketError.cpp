/*
 * Maps errno values and getaddrinfo results onto one set of socket codes, keeps the latest code
 * for each thread, and finds the text of a code. An errno passes through SocketErrorFromErrno,
 * either back to the caller or straight into the thread's slot. Resolver results have a mapping of
 * their own, which hands over to the errno one when the resolver blames the system. Nothing here
 * clears the slot by itself, so its value says something about a call only once that call has
 * reported failure. The text table is constant and independent of the slot.
 */
#include "platform/SocketError.h"

#include <netdb.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace qxa {

namespace platform {

namespace {

// Starts at 0 in each thread. A code stored by one thread is invisible to the others, so a failure
// has to be read on the thread where it happened.
thread_local int32_t t_lastSocketError = 0;

struct ErrorRow {
    int32_t code;
    // Points at a string literal, so a text handed out by SocketErrorTableText stays valid for the
    // whole run and is not freed.
    const char* text;
};

// Sorted by code; looked up by binary search.
constexpr ErrorRow kSocketErrorTable[] = {
    {10004, "WSAEINTR -- Interrupted system call"},
    {10009, "WSAEBADF"},
    {10013, "WSAEACCES"},
    {10014, "WSAEFAULT -- Bad address"},
    {10022, "WSAEINVAL -- Invalid argument"},
    {10024, "WSAEMFILE -- Too many open files"},
    {10035, "WSAEWOULDBLOCK -- Operation would block"},
    {10036, "WSAEINPROGRESS -- Operation now in progress"},
    {10037, "WSAEALREADY -- Operation already in progress"},
    {10038, "WSAENOTSOCK -- Socket operation on non-socket"},
    {10039, "WSAEDESTADDRREQ -- Destination address required"},
    {10040, "WSAEMSGSIZE -- Message too long"},
    {10041, "WSAEPROTOTYPE -- Protocol wrong type for socket"},
    {10042, "WSAENOPROTOOPT -- Bad protocol option"},
    {10043, "WSAEPROTONOSUPPORT -- Protocol not supported"},
    {10044, "WSAESOCKTNOSUPPORT -- Socket type not supported"},
    {10045, "WSAEOPNOTSUPP -- Operation not supported on socket"},
    {10046, "WSAEPFNOSUPPORT -- Protocol family not supported"},
    {10047, "WSAEAFNOSUPPORT -- Address family not supported by protocol family"},
    {10048, "WSAEADDRINUSE -- Address already in use"},
    {10049, "WSAEADDRNOTAVAIL -- Cannot assign requested address"},
    {10050, "WSAENETDOWN -- Network is down"},
    {10051, "WSAENETUNREACH -- Network is unreachable"},
    {10052, "WSAENETRESET -- Network dropped connection on reset"},
    {10053, "WSAECONNABORTED -- Software caused connection abort"},
    {10054, "WSAECONNRESET -- Connection reset by peer"},
    {10055, "WSAENOBUFS -- No buffer space available"},
    {10056, "WSAEISCONN -- Socket is already connected"},
    {10057, "WSAENOTCONN -- Socket is not connected"},
    {10058, "WSAESHUTDOWN -- Cannot send after socket shutdown"},
    {10059, "WSAETOOMANYREFS"},
    {10060, "WSAETIMEDOUT -- Connection timed out"},
    {10061, "WSAECONNREFUSED -- Connection refused"},
    {10062, "WSAELOOP"},
    {10063, "WSAENAMETOOLONG"},
    {10064, "WSAEHOSTDOWN -- Host is down"},
    {10065, "WSAEHOSTUNREACH -- No route to host"},
    {10066, "WSAENOTEMPTY"},
    {10067, "WSAEPROCLIM -- Too many processes"},
    {10068, "WSAEUSERS"},
    {10069, "WSAEDQUOT"},
    {10070, "WSAESTALE"},
    {10071, "WSAEREMOTE"},
    {10091, "WSASYSNOTREADY -- Network subsystem is unavailable"},
    {10092, "WSAVERNOTSUPPORTED -- Requested socket library version is not supported"},
    {10093, "WSANOTINITIALISED -- Socket library is not initialised"},
    {10101, "WSAEDISCON"},
    {10102, "WSAENOMORE"},
    {10103, "WSAECANCELLED"},
    {10104, "WSAEINVALIDPROCTABLE"},
    {10105, "WSAEINVALIDPROVIDER"},
    {10106, "WSAEPROVIDERFAILEDINIT"},
    {10107, "WSASYSCALLFAILURE"},
    {10108, "WSASERVICE_NOT_FOUND"},
    {10109, "WSATYPE_NOT_FOUND"},
    {10110, "WSA_E_NO_MORE"},
    {10111, "WSA_E_CANCELLED"},
    {10112, "WSAEREFUSED"},
    {11001, "WSAHOST_NOT_FOUND -- Host not found"},
    {11002, "WSATRY_AGAIN -- Non-authoritative host not found"},
    {11003, "WSANO_RECOVERY -- Non-recoverable error"},
    {11004, "WSANO_DATA -- Valid name, no data record of requested type"},
};

// Stops the build when a row is added or dropped without changing this count. It does not check
// the order, which the binary search depends on, so a new row must go in at its sorted place.
static_assert(std::size(kSocketErrorTable) == 62);

}  // namespace

int32_t SocketErrorFromErrno(int err) {
    switch (err) {
        case 0: return 0;
        case EINTR: return kSockErrInterrupted;
        case EBADF: return kSockErrNotSocket;  // a closed or never-opened socket handle
        case EACCES:
        case EPERM: return kSockErrAccess;
        case EFAULT: return kSockErrFault;
        case EINVAL: return kSockErrInvalid;
        case EMFILE:
        case ENFILE: return kSockErrTooManyFiles;
#if EAGAIN != EWOULDBLOCK
        // Linux gives EAGAIN and EWOULDBLOCK the same value, and two equal case labels do not
        // compile, so this label exists only where they differ.
        case EWOULDBLOCK:
#endif
        case EAGAIN: return kSockErrWouldBlock;
        case EINPROGRESS: return kSockErrInProgress;
        case EALREADY: return kSockErrAlready;
        case ENOTSOCK: return kSockErrNotSocket;
        case EDESTADDRREQ: return kSockErrDestAddrRequired;
        case EMSGSIZE: return kSockErrMessageSize;
        case EPROTOTYPE: return kSockErrProtoType;
        case ENOPROTOOPT: return kSockErrNoProtoOpt;
        case EPROTONOSUPPORT: return kSockErrProtoNoSupport;
        case ESOCKTNOSUPPORT: return kSockErrSockTypeNoSupport;
        case EOPNOTSUPP: return kSockErrOpNotSupported;
        case EPFNOSUPPORT: return kSockErrPfNoSupport;
        case EAFNOSUPPORT: return kSockErrAfNoSupport;
        case EADDRINUSE: return kSockErrAddrInUse;
        case EADDRNOTAVAIL: return kSockErrAddrNotAvail;
        case ENETDOWN: return kSockErrNetDown;
        case ENETUNREACH: return kSockErrNetUnreachable;
        case ENETRESET: return kSockErrNetReset;
        case ECONNABORTED: return kSockErrConnAborted;
        // Linux reports a send to a peer that has gone away as EPIPE after the
        // first ECONNRESET; both mean the connection is lost.
        case EPIPE:
        case ECONNRESET: return kSockErrConnReset;
        // Lack of socket buffers and lack of memory share one code, so both show as 10055.
        case ENOBUFS:
        case ENOMEM: return kSockErrNoBuffers;
        case EISCONN: return kSockErrIsConnected;
        case ENOTCONN: return kSockErrNotConnected;
        case ESHUTDOWN: return kSockErrShutdown;
        case ETIMEDOUT: return kSockErrTimedOut;
        case ECONNREFUSED: return kSockErrConnRefused;
        case ELOOP: return kSockErrLoop;
        case ENAMETOOLONG: return kSockErrNameTooLong;
        case EHOSTDOWN: return kSockErrHostDown;
        case EHOSTUNREACH: return kSockErrHostUnreachable;
        // An errno such as ENOENT (2) leaves as 2. The text table has no row for it, and
        // SysErrorText then takes its text from strerror_r.
        default: return err;
    }
}

int32_t SocketErrorFromResolver(int eaiResult) {
    switch (eaiResult) {
        case 0: return 0;
        case EAI_NONAME: return kSockErrHostNotFound;
        case EAI_AGAIN: return kSockErrTryAgain;
        case EAI_FAIL: return kSockErrNoRecovery;
#ifdef EAI_NODATA
        // This result and the next are extensions that a C library may leave undefined, hence the
        // guards. Both end as 11004: the name is known but has no address of the wanted kind.
        case EAI_NODATA: return kSockErrNoData;
#endif
#ifdef EAI_ADDRFAMILY
        case EAI_ADDRFAMILY: return kSockErrNoData;
#endif
        case EAI_SERVICE: return kSockErrTypeNotFound;
        case EAI_FAMILY: return kSockErrAfNoSupport;
        case EAI_SOCKTYPE: return kSockErrSockTypeNoSupport;
        case EAI_BADFLAGS: return kSockErrInvalid;
        // Not the kernel's 8 (not enough memory): a small code here is an errno.
        case EAI_MEMORY: return kSockErrNoBuffers;
        case EAI_OVERFLOW: return kSockErrFault;
        case EAI_SYSTEM: {
            const int32_t code = SocketErrorFromErrno(errno);
            // The resolver has already failed here, so an errno of 0 must not come out as 0, the
            // code for success; 11003 takes its place.
            return code != 0 ? code : kSockErrNoRecovery;
        }
        // Unlike an unlisted errno, an unlisted resolver result is not passed through: its number
        // belongs to another series and would be misread as a socket code or an errno.
        default: return kSockErrNoRecovery;
    }
}

int32_t LastSocketError() { return t_lastSocketError; }

void SetLastSocketError(int32_t code) { t_lastSocketError = code; }

// Call it straight after the failing system call. A close or a log write in between may overwrite
// errno, and the wrong cause would be stored.
int32_t SetLastSocketErrorFromErrno() {
    t_lastSocketError = SocketErrorFromErrno(errno);
    return t_lastSocketError;
}

const char* SocketErrorTableText(int32_t code) {
    const auto* end = std::end(kSocketErrorTable);
    const auto* it = std::lower_bound(std::begin(kSocketErrorTable), end, code,
                                      [](const ErrorRow& row, int32_t c) { return row.code < c; });
    // lower_bound gives the first row whose code is not below the one sought, so a hit still has
    // to be compared: 10090 lands on the row of 10091 and yields nullptr. 11005 is above every row
    // and lands on the end, which must be tested before the row is read.
    return (it != end && it->code == code) ? it->text : nullptr;
}

}  // namespace platform

}  // namespace qxa
