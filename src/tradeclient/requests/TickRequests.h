#pragma once
// The ticks of a list of securities, each from a given trade number on.
#include <cstdint>
#include <vector>

namespace qxa {

class CTSClient;

struct TicksSubscriptionEntry {
    uint16_t secid = 65535;
    uint16_t board = 65535;
    int64_t tradeNo = 0;  // the first trade number wanted
    friend bool operator==(const TicksSubscriptionEntry&, const TicksSubscriptionEntry&) = default;
};

// 1 when the list went out (an empty list sends the filter byte alone); 0
// when it did not: no session, no accepted snapshot (the stream is not
// touched) or a failed exchange (the session then ends).
uint32_t SubscribeTicks(CTSClient& session, uint8_t filter, const std::vector<TicksSubscriptionEntry>& list);
// The RQ_SUBSCRIBE_TICKS packets, each starting with the filter byte; it takes
// the lock itself. Throws "RQ_SUBSCRIBE_TICKS: send failed " (no room for the
// filter byte), "RQ_SUBSCRIBE_TICKS: send failed" (an entry) or the
// executor's failure.
uint32_t SubscribeTicksRequest(CTSClient& session, uint8_t filter, const std::vector<TicksSubscriptionEntry>& list);

}  // namespace qxa
