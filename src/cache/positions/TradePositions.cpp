/*
 * Turns a trade into changes of the client's stored asset for the security. An Apply function
 * first looks up the security and queues the trade if it is missing, before any figure has
 * changed, so a later replay starts from nothing. Otherwise it loads the position, adds the trade,
 * stores the result and calls itself with a copy of the trade for each aggregate of the client.
 * The entry points start each trade with an empty path set, which the whole recursion then shares.
 * Change events must be queued before the store, because they compare the new figures with those
 * still held.
 */
#include "cache/positions/TradePositions.h"
#include "cache/stores/CacheGuard.h"

#include <set>

#include "cache/events/PositionEvents.h"
#include "cache/margin/MarginFeeds.h"
#include "cache/ops/LegOrders.h"
#include "cache/ops/TradeOps.h"
#include "model/DecimalScale.h"
#include "model/Pit.h"

namespace qxa {

namespace {

constexpr uint8_t kAverageByTrades = 0;
constexpr int32_t kLegPriceDecimals = 2;

bool IsDerivatives45(const CSecurity& security) { return security.m_byMarket == 4 || security.m_byMarket == 5; }

// Runs `apply` for each aggregate of the client with the record's client set to it.
template <class Record, class Apply>
void FanOut(CacheStores& stores, const Record& record, uint32_t client, std::set<uint32_t>& path, Apply&& apply) {
    // One copy serves all the aggregates: only its client changes between calls, so `apply` must
    // not keep a reference to it. The cast follows the record's own client type, which is signed
    // in a multileg trade.
    Record copy = record;
    ForEachAggregate(stores.belongs, client, path, [&](uint32_t aggregate) {
        copy.client = static_cast<decltype(copy.client)>(aggregate);
        apply(copy);
    });
}

// The same for a US-form trade, whose client is its trade's; a client the cache
// does not hold reaches no aggregate.
template <class Apply>
void FanOutUsTrade(CacheStores& stores, const CUSTrade& trade, std::set<uint32_t>& path, Apply&& apply) {
    // ApplyUsTrade and ApplyUsReserve do not look the client up themselves, so the test stands
    // here; their change to the client's own position is already made by then.
    if (!stores.clients.Find(trade.trade.client)) return;
    CUSTrade copy = trade;
    ForEachAggregate(stores.belongs, trade.trade.client, path, [&](uint32_t aggregate) {
        copy.trade.client = aggregate;
        apply(copy);
    });
}

// A traded position is stored unless the trade leaves a position never stored
// empty; then its average price follows the trade.
void StoreTraded(CacheStores& stores, uint32_t client, uint16_t secId, CAsset& position, bool stored, char side,
                 int32_t price, int64_t pieces, double pointCost, double factor) {
    // Expects `position` with the trade already applied and `stored` as Load returned it. A stored
    // position that the trade has emptied is still written, otherwise the old figures would stay.
    if (!stored && position.IsEmpty()) return;
    position.UpdateAveragePrice(side, price, pieces, pointCost, factor, kAverageByTrades);
    const CAssetId id = CAssetId::Security(secId);
    if (stores.events.HasSubscribers())
        QueuePositionChanges(stores, client, id, stores.assets.Load(client, id).first, position);
    stores.assets.Store(client, id, position);
}

// The security is the same for the client and its aggregates, so only the trade as it came in can
// be queued, not the copies made for aggregates.
bool ApplyTrade(CacheStores& stores, const CTradeTrade& trade, std::set<uint32_t>& path) {
    const CSecurity* security = stores.securities.Get(trade.secId);
    if (!security) {
        stores.assets.QueuePending(CPendingTrade{trade});
        return false;
    }
    // Counted before the client check, so a trade of a client not held raises the counter too.
    stores.idCounters.IncIdCounter(trade.client);
    if (!stores.clients.Find(trade.client)) return false;
    const int32_t reg = CheckTradeForAssets(&trade);
    // A negative register means the trade does not touch positions: it counts as handled, but
    // margin and aggregates are passed over as well.
    if (reg < 0) return true;
    // Stands before the session test, so a derivatives trade of another session still feeds the
    // margin figures.
    PutMarginTrade(stores, trade);
    // Derivatives positions take only the trades of the current session.
    const bool inSession =
        !IsDerivatives45(*security) || (trade.sessionNo != 0 && trade.sessionNo == stores.session.fortsSession);
    // Session number 0 does not match even when the current session is 0 too. A trade on a market
    // other than 4 and 5 passes whatever its session.
    if (inSession) {
        // The lot size is widened before multiplying: a lot of 10000 and a quantity of 300000 make
        // 3000000000 pieces, more than 32 signed bits hold.
        const int64_t pieces = int64_t{security->GetLotSize(trade.boardId, true)} * trade.quantity;
        const double pointCost = security->GetPointCost(trade.boardId, false);
        const double factor = Pow10Inverse(security->GetBoardDecimals(trade.boardId));
        auto [position, stored] = stores.assets.Load(trade.client, CAssetId::Security(trade.secId));
        position.ApplyTrade(static_cast<uint32_t>(reg), trade.side == 'B', pieces, pointCost * trade.price,
                            trade.commission, false, 0, IsSettleKindGI(trade), security->IsSwap(),
                            security->m_byMarket);
        StoreTraded(stores, trade.client, trade.secId, position, stored, trade.side, trade.price, pieces, pointCost,
                    factor);
    }
    // Outside the session test, so the aggregates get the trade even when this client's position
    // did not take it. Each copy runs through the same checks, and its result does not alter the
    // one returned here.
    FanOut(stores, trade, trade.client, path, [&](const CTradeTrade& copy) { ApplyTrade(stores, copy, path); });
    return true;
}

bool ApplyMultilegTrade(CacheStores& stores, const CMultilegTrade& trade, std::set<uint32_t>& path) {
    if (!GetMultilegTradeSecurity(stores, trade)) {
        stores.assets.QueuePending(CPendingMultilegTrade{trade});
        return false;
    }
    // Must come before the cast, which would turn -1 into client 4294967295.
    if (trade.client < 0) return false;
    const auto client = static_cast<uint32_t>(trade.client);
    if (!stores.clients.Find(client)) return false;
    // Called once for the whole trade, ahead of the legs, while positions are kept leg by leg.
    PutMarginMultilegTrade(stores, trade);
    for (std::size_t n = 0; n < LegsInUse(trade.legs); ++n) {
        const CMultilegLeg& leg = trade.legs[n];
        const CSecurity* security = stores.securities.Get(leg.secId);
        if (!security) continue;
        const uint16_t board = security->ResolveBoard(kBoardPrimary);
        // The leg's ratio scales the traded quantity: a lot of 10, a ratio of 2 and a quantity of
        // 5 give 100 pieces.
        const int64_t pieces = int64_t{security->GetLotSize(board, true)} * leg.ratio * trade.quantity;
        const double pointCost = security->GetPointCost(board, false);
        // Leg prices carry two decimals whatever the board's: the average is
        // then a price, as an own trade's is.
        const double factor = Pow10Inverse(kLegPriceDecimals);
        // Loaded anew for each leg, after the previous leg was stored, so two legs on the same
        // security add up.
        auto [position, stored] = stores.assets.Load(client, CAssetId::Security(leg.secId));
        position.ApplyTrade(kRegisterT0, leg.buySell == 'B', pieces, pointCost * leg.figure, 0, false, 0, false, false,
                            security->m_byMarket);
        StoreTraded(stores, client, leg.secId, position, stored, leg.buySell, leg.figure, pieces, pointCost, factor);
    }
    FanOut(stores, trade, client, path, [&](const CMultilegTrade& copy) { ApplyMultilegTrade(stores, copy, path); });
    return true;
}

// The US quantity is in lots.
int64_t UsPieces(const CSecurity& security, const CUSTrade& trade) {
    return int64_t{security.GetLotSize(trade.trade.boardId, true)} * trade.amounts2[0];
}

// The position is changed without checking that the client is held. A negative settle register
// returns false here, where ApplyTrade returns true.
bool ApplyUsTrade(CacheStores& stores, const CUSTrade& trade, std::set<uint32_t>& path) {
    const CTradeTrade& t = trade.trade;
    const CSecurity* security = stores.securities.Get(t.secId);
    if (!security) {
        stores.assets.QueuePending(CPendingUsTrade{trade});
        return false;
    }
    stores.idCounters.IncIdCounter(t.client);
    const int32_t reg = GetTradeSettleSign(&trade);
    if (reg < 0) return false;
    const int64_t pieces = UsPieces(*security, trade);
    auto [position, stored] = stores.assets.Load(t.client, CAssetId::Security(t.secId));
    position.ApplyTrade(static_cast<uint32_t>(reg), t.side == 'B', pieces,
                        security->GetPointCost(t.boardId, false) * t.price, t.commission, false, 0, false, false,
                        security->m_byMarket);
    // Repeats the store rule of StoreTraded rather than calling it, since that would also move the
    // average price.
    if (stored || !position.IsEmpty()) {
        const CAssetId id = CAssetId::Security(t.secId);
        if (stores.events.HasSubscribers())
            QueuePositionChanges(stores, t.client, id, stores.assets.Load(t.client, id).first, position);
        stores.assets.Store(t.client, id, position);
    }
    FanOutUsTrade(stores, trade, path, [&](const CUSTrade& copy) { ApplyUsTrade(stores, copy, path); });
    return true;
}

// Touches only the order reserve: no id counter is raised and no change event is queued.
bool ApplyUsReserve(CacheStores& stores, const CUSTrade& trade, std::set<uint32_t>& path) {
    const CTradeTrade& t = trade.trade;
    const CSecurity* security = stores.securities.Get(t.secId);
    if (!security) {
        stores.assets.QueuePending(CPendingUsReserve{trade});
        return false;
    }
    const int32_t reg = GetTradeSettleSign(&trade);
    if (reg < 0) return false;
    // Held while pending, released in any other status.
    const int64_t sign = trade.status == kUsTradePending ? 1 : -1;
    auto [position, stored] = stores.assets.Load(t.client, CAssetId::Security(t.secId));
    // With a lot of 100 and 3 lots, status 'P' adds 300 to the reserve; the same trade in another
    // status adds -300. The two cancel only if register, side and quantity are the same both
    // times.
    position.AddOrderReserve(static_cast<uint32_t>(reg), t.side == 'B', false, sign * UsPieces(*security, trade));
    if (stored || !position.IsEmpty()) stores.assets.Store(t.client, CAssetId::Security(t.secId), position);
    FanOutUsTrade(stores, trade, path, [&](const CUSTrade& copy) { ApplyUsReserve(stores, copy, path); });
    return true;
}

}  // namespace

// Runs inside ReportFailures, unlike the other entry points here, whose exceptions pass straight
// to the caller.
bool PutTradePositions(CacheStores& stores, const CTradeTrade& trade) {
    return ReportFailures(__PRETTY_FUNCTION__, __FILE__, __LINE__, CExceptionReport::kOtherFailure, [&] {
        std::set<uint32_t> path;
        return ApplyTrade(stores, trade, path);
    });
}

bool PutMultilegTradePositions(CacheStores& stores, const CMultilegTrade& trade) {
    std::set<uint32_t> path;
    return ApplyMultilegTrade(stores, trade, path);
}

bool PutUsTradePositions(CacheStores& stores, const CUSTrade& trade) {
    std::set<uint32_t> path;
    return ApplyUsTrade(stores, trade, path);
}

bool PutUsTradeReserve(CacheStores& stores, const CUSTrade& trade) {
    std::set<uint32_t> path;
    return ApplyUsReserve(stores, trade, path);
}

}  // namespace qxa
