#pragma once
// Storing multileg orders and trades with what they do to the leg positions
// and their events.
// The caller holds the cache's lock.
#include <cstdint>

#include "cache/stores/CacheStores.h"
#include "model/MultilegOrder.h"

namespace qxa {

// Stores the order under its transaction id, replacing the version held; the
// reserves move from the replaced version to the new one. Always true.
bool SetMultilegOrder(CacheStores& stores, const CMultilegOrder& order);
inline bool PutMultilegOrder(CacheStores& stores, const CMultilegOrder& order) {
    return SetMultilegOrder(stores, order);
}
// Appends the trade and applies it to the leg positions; its position in the list.
uint32_t PutMultilegTrade(CacheStores& stores, const CMultilegTrade& trade);

// The multileg order and trade events (their client-facing records) for the
// subscribers of all clients, then of the record's client; the result of the
// last one, false when there was none.
bool QueueMultilegOrderEvent(CacheStores& stores, const CMultilegOrder& order);
bool PutMultilegOrderEvent(CacheStores& stores, const CMultilegOrder& order, uint64_t pointer, int32_t id);
bool QueueMultilegTradeEvent(CacheStores& stores, const CMultilegTrade& trade);
bool PutMultilegTradeEvent(CacheStores& stores, const CMultilegTrade& trade, uint64_t pointer, int32_t id);

}  // namespace qxa
