/*
 * Turns an order or stop into events, one for each matching subscription of all clients or of the
 * record's client. FanOut walks the subscriptions, the caller's lambda converts the record to its
 * flat web form, and the bytes are queued in the event store. When the conversion fails, a
 * deferral by transaction id is recorded instead of an event.
 */
#include "cache/OrderEvents.h"

#include <cstring>

#include "cache/ClientOrderRecords.h"

namespace qxa {

namespace {

template <typename Body>
CCacheEvent MakeEvent(uint32_t kind, uint64_t pointer, int32_t subscriber, const Body& body) {
    CCacheEvent event;
    event.kind = kind;
    event.key = pointer;
    event.subscriber = subscriber;
    event.body.resize(sizeof body);
    // The object's bytes are the event body, so Body has to be trivially copyable.
    std::memcpy(event.body.data(), &body, sizeof body);
    return event;
}

// Visits the subscribers of all clients, then those of the client; `last`
// keeps the result of the last event written.
template <typename Write>
void FanOut(const CCacheEvents& events, int32_t client, uint32_t kind, bool& last, Write write) {
    for (const auto& [id, pointer] : events.SubscribersOf(kAllClients, kind)) last = write(pointer, id);
    // The all-clients list has just been visited; going on would write its events twice.
    if (client == kAllClients) return;
    for (const auto& [id, pointer] : events.SubscribersOf(client, kind)) last = write(pointer, id);
}

}  // namespace

bool QueueOrderEvent(CacheStores& stores, const CTradeOrder& order) {
    bool last = false;
    for (const uint32_t kind : {kEventOrder, kEventConditionalOrder}) {
        // An order without a condition stops after the first kind. A conditional one passes
        // through both, so a subscriber to both gets two events.
        if (kind == kEventConditionalOrder && order.body.condition == 0) break;
        FanOut(stores.events, order.body.client, kind, last, [&](uint64_t pointer, int32_t id) {
            tagCWebOrder working;
            if (!Order2WEB(stores, order, working, nullptr)) {
                stores.events.DeferEvent(kEventOrder, order.transactionId);
                return false;
            }
            CWebOrder flat;
            FillWebOrder(stores, working, flat);
            stores.events.QueueEvent(MakeEvent(kind, pointer, id, flat));
            return true;
        });
    }
    // Stays false when nobody subscribes.
    return last;
}

bool QueueStopEvent(CacheStores& stores, const CTradeStop& stop) {
    bool last = false;
    FanOut(stores.events, stop.body.client, kEventStopOrder, last, [&](uint64_t pointer, int32_t id) {
        tagCWebStop working;
        if (!Stop2WEB(stores, stop, working, nullptr)) {
            stores.events.DeferEvent(kEventStopOrder, stop.transactionId);
            return false;
        }
        CWebStop flat;
        FillWebStop(stores, working, flat, stop.body.secId);
        stores.events.QueueEvent(MakeEvent(kEventStopOrder, pointer, id, flat));
        return true;
    });
    return last;
}

}  // namespace qxa
