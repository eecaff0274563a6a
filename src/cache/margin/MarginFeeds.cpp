/*
 * Feeds orders, trades and asset changes into the margin records of clients of kind
 * kClientKindMct. Each Put call finds the client, turns lots into pieces and updates the positions
 * concerned inside an UpdatePosition callback. Orders count on market 14 alone, while trades are
 * taken on any market. An order change is applied as a difference, so the caller must pass the
 * same old version that was counted before. PutMarginAsset instead copies absolute figures,
 * choosing them by the change bits, and also serves the category clients.
 */
#include "cache/margin/MarginFeeds.h"

#include "cache/stores/MultilegStore.h"
#include "cache/stores/OrderPredicates.h"
#include "common/Log.h"
#include "model/DecimalScale.h"
#include "model/Pit.h"

namespace qxa {

namespace {

constexpr uint8_t kMarket14 = 14;
// Leg prices of multileg trades carry two decimals whatever the board's.
constexpr int32_t kLegPriceDecimals = 2;
// Both ends belong to the range: categories 90 and 99 count.
constexpr uint8_t kFirstCategoryClient = 90;
constexpr uint8_t kLastCategoryClient = 99;

// Gives the client if it is held and of the margin kind, otherwise null; the order and trade feeds
// stop on null.
const CClient* MarginClient(const CacheStores& stores, int64_t clientId) {
    // The range is checked before narrowing: 4294967297 would otherwise become client 1, and -1
    // client 4294967295.
    if (clientId < 0 || clientId > int64_t{UINT32_MAX}) return nullptr;
    const CClient* client = stores.clients.Find(static_cast<uint32_t>(clientId));
    return client && client->m_kind == kClientKindMct ? client : nullptr;
}

// The active pieces of an order version; 0 for none or an order not active.
int64_t OrderPieces(const CSecurity& security, const CTradeOrder* order) {
    // A missing version and an inactive one both give 0, so a new, a changed and a finished order
    // can share one formula.
    if (!order || !IsActive(*order, true)) return 0;
    // The lot is widened first, so the product is formed in 64 bits: a balance of 3 with lots of
    // 10 gives 30 pieces.
    return order->balance * int64_t{security.GetLotSize(order->body.boardId, true)};
}

// 10^(d - 2): a two-decimal leg price in the board's decimals.
double LegPriceScale(uint8_t decimals) {
    // A board with 4 decimals gives 100, one with 2 gives 1, one with 0 gives 0.01. The two
    // branches keep the exponent from going negative.
    return decimals >= kLegPriceDecimals ? double(Pow10Int(decimals - kLegPriceDecimals))
                                         : Pow10Inverse(kLegPriceDecimals - decimals);
}

// The rate from the security's currency to the client's money (table 2); 0
// for a rate never received, with a line in the log: the trade's money then
// waits to be converted when the position is valued, never counted as if it
// were in the client's currency.
double CostRateOf(const CacheStores& stores, const CSecurity& security, const CClient& client) {
    const std::optional<double> rate =
        stores.rates2.GetCrossRate(CurrencyIndex(security.m_currency), MoneyId(client.m_moneyId));
    if (!rate) {
        XCLOG(xclog::warning) << "Margin: no rate from the currency of security " << security.m_wSymbol
                              << " to the money of client " << client.m_id << "; its trade money waits for the rate";
    }
    return rate.value_or(0.0);
}

bool IsCategoryClient(const CClient& client) {
    return kStartupFlagOn && client.m_category >= kFirstCategoryClient && client.m_category <= kLastCategoryClient;
}

// One register may appear in the list more than once, so the masks of its entries are joined; 0
// means the register did not change.
uint32_t ChangeMask(const CChangeList& changes, uint32_t reg) {
    uint32_t mask = 0;
    for (const CAssetChange& change : changes) mask |= change.reg == reg ? change.mask : 0;
    return mask;
}

}  // namespace

bool IsMarginClient(const CacheStores& stores, uint32_t clientId) { return MarginClient(stores, clientId) != nullptr; }

bool PutMarginOrder(CacheStores& stores, const CTradeOrder* newOrder, const CTradeOrder* oldOrder) {
    // Either version may be null: no old one for a new order, no new one for a removed order. The
    // client and security are read from the new version when there is one.
    const CTradeOrder* order = newOrder ? newOrder : oldOrder;
    if (!order) return false;
    const CClient* client = MarginClient(stores, order->body.client);
    if (!client) return false;
    CMarginRecord& record = stores.margins.Record(client->m_id);
    const CSecurity* security = stores.securities.Get(order->body.secId);
    if (!security || security->m_byMarket != kMarket14) return false;
    const int64_t oldPieces = OrderPieces(*security, oldOrder);
    const int64_t newPieces = OrderPieces(*security, newOrder);
    // Neither version holds active pieces, so the position is left alone.
    if (oldPieces == 0 && newPieces == 0) return false;
    return record.UpdatePosition(order->body.secId, [&](CMarginPosition& position) {
        // The old pieces come off before the new ones go on, each on its own version's side. An
        // order going from 5 lots of 10 to 2 takes 50 and adds 20; once it is inactive it takes 50
        // and adds 0.
        if (oldOrder) position.TakeOrderPieces(oldOrder->body.buySell, oldPieces);
        if (newOrder) position.AddOrderPieces(newOrder->body.buySell, newPieces);
        return true;
    });
}

bool PutMarginMultilegOrder(CacheStores& stores, const CMultilegOrder* newOrder, const CMultilegOrder* oldOrder) {
    const CMultilegOrder* order = newOrder ? newOrder : oldOrder;
    if (!order) return false;
    const CClient* client = MarginClient(stores, order->client);
    if (!client) return false;
    CMarginRecord& record = stores.margins.Record(client->m_id);
    const CSecurity* combination = stores.securities.Get(order->secId);
    if (!combination || combination->m_byMarket != kMarket14) return false;
    // The balance counts combinations; the loop below spreads it over the legs.
    const int64_t oldBalance = oldOrder ? GetMultilegActiveBalance(*oldOrder, true) : 0;
    const int64_t newBalance = newOrder ? GetMultilegActiveBalance(*newOrder, true) : 0;
    // One index serves both versions, and the security comes from the chosen one, so the two
    // versions must list the same legs in the same order.
    for (std::size_t n = 0; n < LegsInUse(order->legs); ++n) {
        const uint16_t secId = order->legs[n].secId;
        const CSecurity* security = stores.securities.Get(secId);
        // The lot is that of the leg's primary board, not of the combination's. An unknown leg
        // counts with a lot of 1, so its pieces are still tracked.
        const int64_t lot = security ? int64_t{security->GetLotSize(security->ResolveBoard(kBoardPrimary), true)} : 1;
        // Tested before the update below, and just for a leg that has no position in the record
        // yet, which keeps known gaps from filling the log.
        if (!security && !record.positions.count(secId)) {
            XCLOG(xclog::warning) << "Margin: leg security " << secId << " of client " << client->m_id
                                  << " is not known; its position is valued as nothing";
        }
        record.UpdatePosition(secId, [&](CMarginPosition& position) {
            if (oldOrder) {
                const CMultilegLeg& leg = oldOrder->legs[n];
                // A balance of 2 with a lot of 10 and a ratio of 3 makes 60 pieces, on the leg's
                // own side.
                position.TakeOrderPieces(leg.buySell, oldBalance * lot * leg.ratio);
            }
            if (newOrder) {
                const CMultilegLeg& leg = newOrder->legs[n];
                position.AddOrderPieces(leg.buySell, newBalance * lot * leg.ratio);
            }
            return true;
        });
    }
    return true;
}

bool PutMarginTrade(CacheStores& stores, const CTradeTrade& trade) {
    const CClient* client = MarginClient(stores, trade.client);
    if (!client) return false;
    CMarginRecord& record = stores.margins.Record(client->m_id);
    const CSecurity* security = stores.securities.Get(trade.secId);
    if (!security) return false;
    // Quantity is in lots: 4 lots of 100 are 400 pieces. The lot is that of the board traded on,
    // as is the point cost below.
    const int64_t pieces = trade.quantity * int64_t{security->GetLotSize(trade.boardId, true)};
    const double rate = CostRateOf(stores, *security, *client);
    const double pointCost = security->GetPointCost(trade.boardId, false);
    return record.UpdatePosition(trade.secId, [&](CMarginPosition& position) {
        // Replaces the position's rate at each trade, also with 0 when no rate is known.
        position.costRate = rate;
        // Any side other than 'B' is taken as a sale.
        position.ApplyTrade(trade.side == 'B', pieces, trade.price, pointCost, trade.commission);
        return true;
    });
}

bool PutMarginMultilegTrade(CacheStores& stores, const CMultilegTrade& trade) {
    const CClient* client = MarginClient(stores, trade.client);
    if (!client) return false;
    CMarginRecord& record = stores.margins.Record(client->m_id);
    for (std::size_t n = 0; n < LegsInUse(trade.legs); ++n) {
        const CMultilegLeg& leg = trade.legs[n];
        const CSecurity* security = stores.securities.Get(leg.secId);
        // An unknown leg is passed over and the others are still applied; the result stays true
        // even if none was known.
        if (!security) continue;
        const uint16_t board = security->ResolveBoard(kBoardPrimary);
        const int64_t pieces = int64_t{trade.quantity} * leg.ratio * int64_t{security->GetLotSize(board, true)};
        // A leg figure of 1250 means 12.50; on a board with 4 decimals the scale is 100, which
        // makes it 125000.
        const double scale = LegPriceScale(security->GetBoardDecimals(board));
        const double rate = CostRateOf(stores, *security, *client);
        const double pointCost = security->GetPointCost(board, false);
        record.UpdatePosition(leg.secId, [&](CMarginPosition& position) {
            position.costRate = rate;
            position.ApplyLegTrade(leg.buySell == 'B', pieces, leg.figure, scale, pointCost);
            return true;
        });
    }
    return true;
}

// Translates change bits into the margin mask, so that just the figures that changed are written.
// Opening, bought and sold come from register T0, commission and register 7 from the header entry.
void PutMarginAsset(CacheStores& stores, uint32_t clientId, CAssetId id, const CAsset& position,
                    const CChangeList& changes) {
    // Looked up without the kind test of MarginClient, because the category money at the end does
    // not depend on that kind.
    const CClient* client = stores.clients.Find(clientId);
    if (!client) return;
    const uint32_t reg1 = ChangeMask(changes, kRegisterT0);
    const uint32_t header = ChangeMask(changes, kHeaderRegister);
    uint8_t mask = 0;
    if (reg1 & kChangeOpening) mask |= kMarginOpeningMoney;
    if (header & kChangeCommission) mask |= kMarginCommission;
    const bool mct = client->m_kind == kClientKindMct;
    if (id.IsSecurity()) {
        if (header & kChangeRegister7) mask |= kMarginRegister7;
        // An empty mask means that nothing of interest to the margin changed, so the store is not
        // called.
        if (mct && mask != 0) {
            stores.margins.SetPosition(clientId, id.Id(), mask, position.GetOpeningBalance(kRegisterT0),
                                       position.commission, position.register7Value, true);
        }
        return;
    }
    // The record's money is that of the client's own currency: figures of
    // another currency's account would be added up unconverted.
    if (CAssetId::Money(CurrencyIndexOf(MoneyId(client->m_moneyId))) != id) return;
    // Bought and sold money is added to the mask here, past the security branch, because it is
    // passed on for money alone.
    if (reg1 & kChangeBought) mask |= kMarginMoneyBought;
    if (reg1 & kChangeSold) mask |= kMarginMoneySold;
    if (mct && mask != 0) {
        stores.margins.SetMoney(clientId, mask, position.GetOpeningBalance(kRegisterT0), position.commission,
                                position.GetBoughtFigure(kRegisterT0), position.GetSoldFigure(kRegisterT0), true);
    }
    // Independent of the block above: a client may qualify for both, for one or for neither. This
    // one looks at register R, not T0, and reacts to its opening balance alone.
    if (IsCategoryClient(*client) && (ChangeMask(changes, kRegisterR) & kChangeOpening)) {
        stores.margins.SetCategoryMoney(clientId, position.GetOpeningBalance(kRegisterR), true);
    }
}

}  // namespace qxa
