#pragma once
// The tick table of the cache sent to the server: every subscription with the
// trade to go on from, in RQ_SUBSCRIBE_TICKS packets with a filter byte.
#include <cstdint>

namespace qxa {

class CTSClient;

// Sends the whole table with the filter (an empty table: the filter byte
// alone, which ends the server's tick subscriptions) and keeps the filter
// for the next resend. 1 sent; 0 not: no session, no accepted snapshot, or a
// failed exchange (the session then ends).
uint32_t SendTickTable(CTSClient& session, uint8_t filter);

// After a recovered connection: the table again with the filter it was last
// sent with; nothing while it is empty. 1 sent or nothing to send, else 0.
uint32_t ResendTickTable(CTSClient& session);

}  // namespace qxa
