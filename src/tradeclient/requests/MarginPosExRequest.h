#pragma once
// RQ_MARGIN_POS_EX (105): a client's margin money and its margin positions in a
// list of securities, in one exchange under the session's lock. A failure is
// logged with the stream's trace and thrown as its text.
#include <array>
#include <cstdint>
#include <vector>

#include "model/MarginPosRecords.h"

namespace qxa {

class CTSClient;

// The reply as it came: the twelve money figures in reply order (the six
// words among them widened), then one entry per security the reply names, at
// most as many as were asked for.
struct CMarginPosExReply {
    std::array<int64_t, 12> money{};
    std::vector<MarginPosListEntry> securities;
};

// Sends the client id, the flag (1 or 0) and one id per security. Throws
// "RQ_MARGIN_POS_EX write failed" or "RQ_MARGIN_POS_EX SecList write failed"
// when the body does not fit, "RQ_MARGIN_POS_EX Depo read failed" for a money
// part cut short, "RQ_MARGIN_POS_EX security read failed" for a missing id,
// "RQ_MARGIN_POS_EX invalid security" for an id the cache does not know and
// "RQ_MARGIN_POS_EX invalid security data" for its figures cut short.
CMarginPosExReply MarginPosExRequest(CTSClient& session, const std::vector<uint16_t>& securities, uint32_t clientId,
                                     bool flag);

}  // namespace qxa
