#pragma once
// The initial load of a session: the server's clock, the reference lists of
// the start-up data, the clock again.
#include <cstdint>

#include "tradeclient/session/TSClient.h"

namespace qxa {

// 1 loaded (the reference-data gate is set), 0 not; a failed exchange ends the
// session, except the closing time request's once the lists are in.
int32_t LoadStaticData(CTSClient& session);
// Fetches the next portion of the start-up data into the stream: the
// executor's result; throws when the exchange fails.
int32_t StartupRequest(CTSClient& session) QXA_REQUIRES(session.GetLock());
// Whether StartupRequest's result brought a portion.
bool IsStartupAnswer(int32_t executorResult);

}  // namespace qxa
