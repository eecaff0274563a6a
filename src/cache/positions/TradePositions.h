#pragma once
// What own trades do to their clients' security positions: bought and sold
// pieces, the balance, the traded amounts, the commission and the average
// price; each trade also reaches the client's aggregates. A trade whose
// security is not known waits until it is. The caller holds the cache's lock.
#include "cache/stores/CacheStores.h"
#include "model/MultilegOrder.h"
#include "model/TradeTrade.h"
#include "model/USTrade.h"

namespace qxa {

// False for an unknown security (the trade waits) or an unknown client.
bool PutTradePositions(CacheStores& stores, const CTradeTrade& trade);
// Each leg of a multileg trade in register T0; false for unknown securities
// (the trade waits) or an unknown client.
bool PutMultilegTradePositions(CacheStores& stores, const CMultilegTrade& trade);
// A US-form trade that settles; its average price is not reckoned.
bool PutUsTradePositions(CacheStores& stores, const CUSTrade& trade);
// A US-form trade in status 'P' holds its quantity in the order reserve of its
// side; in any other status the reserve is taken off.
bool PutUsTradeReserve(CacheStores& stores, const CUSTrade& trade);

}  // namespace qxa
