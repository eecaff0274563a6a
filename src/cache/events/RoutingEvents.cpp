/*
 * Stores a routing scheme and tells the all-clients subscribers of it, building a separate event
 * with its own list of entries for each.
 */
#include "cache/events/RoutingEvents.h"

namespace qxa {

bool PutRoutingScheme(CacheStores& stores, uint8_t scheme, const CRoutingSchemeList& entries) {
    const bool stored = stores.routing.PutRoutingScheme(scheme, entries);
    // The event is queued whatever the store answered, and from the caller's entries, so it does
    // not depend on reading the scheme back.
    QueueRoutingEvent(stores, scheme, entries);
    return stored;
}

bool PutRoutingEvent(CacheStores& stores, uint8_t scheme, const CRoutingSchemeList& entries, uint64_t pointer,
                     int32_t id) {
    CCacheEvent event(kEventRouting, pointer, id);
    CRoutingEventBody& body = *event.Body<CRoutingEventBody>();
    body.scheme = scheme;
    body.count = static_cast<int32_t>(entries.size());
    body.entries = entries;
    stores.events.QueueEvent(std::move(event));
    return true;
}

bool QueueRoutingEvent(CacheStores& stores, uint8_t scheme, const CRoutingSchemeList& entries) {
    bool queued = false;
    // The Put call stands left of the ||, so it runs for each subscriber; the other way round, the
    // first success would cut off the rest.
    for (const auto& [id, pointer] : stores.events.SubscribersOf(kAllClients, kEventRouting))
        queued = PutRoutingEvent(stores, scheme, entries, pointer, id) || queued;
    return queued;
}

}  // namespace qxa
