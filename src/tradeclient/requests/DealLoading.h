#pragma once
// The deal part of a full subscription run: the trades of negotiated and
// repo deals, loaded once per deal kind with RQ_GET_RPSREPO (82) while the
// server's market state says their market is open and the session's switch
// of the kind is on (both are off unless a caller sets them).
#include <cstdint>

#include "tradeclient/session/TSClient.h"

namespace qxa {

// The deal kinds to ask for now: 0 when none.
uint8_t DealMode(CTSClient& session);
// Asks until the series' end marker comes (or a bound), each reply's trades
// read as the all-trades reader reads them into a batch of their own that
// goes to the session's sink. The caller holds the session's lock; a failure
// is logged with the stream's trace and thrown.
void LoadDeals(CTSClient& session, uint8_t mode) QXA_REQUIRES(session.GetLock());

}  // namespace qxa
