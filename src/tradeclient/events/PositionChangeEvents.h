#pragma once
// Events 50 and 51: a client's depository or money position changed. The
// client and the members of an aggregate client are marked and counted; the
// dispatcher is told of the client (event 50) or, with autopos, of its money
// positions to be sent again (event 51).
namespace qxa {

struct CEventContext;

void ReadDepoChange(CEventContext& c);
// A client the cache does not hold is logged and skipped: the poll goes on.
void ReadMoneyChange(CEventContext& c);

}  // namespace qxa
