#pragma once
// Event 84 (R_STOP): one stop order, new or known, as its transaction id and a
// body whose fields a mask announces one by one. The reader merges the fields
// into the cache's copy, stores the result and puts its change into the poll's
// batch. A stop order without a security or a client is logged and passed
// over, and so is a change of a stop order the cache does not hold: a body
// that lacks what makes a stop order would store a record of nothing but the
// changed fields.

namespace qxa {

struct CEventContext;

// Event 84 (R_STOP).
void ReadOneStop(CEventContext& c);

}  // namespace qxa
