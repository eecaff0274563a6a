/*
 * Changes the multileg store first, then passes the same order or trade to the leg-position code,
 * so positions follow what is stored.
 */
#include "cache/MultilegOps.h"

#include <optional>

#include "cache/OrderPositions.h"
#include "cache/TradePositions.h"

namespace qxa {

bool SetMultilegOrder(CacheStores& stores, const CMultilegOrder& order) {
    const std::optional<CMultilegOrder> replaced = stores.multileg.SetMultilegOrder(order);
    // A first version passes null, as no earlier one holds reserves.
    PutMultilegOrderPositions(stores, &order, replaced ? &*replaced : nullptr);
    return true;
}

uint32_t PutMultilegTrade(CacheStores& stores, const CMultilegTrade& trade) {
    const uint32_t position = stores.multileg.PutMultilegTrade(trade);
    PutMultilegTradePositions(stores, trade);
    return position;
}

}  // namespace qxa
