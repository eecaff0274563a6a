/*
 * Read-only lookups on instruments made of legs. The order and trade checks share one walk over
 * the legs in use. Splitting a spread order first gets both legs from the double-leg table, then
 * rewrites the security, board and side in a copy of the order, so the spread order itself stays
 * as it was.
 */
#include "cache/ops/LegOrders.h"

namespace qxa {

namespace {

bool LegsKnown(const CacheStores& stores, uint16_t secId, const CMultilegLegs& legs) {
    // 65535: an order or trade without a combination security of its own, which
    // would otherwise wait for a security that never comes and never move its legs.
    if (secId != kNoSecurity && !stores.securities.HasSecurity(secId)) return false;
    const std::size_t n = LegsInUse(legs);
    for (std::size_t i = 0; i < n; ++i)
        if (!stores.securities.HasSecurity(legs[i].secId)) return false;
    return true;
}

}  // namespace

bool GetMultilegOrderSecurity(const CacheStores& stores, const CMultilegOrder& order) {
    return LegsKnown(stores, order.secId, order.legs);
}

bool GetMultilegTradeSecurity(const CacheStores& stores, const CMultilegTrade& trade) {
    return LegsKnown(stores, trade.secId, trade.legs);
}

std::optional<CSpreadLegs> GetDoublelegLegs(const CacheStores& stores, uint16_t secid, uint16_t board) {
    const auto others = stores.doubleLegs.FindOthers(secid, board, kLegComposite);
    if (!others) return std::nullopt;
    return CSpreadLegs{(*others)[0].secid, (*others)[0].board, (*others)[1].secid, (*others)[1].board};
}

std::optional<CTradeOrder> MakeLegOrder(const CacheStores& stores, const CTradeOrder& spread, uint32_t leg) {
    // Legs count from 1, so 0 or 3 gives none before the table is searched.
    if (leg != 1 && leg != 2) return std::nullopt;
    const auto legs = GetDoublelegLegs(stores, spread.body.secId, spread.body.boardId);
    if (!legs) return std::nullopt;
    CTradeOrder out = spread;
    if (leg == 1) {
        out.body.secId = legs->firstSecid;
        out.body.boardId = legs->firstBoard;
        // A spread 'B' gives 'S' here and a spread 'S' gives 'B'; the second leg keeps the copied
        // side.
        out.body.buySell = spread.body.buySell != 'B' ? 'B' : 'S';
    } else {
        out.body.secId = legs->secondSecid;
        out.body.boardId = legs->secondBoard;
    }
    return out;
}

}  // namespace qxa
