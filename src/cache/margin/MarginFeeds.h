#pragma once
// What the positions table hands to the margin table for the multi-currency
// clients (kind 4): orders and multileg orders on market 14 as their order
// reserves, own trades and multileg trades as quantities and money flows, and
// the server's money and security position figures. A client of another kind,
// or one the cache does not hold, changes nothing and gives false. The caller
// holds the cache's lock exclusively.
#include <cstdint>

#include "cache/positions/Asset.h"
#include "cache/positions/AssetChange.h"
#include "cache/positions/AssetKey.h"
#include "cache/stores/CacheStores.h"
#include "model/MultilegOrder.h"
#include "model/TradeOrder.h"
#include "model/TradeTrade.h"

namespace qxa {

// A client of kind 4 held by the cache.
bool IsMarginClient(const CacheStores& stores, uint32_t clientId);

// The new version of an order against the old (either may be null; the client
// and the security are the new one's, else the old one's): the old one's
// active pieces off its side, never below 0, the new one's on. False for a
// security not held or not of market 14, or when neither version is active.
bool PutMarginOrder(CacheStores& stores, const CTradeOrder* newOrder, const CTradeOrder* oldOrder);
// The same for each leg of a multileg order on market 14: its active balance
// times the leg's lot and ratio (lot 1 for a leg security not held).
bool PutMarginMultilegOrder(CacheStores& stores, const CMultilegOrder* newOrder, const CMultilegOrder* oldOrder);
// A fill of the client's on any market; false for a security not held.
bool PutMarginTrade(CacheStores& stores, const CTradeTrade& trade);
// Each leg of a multileg trade whose security is held.
bool PutMarginMultilegTrade(CacheStores& stores, const CMultilegTrade& trade);

// The margin figures of a position event, read from the client's position as
// the event left it: the money figures of the client's money currency, the
// category money of a category client (90 to 99), a security position's
// opening balance, commission and register-7 value. Only the figures the
// change list names are taken.
void PutMarginAsset(CacheStores& stores, uint32_t clientId, CAssetId id, const CAsset& position,
                    const CChangeList& changes);

}  // namespace qxa
