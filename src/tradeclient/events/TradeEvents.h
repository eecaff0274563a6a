#pragma once
// Event 4 (R_TRD): an own trade of a client the connection serves. The trade
// is stored in the cache under its number and side and listed in the poll's
// batch; one that arrives again (a snapshot replayed after a recovery, a
// repeated event) replaces the record held and is not listed again.
#include "model/TradeTrade.h"

namespace qxa {

class CSocketStream;
struct CEventContext;

// Reads the trade's body (the security id only when `withSecurity`; else the
// caller has set it): its optional groups as the body's flags say, then both
// tails, which every body carries. False when a field is short.
bool ReadTradeBody(CSocketStream& stream, CTradeTrade& trade, bool withSecurity);

void ReadOneTrade(CEventContext& c);

}  // namespace qxa
