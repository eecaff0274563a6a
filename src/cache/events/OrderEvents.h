#pragma once
// The order and stop-order events of the cache's event queue: one event per
// subscriber of all clients, then per subscriber of the record's client, with
// the flat client-facing record as its body. A record that cannot be converted
// yet (its security, or a stop order's client, not held) is deferred by key.
#include <cstdint>

#include "cache/stores/CacheStores.h"
#include "model/TradeOrder.h"
#include "model/TradeStop.h"

namespace qxa {

inline constexpr uint32_t kEventOrder = 2;
inline constexpr uint32_t kEventStopOrder = 32;
inline constexpr uint32_t kEventConditionalOrder = 64;

// Kind 2, and kind 64 too for a conditional order. The result of the last
// subscriber's event (false when there was none).
bool QueueOrderEvent(CacheStores& stores, const CTradeOrder& order);
bool QueueStopEvent(CacheStores& stores, const CTradeStop& stop);
// The event of one subscriber (kind 2 or 64); false, the order deferred, when
// it cannot be converted yet.
bool PutOrderEvent(CacheStores& stores, const CTradeOrder& order, uint64_t pointer, int32_t id, uint32_t kind);
bool PutStopEvent(CacheStores& stores, const CTradeStop& stop, uint64_t pointer, int32_t id);

}  // namespace qxa
