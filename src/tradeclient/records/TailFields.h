#pragma once
// Fields that later protocol versions added to an event come last, and a
// reader reads such a group only while the event still has bytes left.
#include "transport/SocketStream.h"

namespace qxa {

// True when an event's block is open and holds unread bytes. Without a block
// (a reader run on a request reply) nothing marks the record's end, so the
// bytes that follow belong to the next record, never to a tail.
inline bool HasTailFields(CSocketStream& stream) { return stream.InBlock(true); }

}  // namespace qxa
