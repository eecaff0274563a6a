#pragma once
// Storing a routing scheme with its event (kind 262144: the scheme id and a
// copy of its entries) for the subscribers of all clients. The caller holds the
// cache's lock.
#include <cstdint>

#include "cache/stores/CacheStores.h"

namespace qxa {

// Replaces the scheme's entries and queues its event; always true.
bool PutRoutingScheme(CacheStores& stores, uint8_t scheme, const CRoutingSchemeList& entries);
// True when any event was queued.
bool QueueRoutingEvent(CacheStores& stores, uint8_t scheme, const CRoutingSchemeList& entries);
bool PutRoutingEvent(CacheStores& stores, uint8_t scheme, const CRoutingSchemeList& entries, uint64_t pointer,
                     int32_t id);

}  // namespace qxa
