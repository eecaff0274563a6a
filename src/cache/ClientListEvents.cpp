/*
 * Builds client events and queues one for each matching subscription. The subscriptions are copied
 * out of the event store once and walked twice, so the events of all-clients subscribers are
 * queued before those of single-client ones.
 */
#include "cache/ClientListEvents.h"

#include <algorithm>
#include <cstring>

#include "cache/CacheStores.h"
#include "cache/ClientOps.h"
#include "model/FixedChars.h"

namespace qxa {

namespace {

void QueueOne(CacheStores& stores, const CEventSubscription& key, uint64_t pointer, int32_t client) {
    CCacheEvent event;
    event.kind = kEventClient;
    event.key = pointer;
    event.subscriber = key.id;
    // The zero fill sets the flag to 0 and pads a short code.
    event.body.assign(kClientEventBodySize, 0);
    if (client == kAllClients) {
        event.body[0] = 1;
    } else {
        const CClient* record = stores.clients.Find(static_cast<uint32_t>(client));
        if (!record) return;
        const std::string_view code = FixedCharsView(record->m_code);
        // The code starts at byte 1 and takes at most 12 bytes, so byte 13 stays 0 and ends the
        // text.
        std::memcpy(event.body.data() + 1, code.data(), std::min<std::size_t>(code.size(), kClientEventBodySize - 2));
    }
    stores.events.QueueEvent(std::move(event));
}

}  // namespace

void QueueAllKind512Events(CacheStores& stores, int32_t client) {
    const auto subscriptions = stores.events.SubscriptionsOf(kEventClient);
    for (const auto& [key, pointer] : subscriptions)
        if (key.client == kAllClients) QueueOne(stores, key, pointer, client);
    for (const auto& [key, pointer] : subscriptions) {
        if (key.client == kAllClients) continue;
        // Passes key.client, not client: on a change for all clients, a single-client subscriber
        // still gets its own client's code, not the flag.
        if (client == kAllClients || key.client == client) QueueOne(stores, key, pointer, key.client);
    }
}

}  // namespace qxa
