#pragma once
// The candle part of a full subscription run: the pending candle changes go
// out as RQ_HISTORY_EXT (148) entries, as many per request as fit, and the
// boards' candle use counts and slots follow them; the list is emptied.
#include "tradeclient/session/TSClient.h"

namespace qxa {

// The caller holds the session's lock. A failure is logged with the stream's
// trace and thrown.
void SendPendingCandles(CTSClient& session) QXA_REQUIRES(session.GetLock());

}  // namespace qxa
