#pragma once
// What the double-leg table and the securities tell of multileg records and
// spread orders: whether every security of a multileg order or trade is known,
// the two legs of a spread, and the order on one leg of a spread order. The
// caller holds the cache's lock.
#include <cstdint>
#include <optional>

#include "cache/stores/CacheStores.h"
#include "model/MultilegOrder.h"
#include "model/TradeOrder.h"

namespace qxa {

// True when the combination's security and that of every leg in use are known.
bool GetMultilegOrderSecurity(const CacheStores& stores, const CMultilegOrder& order);
bool GetMultilegTradeSecurity(const CacheStores& stores, const CMultilegTrade& trade);

struct CSpreadLegs {
    uint16_t firstSecid = 0;
    uint16_t firstBoard = 0;
    uint16_t secondSecid = 0;
    uint16_t secondBoard = 0;
};
// The legs of the spread on its board; none when it is no spread (a leg is not).
std::optional<CSpreadLegs> GetDoublelegLegs(const CacheStores& stores, uint16_t secid, uint16_t board);

// The spread order's order on leg 1 or 2: a copy on the leg's security and
// board, the first leg on the opposite side. None for another leg or an order
// that is not on a spread.
std::optional<CTradeOrder> MakeLegOrder(const CacheStores& stores, const CTradeOrder& spread, uint32_t leg);

}  // namespace qxa
