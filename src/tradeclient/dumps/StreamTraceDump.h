#pragma once
// The dump of the trade client's last exchange with the server into its own log, so
// that a failure the dispatcher saw can be matched with the request and the reply
// that caused it.
#include <iosfwd>

namespace qxa {

class CRWLock;
class CSocketStream;

// Writes the log's line prefix, then what the stream keeps of its last exchange: the
// request code, the packet flags, the socket error when there is one, the request's
// and the reply's field traces with the count of unread reply bytes and up to 1000 of
// them. The traces written are cleared, so a second dump gives the code, the flags and
// the error only. The unread bytes of the replies that carry secrets (login, relogin,
// recover, the password requests) are never written, only their count.
//
// It runs in any session state. The stream and the log are guarded by the trade
// client's lock, which the dump takes exclusively so that it never runs beside another
// thread's request; the lock is re-entrant, so a request that holds it may dump too.
// A thread that holds the lock only shared gets no dump at all.
void DumpStreamTrace(CRWLock& clientLock, CSocketStream& stream, std::ostream& log);

}  // namespace qxa
