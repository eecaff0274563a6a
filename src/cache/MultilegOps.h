#pragma once
// Storing multileg orders and trades with what they do to the leg positions.
// The caller holds the cache's lock.
#include <cstdint>

#include "cache/CacheStores.h"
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

}  // namespace qxa
