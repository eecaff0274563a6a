#pragma once
// The server's clock and the difference to our own, kept in the cache.
#include <cstdint>

#include "tradeclient/session/TSClient.h"

namespace qxa {

// Measures and stores the difference to the server's clock: 1 stored, 0 not.
// A reply that answers nothing or cannot be read keeps the session; a failed
// exchange ends it (the request failure handling).
uint8_t SyncServerTime(CTSClient& session);
// False when nothing was asked (no session, no local clock); throws when
// the time request fails.
bool MeasureServerTime(CTSClient& session) QXA_REQUIRES(session.GetLock());
// RQ_TIME: the server's wall clock in seconds; its zone goes into the
// cache. Throws when the exchange fails or the reply cannot be read.
int32_t TimeRequest(CTSClient& session) QXA_REQUIRES(session.GetLock());

}  // namespace qxa
