/*
 * Turns orders into reserves on positions: pieces on the security position and, for active orders,
 * money on the currency position. A change of an order takes the old version off and then adds the
 * new one, and each version is applied to its client and then, by recursion, to the client's
 * aggregates. Nothing records what a version reserved: taking it off computes the amounts again
 * with the sign turned, so both signs must go through the same calculation. An order whose
 * security is unknown is queued in the positions store instead.
 */
#include "cache/positions/OrderPositions.h"

#include <set>

#include "cache/margin/MarginFeeds.h"
#include "cache/ops/LegOrders.h"
#include "cache/ops/OrderOps.h"
#include "cache/stores/MultilegStore.h"
#include "model/DecimalScale.h"
#include "model/Pit.h"

namespace qxa {

namespace {

constexpr uint8_t kStatusWatching = 1;
constexpr uint8_t kStatusActive = 8;
constexpr uint8_t kStatusWait = 13;
// The swap factor when the leg price cannot be had: the same whether the order
// is added or taken off, so that the two cancel.
constexpr double kSwapFactorFallback = 1.0;

// No means the order does not concern positions and is finished with; only UnknownSecurity makes
// the caller queue it.
enum class Applied { No, Yes, UnknownSecurity };

bool HoldsReserve(uint8_t status) {
    return status == kStatusWatching || status == kStatusActive || status == kStatusWait;
}

// The price of the spread's first leg, in its board's decimals.
std::optional<double> GetLegPriceValue(const CacheStores& stores, uint16_t secId, uint16_t board) {
    const auto legs = GetDoublelegLegs(stores, secId, board);
    if (!legs) return std::nullopt;
    const CSecurity* first = stores.securities.Get(legs->firstSecid);
    if (!first) return std::nullopt;
    // The stored price is scaled by the decimals of the leg's own board: 12345 with 2 decimals
    // gives 123.45.
    return first->m_priceValue * Pow10Inverse(first->GetBoardDecimals(legs->firstBoard));
}

// Stores a changed position; an added reserve does not create a position that
// stays empty.
void StoreReserve(CacheStores& stores, uint32_t client, CAssetId id, const CAsset& position, bool stored,
                  int32_t sign) {
    if (sign > 0 && !stored && position.IsEmpty()) return;
    stores.assets.Store(client, id, position);
}

// A money position that comes down to empty is erased, and one that was never stored and stays
// empty is not written. StoreReserve differs: it keeps a stored security position even when its
// last reserve goes.
void StoreMoney(CacheStores& stores, uint32_t client, CAssetId id, const CAsset& position, bool stored) {
    if (position.IsEmpty()) {
        if (stored) stores.assets.Erase(client, id);
    } else {
        stores.assets.Store(client, id, position);
    }
}

// The amount goes into two figures because the reserve of a side includes its order money: a buy
// of 25500 raises figures 8 and 4 by 25500 each, a sell figures 9 and 5. A negative amount takes
// the same sums back. The foreign totals belong to the position, not to a register.
void AddMoney(CAsset& position, uint32_t reg, bool buySide, bool exchange, bool foreign, int64_t amount) {
    if (exchange) {
        CAssetFigures figures = position.GetFigures(reg);
        figures[buySide ? kFigMoneyOut : kFigMoneyIn] += amount;
        figures[buySide ? kFigBuyReserve : kFigSellReserve] += amount;
        position.SetFigures(reg, figures);
    }
    if (foreign) (buySide ? position.foreignBuyMoney : position.foreignSellMoney) += amount;
}

// When this is false the register figures of the money position stay untouched, and an order shows
// there only through the foreign totals, if its currency differs from the security's.
bool IsExchangeMoney(const CacheStores& stores, const CSecurity& security) {
    if (security.m_byMarket == 4 || security.m_byMarket == 5) return false;
    return !(security.m_byMarket == 14 && stores.session.HasServerFlagLetter(security.m_classLetter));
}

bool ReserveOrderMoney(CacheStores& stores, const CSecurity& security, uint16_t board, uint32_t client, uint32_t reg,
                       char side, int32_t price, int64_t quantity, uint32_t secondReg, int64_t swapAmount) {
    if (board == kBoardNone || security.IsSwap()) return false;
    const CPit* pit = security.FindPit(board);
    if (!pit) return false;
    // Market 15 touches two currencies: the first pass books the board's currency in `reg`, the
    // second the security's own currency in `secondReg`. Other markets have the first pass only.
    const bool twoPasses = IsMarket15(security.m_byMarket);
    const bool byAmount = swapAmount != 0;
    const bool exchange = IsExchangeMoney(stores, security);
    const bool foreign = pit->currency != security.m_currency && !(twoPasses && byAmount);
    bool wrote = false;
    for (int pass = 0; pass < (twoPasses ? 2 : 1); ++pass) {
        // Amounts are in hundredths and carry the sign of the quantity or of swapAmount, so a
        // removal is negative. With price 2500, point cost 1, accrued interest 50 and 10 pieces
        // the first pass gives (2500 + 50) x 10 = 25500; the second pass gives 10 x 100 = 1000.
        const int64_t amount =
            pass == 1 ? quantity * 100
                      : (byAmount ? swapAmount * 100
                                  : RoundHalfAway((price * pit->pointCost + pit->accruedInt) * double(quantity)));
        if (amount == 0 || !(exchange || foreign)) continue;
        const CAssetId id = CAssetId::Money(CurrencyIndex(pass == 0 ? pit->currency : security.m_currency));
        if (!id.IsValid()) continue;
        // In the second pass the sides swap, since whoever sells the security's currency pays it
        // out. With a swap amount both passes take 'B' as the paying side.
        const char expected = pass == 0 || byAmount ? 'B' : 'S';
        auto [position, stored] = stores.assets.Load(client, id);
        AddMoney(position, pass == 0 ? reg : secondReg, side == expected, exchange, foreign, amount);
        StoreMoney(stores, client, id, position, stored);
        wrote = true;
    }
    return wrote;
}

// For an order given by value instead of quantity: the value is booked as it stands, with no
// factor of 100, and on the buying side, as the caller lets only buys through.
bool ReserveOrderValue(CacheStores& stores, const CSecurity& security, uint16_t board, uint32_t client, uint32_t reg,
                       int64_t value) {
    if (board == kBoardNone || security.IsSwap() || value == 0) return false;
    const CPit* pit = security.FindPit(board);
    if (!pit) return false;
    const bool exchange = IsExchangeMoney(stores, security);
    const bool foreign = pit->currency != security.m_currency;
    if (!exchange && !foreign) return false;
    const CAssetId id = CAssetId::Money(CurrencyIndex(pit->currency));
    if (!id.IsValid()) return false;
    auto [position, stored] = stores.assets.Load(client, id);
    AddMoney(position, reg, true, exchange, foreign, value);
    StoreMoney(stores, client, id, position, stored);
    return true;
}

// Quantity takes precedence over value. `security` here is that of the leg when the order has
// legs, which is how a swap's money gets booked although the two functions below refuse the swap
// itself.
bool PutActiveOrderMoney(CacheStores& stores, uint16_t secId, uint16_t board, uint32_t client, uint32_t reg, char side,
                         int32_t price, int64_t quantity, int64_t value, uint32_t secondReg, int64_t swapAmount) {
    const CSecurity* security = stores.securities.Get(secId);
    if (!security || !stores.clients.Find(client)) return false;
    if (quantity != 0)
        return ReserveOrderMoney(stores, *security, board, client, reg, side, price, quantity, secondReg, swapAmount);
    if (value != 0 && side == 'B') return ReserveOrderValue(stores, *security, board, client, reg, value);
    return false;
}

void ReservePieces(CacheStores& stores, uint32_t client, uint16_t secId, uint32_t reg, bool buy, bool conditional,
                   int64_t quantity, int32_t sign) {
    const CAssetId id = CAssetId::Security(secId);
    auto [position, stored] = stores.assets.Load(client, id);
    position.AddOrderReserve(reg, buy, conditional, quantity);
    StoreReserve(stores, client, id, position, stored, sign);
}

// One version of an order, added (sign +1) or taken off (-1), for its client
// and then for each of the client's aggregates (ForEachAggregate).
Applied ApplyOrder(CacheStores& stores, const CTradeOrder& order, int32_t sign, std::set<uint32_t>& path) {
    const CSecurity* security = stores.securities.Get(order.body.secId);
    if (!security) return Applied::UnknownSecurity;
    const int32_t reg = CheckOrderForAssets(stores, &order);
    if (reg < 0 || order.body.client < 0) return Applied::No;
    const auto client = static_cast<uint32_t>(order.body.client);
    // Register 3 splits the legs: the first reserves in register 1, the second in 3. With another
    // register both legs use the same one.
    const uint32_t firstLegReg = reg == 3 ? 1 : static_cast<uint32_t>(reg);
    // The margin side gets the version as new or as old by its sign, even when no reserve follows.
    PutMarginOrder(stores, sign > 0 ? &order : nullptr, sign > 0 ? nullptr : &order);
    stores.idCounters.IncIdCounter(client);
    const int64_t lot = security->GetLotSize(order.body.boardId, true);
    // A balance of 0 stands for the whole order, hidden part included. With a lot of 10, a balance
    // of 30 holds 300 pieces; balance 0, quantity 100 and hidden 20 hold 1200.
    const int64_t open = order.balance != 0 ? order.balance : order.body.quantity + order.body.hidden;
    const int64_t quantity = HoldsReserve(order.status) ? open * lot : 0;
    const int64_t signedQuantity = sign * quantity;
    const int64_t signedValue = sign * order.body.value;
    // Once the status reaches 8 the condition no longer counts, so the reserve leaves the
    // conditional figures when the old version is taken off and the new one added.
    const bool conditional = order.body.condition != 0 && order.status < kStatusActive;
    const bool active = order.status == kStatusActive && order.orderNo != 0;
    if (quantity != 0 || order.body.value != 0) {
        const std::optional<CTradeOrder> legs[2] = {MakeLegOrder(stores, order, 1), MakeLegOrder(stores, order, 2)};
        if (legs[0] || legs[1]) {
            int64_t swapAmount = 0;
            if (security->IsSwap()) {
                const double factor =
                    GetLegPriceValue(stores, order.body.secId, order.body.boardId).value_or(kSwapFactorFallback);
                // Rounded before the sign is applied, so adding and removing give equal amounts:
                // 1000 pieces at 1.25 give 1250 or -1250.
                swapAmount = sign * RoundHalfAway(double(quantity) * factor);
            }
            const uint32_t regs[2] = {firstLegReg, static_cast<uint32_t>(reg)};
            for (int leg = 0; leg < 2; ++leg) {
                if (!legs[leg]) continue;
                const COrderBody& body = legs[leg]->body;
                ReservePieces(stores, client, body.secId, regs[leg], body.buySell == 'B', conditional, signedQuantity,
                              sign);
                if (active) {
                    // Each leg also gets the other leg's register, where the second currency of
                    // market 15 is booked.
                    PutActiveOrderMoney(stores, body.secId, body.boardId, client, regs[leg], body.buySell,
                                        order.body.price, signedQuantity, signedValue, regs[1 - leg], swapAmount);
                }
            }
        } else {
            ReservePieces(stores, client, order.body.secId, static_cast<uint32_t>(reg), order.body.buySell == 'B',
                          conditional, signedQuantity, sign);
            if (active) {
                PutActiveOrderMoney(stores, order.body.secId, order.body.boardId, client, static_cast<uint32_t>(reg),
                                    order.body.buySell, order.body.price, signedQuantity, signedValue,
                                    static_cast<uint32_t>(reg), 0);
            }
        }
    }
    // Only the client changes in the copy, so an aggregate passes through the same checks and
    // calculation, and its own aggregates are reached in turn. Their results are not looked at:
    // the return value speaks for the client itself.
    CTradeOrder copy = order;
    ForEachAggregate(stores.belongs, client, path, [&](uint32_t aggregate) {
        copy.body.client = static_cast<int32_t>(aggregate);
        ApplyOrder(stores, copy, sign, path);
    });
    return Applied::Yes;
}

bool ReserveMoney(CacheStores& stores, uint32_t client, CurrencyIndex currency, uint32_t reg, char side,
                  int64_t amount) {
    const CAssetId id = CAssetId::Money(currency);
    if (amount == 0 || !id.IsValid()) return false;
    auto [position, stored] = stores.assets.Load(client, id);
    AddMoney(position, reg, side == 'B', true, false, amount);
    StoreMoney(stores, client, id, position, stored);
    return true;
}

bool ApplyMultilegOrder(CacheStores& stores, const CMultilegOrder& order, int32_t sign, std::set<uint32_t>& path) {
    if (order.client < 0) return false;
    const auto client = static_cast<uint32_t>(order.client);
    // The count the whole order is multiplied by. At 0 neither money nor pieces are reserved, but
    // the margin call below is still made.
    const int64_t factor = GetMultilegActiveBalance(order, true);
    if (const CSecurity* security = stores.securities.Get(order.secId); security && factor != 0) {
        ReserveMoney(stores, client, CurrencyIndex(security->GetBoardCurrency(kBoardPrimary)), kRegisterT0,
                     order.buySell, sign * order.price * factor);
    }
    PutMarginMultilegOrder(stores, sign > 0 ? &order : nullptr, sign > 0 ? nullptr : &order);
    bool wrote = false;
    for (std::size_t n = 0; n < LegsInUse(order.legs); ++n) {
        const CMultilegLeg& leg = order.legs[n];
        const CSecurity* legSecurity = stores.securities.Get(leg.secId);
        if (!legSecurity) continue;
        const int64_t lot = legSecurity->GetLotSize(legSecurity->ResolveBoard(kBoardPrimary), true);
        // A count of 5 with a lot of 10 and a ratio of 2 reserves 100 pieces of this leg.
        const int64_t quantity = factor * lot * leg.ratio;
        if (quantity == 0) continue;
        ReservePieces(stores, client, leg.secId, kRegisterT0, leg.buySell == 'B', false, sign * quantity, sign);
        wrote = true;
    }
    // Only a leg's pieces count as written; without them the aggregates are not visited.
    if (!wrote) return false;
    CMultilegOrder copy = order;
    ForEachAggregate(stores.belongs, client, path, [&](uint32_t aggregate) {
        copy.client = static_cast<int32_t>(aggregate);
        ApplyMultilegOrder(stores, copy, sign, path);
    });
    return true;
}

}  // namespace

bool PutOrderPositions(CacheStores& stores, const CTradeOrder* newOrder, const CTradeOrder* oldOrder) {
    std::set<uint32_t> path;
    CPendingOrder waiting;
    bool applied = false;
    if (oldOrder) {
        // The old version goes first: a balance falling from 100 to 60 with a lot of 1 gives -100
        // and then +60, leaving 60 reserved.
        const Applied result = ApplyOrder(stores, *oldOrder, -1, path);
        if (result == Applied::UnknownSecurity) waiting.oldOrder = *oldOrder;
        applied = result == Applied::Yes;
    }
    if (newOrder) {
        // Behind a version that waits, the new one waits too: they are applied in order.
        const Applied result = waiting.oldOrder ? Applied::UnknownSecurity : ApplyOrder(stores, *newOrder, 1, path);
        if (result == Applied::UnknownSecurity) waiting.newOrder = *newOrder;
        applied = applied || result == Applied::Yes;
    }
    // Only what was not applied waits: an old version taken off already is
    // not taken off again when the new one is applied.
    if (waiting.oldOrder || waiting.newOrder) stores.assets.QueuePending(std::move(waiting));
    return applied;
}

bool PutMultilegOrderPositions(CacheStores& stores, const CMultilegOrder* newOrder, const CMultilegOrder* oldOrder) {
    // Both versions must be resolvable, or the pair waits as a whole; a null version counts as
    // known. This way no half of a change is applied here.
    const bool known = (!newOrder || GetMultilegOrderSecurity(stores, *newOrder)) &&
                       (!oldOrder || GetMultilegOrderSecurity(stores, *oldOrder));
    if (!known) {
        CPendingMultilegOrder waiting;
        if (newOrder) waiting.newOrder = *newOrder;
        if (oldOrder) waiting.oldOrder = *oldOrder;
        stores.assets.QueuePending(std::move(waiting));
        return false;
    }
    std::set<uint32_t> path;
    bool wrote = false;
    if (oldOrder) wrote = ApplyMultilegOrder(stores, *oldOrder, -1, path);
    // The call stands before `|| wrote` so that it runs even when the old version has already
    // written something.
    if (newOrder) wrote = ApplyMultilegOrder(stores, *newOrder, 1, path) || wrote;
    return wrote;
}

}  // namespace qxa
