/*
 * Turns an order or stop order into queued events, one per subscriber that the fan-out visits. The
 * Queue calls choose the kinds and subscribers, and the Put calls convert the record and queue one
 * event, or defer the record by its transaction id.
 */
#include "cache/events/OrderEvents.h"

#include "cache/events/ClientOrderRecords.h"

namespace qxa {

bool PutOrderEvent(CacheStores& stores, const CTradeOrder& order, uint64_t pointer, int32_t id, uint32_t kind) {
    tagCWebOrder working;
    // Conversion goes into a working record before an event exists, so a failure leaves nothing
    // half-filled in the queue.
    if (!Order2WEB(stores, order, working, nullptr)) {
        // The deferral is filed under kind 2 even when the event asked for is of kind 64.
        stores.events.DeferEvent(kEventOrder, order.transactionId);
        return false;
    }
    CCacheEvent event(kind, pointer, id);
    FillWebOrder(stores, working, *event.Body<CWebOrder>());
    stores.events.QueueEvent(std::move(event));
    return true;
}

bool PutStopEvent(CacheStores& stores, const CTradeStop& stop, uint64_t pointer, int32_t id) {
    tagCWebStop working;
    if (!Stop2WEB(stores, stop, working, nullptr)) {
        stores.events.DeferEvent(kEventStopOrder, stop.transactionId);
        return false;
    }
    CCacheEvent event(kEventStopOrder, pointer, id);
    FillWebStop(stores, working, *event.Body<CWebStop>(), stop.body.secId);
    stores.events.QueueEvent(std::move(event));
    return true;
}

bool QueueOrderEvent(CacheStores& stores, const CTradeOrder& order) {
    // The result of the last event written over both kinds.
    bool last = false;
    // Kind 64 comes last, so the break for an unconditional order skips nothing else. With kind 64
    // subscribers their last result replaces that of kind 2; without them the kind 2 result
    // stands.
    for (const uint32_t kind : {kEventOrder, kEventConditionalOrder}) {
        if (kind == kEventConditionalOrder && order.body.condition == 0) break;
        stores.events.FanOut(order.body.client, kind, [&](uint64_t pointer, int32_t id) {
            return last = PutOrderEvent(stores, order, pointer, id, kind);
        });
    }
    return last;
}

bool QueueStopEvent(CacheStores& stores, const CTradeStop& stop) {
    return stores.events.FanOut(stop.body.client, kEventStopOrder,
                                [&](uint64_t pointer, int32_t id) { return PutStopEvent(stores, stop, pointer, id); });
}

}  // namespace qxa
