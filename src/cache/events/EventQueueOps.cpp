/*
 * Registers event subscribers, gives them the present state of what they subscribed to, retries
 * deferred events and queues list entries. SubscribeEvents handles one kind at a time: it
 * registers the subscriber, queues a snapshot from the stores, then adds an end marker if one is
 * wanted. RetryDeferredEvents works from the keys of deferred entries and builds events from the
 * records as they are now. All of them put their events into the one queue in stores.events, so
 * the order of the calls is the order of queueing.
 */
#include "cache/events/EventQueueOps.h"

#include <array>
#include <map>
#include <utility>

#include "cache/events/ClientListEvents.h"
#include "cache/events/OrderEvents.h"
#include "cache/events/PositionEvents.h"
#include "cache/events/RoutingEvents.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/MultilegOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/ops/TradeOps.h"
#include "cache/rates/RateOps.h"
#include "cache/stores/OrderPredicates.h"
#include "model/FixedChars.h"

namespace qxa {

namespace {

// The kinds in the order a subscription takes them.
constexpr std::array<uint32_t, 16> kSubscribeOrder = {
    kEventOrder,     kEventTrade,         kEventSecurity,      kEventConditionalOrder,
    kEventListEntry, kEventStopOrder,     kEventClient,        kEventPosition,
    kEventSession,   kEventUnion,         kEventUnionCategory, kEventTemplate,
    kEventRate,      kEventMultilegOrder, kEventMultilegTrade, kEventRouting};

// Lives for one SubscribeEvents call only. It refers to the stores and the client set without
// owning them, so both must outlast it.
struct Subscriber {
    CacheStores& stores;
    int32_t id;
    uint64_t pointer;
    const std::set<uint32_t>* clients;

    // A snapshot item of a client is for this subscriber when it has no client
    // set or the client is in it.
    bool Wants(int64_t client) const {
        // The range is checked before the number is narrowed to 32 bits. Otherwise 4294967297
        // would be cut to 1 and match client 1, and -1 would match client 4294967295.
        return clients == nullptr || (client >= 0 && client <= UINT32_MAX && clients->count(uint32_t(client)) != 0);
    }
};

// Queues the snapshot of the kind; the kind of its end marker, 0 for none.
uint32_t Snapshot(const Subscriber& sub, uint32_t kind, const TemplateIdLister& templates) {
    CacheStores& s = sub.stores;
    switch (kind) {
        case kEventOrder:
        case kEventConditionalOrder:
            for (const auto& [key, order] : s.orders.All()) {
                if (order.kind != kKindOrder || !sub.Wants(order.body.client)) continue;
                // The conditional snapshot is the subset of orders that carry a condition. Each
                // event is queued under the kind asked for, so such an order appears in both
                // snapshots when both kinds are subscribed.
                if (kind == kEventConditionalOrder && order.body.condition == 0) continue;
                PutOrderEvent(s, order, sub.pointer, sub.id, kind);
            }
            return kind;
        case kEventTrade:
            for (const CTradeTrade& trade : s.trades.All())
                if (sub.Wants(trade.client)) PutTradeEvent(s, trade, sub.pointer, sub.id);
            return kind;
        // Both kinds get the list of securities, closed by a marker of the security kind. The
        // client set is not applied here, since securities belong to no client.
        case kEventListEntry:
        case kEventSecurity:
            s.securities.ForEachSecurity(
                [&](const CSecurity& security) { PutSecurityEvent(s, security, sub.pointer, sub.id); });
            return kEventSecurity;
        case kEventStopOrder:
            for (const auto& [key, stop] : s.stops.All())
                if (sub.Wants(stop.body.client)) PutStopEvent(s, stop, sub.pointer, sub.id);
            return kind;
        // The current session is passed for both values, and returning 0 means that no end marker
        // follows. This call, like those for unions, categories, templates and rates below, takes
        // neither the subscriber's pointer nor its id.
        case kEventSession: QueueDerivativesSessionEvent(s, s.session.fortsSession, s.session.fortsSession); return 0;
        case kEventUnion:
            for (const auto& [unionId, record] : s.unions.Records()) QueueUnionEvent(s, record);
            return kind;
        case kEventUnionCategory:
            for (const auto& [category, entry] : s.categories.unions)
                QueueCategoryTemplateEvent(s, category, entry.templateId);
            return kind;
        case kEventTemplate:
            // Without a lister no template events are queued, but the kind is still returned, so
            // the end marker is sent for an empty snapshot.
            if (templates) templates([&](uint8_t templateId) { s.events.QueueTemplateEvent(templateId); });
            return kind;
        case kEventRate: {
            const auto pairs = s.rates2.All();
            for (const auto& [pair, rate] : pairs) QueueRateEvent(s, pair.first, pair.second, rate);
            return kind;
        }
        case kEventMultilegOrder:
            s.multileg.ForEachOrder([&](const CMultilegOrder& order) {
                if (sub.Wants(order.client)) PutMultilegOrderEvent(s, order, sub.pointer, sub.id);
            });
            return kind;
        case kEventMultilegTrade:
            s.multileg.ForEachTrade([&](const CMultilegTrade& trade) {
                if (sub.Wants(trade.client)) PutMultilegTradeEvent(s, trade, sub.pointer, sub.id);
            });
            return kind;
        case kEventRouting:
            s.routing.Walk([&](uint32_t scheme, const CRoutingSchemeList& entries) {
                PutRoutingEvent(s, static_cast<uint8_t>(scheme), entries, sub.pointer, sub.id);
            });
            return kind;
        default: return 0;  // clients and positions have no snapshot
    }
}

}  // namespace

int32_t SubscribeEvents(CacheStores& stores, int32_t id, uint32_t kinds, uint64_t pointer,
                        const std::set<uint32_t>* clients, bool endMarkers, const TemplateIdLister& templates) {
    // The return value is the growth of this total over the whole call, across all the kinds
    // subscribed.
    const uint64_t before = stores.events.QueuedTotal();
    const Subscriber sub{stores, id, pointer, clients};
    // Each pass takes the first kind of kSubscribeOrder still set and clears its bit, so snapshots
    // follow that table and not the order of the bits.
    while (kinds != 0) {
        uint32_t kind = 0;
        for (const uint32_t k : kSubscribeOrder) {
            if ((kinds & k) != 0) {
                kind = k;
                break;
            }
        }
        // Reached once only unknown bits are left. The known kinds have been registered and their
        // snapshots queued by then, and they stay so despite the error result.
        if (kind == 0) return kBadEventKind;
        kinds &= ~kind;
        const auto k = static_cast<int32_t>(kind);
        // With a client set there is one registration per client, and an empty set registers
        // nothing. Session and rate events concern no single client, so they are registered for
        // all clients even when a set is given.
        if (clients != nullptr && kind != kEventSession && kind != kEventRate) {
            for (const uint32_t client : *clients) stores.events.SubscribeEvents({int32_t(client), k, id}, pointer);
        } else {
            stores.events.SubscribeEvents({kAllClients, k, id}, pointer);
        }
        const uint32_t marker = Snapshot(sub, kind, templates);
        if (endMarkers && marker != 0) stores.events.PutSnapshotEndEvent(marker, pointer, id);
    }
    return static_cast<int32_t>(stores.events.QueuedTotal() - before);
}

// Returns the result of the last queueing attempt, not whether any succeeded: if the first entry
// is queued and the second is not, the result is false. An entry whose record is gone makes no
// attempt and leaves the result as it was.
bool RetryDeferredEvents(CacheStores& stores) {
    if (stores.events.GetDeferredEventCount() == 0) return false;
    bool last = false;
    for (const CDeferredEvent& entry : stores.events.TakeDeferredEvents()) {
        switch (entry.kind) {
            case kEventTrade:
                // Both sides of an own cross trade share the number.
                for (const CTradeTrade& trade : stores.trades.All()) {
                    if (static_cast<uint64_t>(trade.tradeNo) == entry.key) last = QueueTradeEvent(stores, trade);
                }
                break;
            case kEventStopOrder:
                if (const CTradeStop* stop = stores.stops.Find(static_cast<uint32_t>(entry.key))) {
                    // The event is built from a copy, so the argument stays valid and unchanged
                    // even if queueing alters the stored record. Orders below are handled the same
                    // way.
                    const CTradeStop copy = *stop;
                    last = QueueStopEvent(stores, copy);
                }
                break;
            case kEventOrder:
            case kEventConditionalOrder:
                if (const CTradeOrder* order = stores.orders.Find(static_cast<uint32_t>(entry.key))) {
                    const CTradeOrder copy = *order;
                    last = QueueOrderEvent(stores, copy);
                }
                break;
            default: break;
        }
    }
    return last;
}

bool PutListEntryEvent(CacheStores& stores, uint8_t value, const char* code, const char* text, uint64_t pointer,
                       int32_t id) {
    CCacheEvent event(kEventListEntry, pointer, id);
    CListEntryBody& body = *event.Body<CListEntryBody>();
    body.value = value;
    SetFixedChars(body.code, code ? code : "");
    SetFixedChars(body.text, text ? text : "");
    // The body lies inside the event, so it must be filled before the move and not touched after
    // it.
    stores.events.QueueEvent(std::move(event));
    return true;
}

bool QueueListEntryEvent(CacheStores& stores, uint8_t value, const char* code, const char* text) {
    bool queued = false;
    // The put stands to the left of the ||, so it runs for each subscriber; with the operands
    // swapped, the first success would skip the rest. The result is false when there are no
    // subscribers.
    for (const auto& [id, pointer] : stores.events.SubscribersOf(kAllClients, kEventListEntry))
        queued = PutListEntryEvent(stores, value, code, text, pointer, id) || queued;
    return queued;
}

}  // namespace qxa
