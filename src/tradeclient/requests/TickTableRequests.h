#pragma once
// The tick table of the cache sent to the server: every subscription with the
// trade to go on from, in RQ_SUBSCRIBE_TICKS packets with a filter byte; and
// the subscribe_ticks command's lists, kept in the table so that a recovered
// connection asks for them again.
#include <cstdint>
#include <vector>

#include "tradeclient/requests/TickRequests.h"

namespace qxa {

class CTSClient;

// Sends the whole table with the filter (an empty table: the filter byte
// alone, which ends the server's tick subscriptions) and keeps the filter
// for the next resend. 1 sent; 0 not: no session, no accepted snapshot, or a
// failed exchange (the session then ends).
uint32_t SendTickTable(CTSClient& session, uint8_t filter);

// The subscribe_ticks command's list (SubscribeTicks); once it went out its
// pairs are kept, with the filter, until the cache is cleared for the next
// connect.
uint32_t SubscribeCommandTicks(CTSClient& session, uint8_t filter, const std::vector<TicksSubscriptionEntry>& list);

// After a recovered connection: the table again with the filter it was last
// sent with, then every pair the subscribe_ticks command asked for, from the
// trade after the last one seen, with the filter of the last command; nothing
// for what is empty. 1 sent or nothing to send, else 0.
uint32_t ResendTickTable(CTSClient& session);

}  // namespace qxa
