#pragma once
// The subscription to the cache's events, with the snapshot of each kind, and
// the retry of the events deferred until their items could be converted. The
// caller holds the cache's lock.
#include <cstdint>
#include <functional>
#include <set>

#include "cache/stores/CacheStores.h"

namespace qxa {

// The answer of SubscribeEvents to a kind bit that is not an event kind.
inline constexpr int32_t kBadEventKind = -2005;

// Lists the ids of the risk templates held (the template store is not the
// cache's): calls `each` once per id.
using TemplateIdLister = std::function<void(const std::function<void(uint8_t id)>& each)>;

// Registers subscriber `id` (its opaque `pointer`) for every kind of `kinds`,
// for all clients or, with `clients`, for each of them (kinds 2048 and 32768
// always for all clients), and queues the snapshot of each kind, closed by a
// body-less marker when `endMarkers`. The number of events queued; -2005 at
// the first bit that is not an event kind, the kinds handled before it staying
// registered with their events queued.
int32_t SubscribeEvents(CacheStores& stores, int32_t id, uint32_t kinds, uint64_t pointer,
                        const std::set<uint32_t>* clients, bool endMarkers, const TemplateIdLister& templates = {});

// Queues again the events of the deferred items still held (an item that still
// cannot be converted is deferred again); the result of the last writer, false
// when none ran.
bool RetryDeferredEvents(CacheStores& stores);

// Kind 8: a byte, a code and a text for each all-clients subscriber of the kind.
bool QueueListEntryEvent(CacheStores& stores, uint8_t value, const char* code, const char* text);
bool PutListEntryEvent(CacheStores& stores, uint8_t value, const char* code, const char* text, uint64_t pointer,
                       int32_t id);

}  // namespace qxa
