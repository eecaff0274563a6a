#pragma once
// The client (kind 512), union (4096) and category-template (8192) events of
// the cache's queue. Nothing is queued without a subscriber.
#include <cstddef>
#include <cstdint>

#include "model/ClientRecord.h"

namespace qxa {

struct CacheStores;

// For kAllClients (the client list as a whole changed): one event with the
// all-clients flag for each all-clients subscriber, and for each subscriber of
// one client an event naming that client; for a client id, the events of the
// all-clients and then of that client's subscribers. An unknown client gives
// no event. The result of the last event written.
bool QueueClientEvent(CacheStores& stores, int32_t client);
inline void QueueAllKind512Events(CacheStores& stores, int32_t client) { QueueClientEvent(stores, client); }
// The event of one subscriber; false for an unknown client.
bool PutClientEvent(CacheStores& stores, int32_t client, uint64_t pointer, int32_t id);

// One event per all-clients subscriber; true when any was queued.
bool QueueUnionEvent(CacheStores& stores, const CUnionRecord& record);
bool PutUnionEvent(CacheStores& stores, const CUnionRecord& record, uint64_t pointer, int32_t id);
bool QueueCategoryTemplateEvent(CacheStores& stores, uint8_t category, uint8_t templateId);
bool PutCategoryTemplateEvent(CacheStores& stores, uint8_t category, uint8_t templateId, uint64_t pointer, int32_t id);

}  // namespace qxa
