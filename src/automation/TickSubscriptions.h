#pragma once
// The tick subscriptions of an automation host, kept by use count in the
// cache's tick table; the whole table goes to the server whenever it is sent,
// and again after a recovered connection.
#include <cstdint>
#include <vector>

#include "cache/securities/TickTable.h"

namespace qxa {

class CTSClient;

namespace automation {

// What AddTickSubscription did.
inline constexpr int32_t kTickNotTaken = -1;  // no accepted snapshot, or the cache failed
inline constexpr int32_t kTickEntered = 0;    // a new subscription
inline constexpr int32_t kTickRaised = 1;     // one more subscriber of a held one

// Snapshot accepted: enters the subscription (or counts one more subscriber)
// and, with `send`, sends the table with the caller's filter. A failed send
// ends the session and the result still says what the table did.
int32_t AddTickSubscription(CTSClient& session, uint8_t filter, uint16_t secid, uint16_t board, bool send,
                            uint64_t tradeNo);
// The whole table with the filter (an empty one: the filter byte alone).
void ResendTickSubscriptions(CTSClient& session, uint8_t filter);
// One subscriber less; true when the pair and its ticks went. With `send` the
// table is sent with filter 1, whatever filter it was subscribed with.
bool RemoveTickSubscription(CTSClient& session, uint16_t secid, uint16_t board, bool send);
// The ticks the table keeps for the pair, in order of arrival.
std::vector<CTickListItem> GetSymbolTicks(CTSClient& session, uint16_t secid, uint16_t board);

}  // namespace automation

}  // namespace qxa
