/*
 * Stores multileg orders and trades, then carries each into the leg positions and out to the event
 * subscribers. An order goes into its store first because that step hands back the version it
 * replaced, which the position update needs. For events, the fan-out calls back with a
 * subscriber's pointer and id, and the callback builds and queues one client-facing record.
 */
#include "cache/ops/MultilegOps.h"

#include <optional>

#include "cache/events/ClientMultilegRecords.h"
#include "cache/positions/OrderPositions.h"
#include "cache/positions/TradePositions.h"

namespace qxa {

bool SetMultilegOrder(CacheStores& stores, const CMultilegOrder& order) {
    const std::optional<CMultilegOrder> replaced = stores.multileg.SetMultilegOrder(order);
    // A first version has nothing to replace and passes null, so only the new order's reserve
    // counts.
    PutMultilegOrderPositions(stores, &order, replaced ? &*replaced : nullptr);
    QueueMultilegOrderEvent(stores, order);
    return true;
}

uint32_t PutMultilegTrade(CacheStores& stores, const CMultilegTrade& trade) {
    const uint32_t position = stores.multileg.PutMultilegTrade(trade);
    PutMultilegTradePositions(stores, trade);
    QueueMultilegTradeEvent(stores, trade);
    return position;
}

bool PutMultilegOrderEvent(CacheStores& stores, const CMultilegOrder& order, uint64_t pointer, int32_t id) {
    // Built anew for each callback, since the event is moved into the queue.
    CCacheEvent event(kEventMultilegOrder, pointer, id);
    MultilegOrder2WEB(stores, order, *event.Body<CWebMultilegOrder>(), nullptr);
    stores.events.QueueEvent(std::move(event));
    return true;
}

bool QueueMultilegOrderEvent(CacheStores& stores, const CMultilegOrder& order) {
    return stores.events.FanOut(order.client, kEventMultilegOrder, [&](uint64_t pointer, int32_t id) {
        return PutMultilegOrderEvent(stores, order, pointer, id);
    });
}

bool PutMultilegTradeEvent(CacheStores& stores, const CMultilegTrade& trade, uint64_t pointer, int32_t id) {
    CCacheEvent event(kEventMultilegTrade, pointer, id);
    MultilegTrade2WEB(stores, trade, *event.Body<CWebMultilegTrade>(), nullptr);
    stores.events.QueueEvent(std::move(event));
    return true;
}

bool QueueMultilegTradeEvent(CacheStores& stores, const CMultilegTrade& trade) {
    return stores.events.FanOut(trade.client, kEventMultilegTrade, [&](uint64_t pointer, int32_t id) {
        return PutMultilegTradeEvent(stores, trade, pointer, id);
    });
}

}  // namespace qxa
