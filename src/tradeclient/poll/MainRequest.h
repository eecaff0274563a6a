#pragma once
// The main data poll: RQ_MAIN and the events of its reply.
#include <cstdint>

namespace qxa {

class CTSClient;

// One data refresh: 0 or more the load hint, negative: poll again at once.
// A failed poll ends the session and answers 0.
int32_t RefreshMainData(CTSClient& session);
// One RQ_MAIN cycle; it takes the lock itself. 0 when the session is being
// aborted (nothing is sent), -1 to poll again at once, else the load hint
// 0 to 7. A failure is logged with where the reading stood and rethrown.
int32_t MainRequest(CTSClient& session);

}  // namespace qxa
