#pragma once
// What the market-data subscriptions stand at: a snapshot of the counts on the
// primary boards, and requests for every board that has no subscription yet.
// The caller holds the cache's lock (CTSCache::Read or Write).
#include <cstdint>
#include <vector>

#include "model/UniSec.h"

namespace qxa {

struct CacheStores;

// The counts of one security on its primary board.
struct CSubscriptionCounts {
    uint16_t secid = 0;
    int32_t quotations = 0;
    int32_t quotes = 0;
    int32_t allTrades = 0;
    uint16_t board = CUniSec::kPrimaryBoard;
    uint8_t spare = 0;
    friend bool operator==(const CSubscriptionCounts&, const CSubscriptionCounts&) = default;
};

// Every security with a subscription of any kind on its primary board, in
// secid order; empty when none has one.
std::vector<CSubscriptionCounts> GetSubscriptionCounts(const CacheStores& stores);

// A request for a board: each flag 1 for a kind asked for whose count there is 0.
struct CSubscriptionRequest {
    CUniSec key;
    uint32_t quotations = 0;
    uint32_t quotes = 0;
    uint32_t allTrades = 0;
};

// One request per pit, in secid and pit order, whose board has no
// subscription of any kind; every such board gets one, even when no kind is
// asked for.
std::vector<CSubscriptionRequest> UnsubscribedRequests(const CacheStores& stores, bool quotes, bool quotations,
                                                       bool allTrades);

// The requests of UnsubscribedRequests recorded as pending changes (+1 per
// flag; a request of three 0 flags changes nothing). True when there was any.
bool CollectUnsubscribed(CacheStores& stores, bool quotes, bool quotations, bool allTrades);

}  // namespace qxa
