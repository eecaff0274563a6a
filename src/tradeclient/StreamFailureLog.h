#pragma once
// Where the trade client writes a stream's trace after a failure: one place, so
// that the dump's form and its secret rules are decided once.
#include <ostream>

namespace qxa {

class CSocketStream;

// A fresh line prefix, then the stream's trace. The trace holds no secret
// field (they are read and written untraced) and no unread byte of a reply
// that carries one; the password request's trace is never written at all
// (its callers do not call this for it).
void LogStreamFailure(std::ostream& log, CSocketStream& stream);

}  // namespace qxa
