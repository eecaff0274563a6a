#pragma once
// The whole index list (RQ_INDEX_RTS, asked for again after its last code
// until the list's end), kept in the cache and handed out again without a
// request for kIndexListReuseMs after it came whole.
#include <cstdint>
#include <vector>

#include "model/AccountReplies.h"

namespace qxa {

class CTSClient;

inline constexpr uint32_t kIndexListReuseMs = 5000;

// False for no output list. True when a new list was fetched, false when the
// kept one was handed out; `out` receives the kept list either way. Holds the
// session's lock; a failure is logged with the stream's trace and thrown.
bool IndexListRequest(CTSClient& session, std::vector<CIndexRecord>* out);

}  // namespace qxa
