#pragma once
// What live orders hold of their clients' positions: pieces of the security
// for sell orders, money for buy orders, kept as reserves in the order's
// register. The old version's share is taken off and the new version's added,
// so a change of quantity, status or price moves the reserve by the
// difference, and a removal leaves the reserve where it was before the order.
// Each change also reaches the client's aggregates. The caller holds the
// cache's lock.
#include "cache/stores/CacheStores.h"
#include "model/MultilegOrder.h"
#include "model/TradeOrder.h"

namespace qxa {

// The new version of an order against the one it replaces (either may be
// null). True when one of them was applied. A version whose security is not
// known waits (with the versions after it) until it is.
bool PutOrderPositions(CacheStores& stores, const CTradeOrder* newOrder, const CTradeOrder* oldOrder);
// The same for a multileg order: the combination's money and each leg's
// pieces. True when a leg position was written.
bool PutMultilegOrderPositions(CacheStores& stores, const CMultilegOrder* newOrder, const CMultilegOrder* oldOrder);

}  // namespace qxa
