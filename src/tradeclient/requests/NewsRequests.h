#pragma once
// News on demand: the body of one item or the headers of older ones.
#include <cstdint>

#include "model/NewsRequest.h"

namespace qxa {

class CTSClient;

// Asks for a news body or older headers: 1 sent, 0 not: no session, no
// accepted snapshot (the stream is not touched) or a failed exchange (the
// session then ends).
uint32_t GetNews(CTSClient& session, const CNewsRequest& request);
// The RQ_GETNEWS exchange; it takes the lock itself. 1 answered, 0 not;
// throws "RQ_GETNEWS write failed" or the executor's failure.
uint32_t GetNewsRequest(CTSClient& session, const CNewsRequest& request);

}  // namespace qxa
