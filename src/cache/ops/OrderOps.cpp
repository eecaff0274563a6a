/*
 * Keeps orders and stops in step with what is derived from them: the counts by kind, the reserves
 * in client positions, the events and the change records. Storing takes over from the version held
 * under a key, carries some of its fields into the new record, then announces and counts it and,
 * for orders other than reports, applies its reserve. A stored record is counted once under its
 * kind, so each removal or replacement here is paired with an uncount. Stops follow the same path
 * without touching positions. The remaining functions mark held records or answer queries by
 * scanning the stores.
 */
#include "cache/ops/OrderOps.h"

#include <algorithm>
#include <cstring>

#include "cache/events/OrderEvents.h"
#include "cache/ops/ClientOps.h"
#include "cache/positions/OrderPositions.h"
#include "cache/stores/OrderPredicates.h"
#include "cache/stores/ReferenceLists.h"
#include "model/FixedChars.h"

namespace qxa {

namespace {

constexpr uint8_t kBoardWithoutReserve = 8;
constexpr uint8_t kKindMultileg = 30;
constexpr uint8_t kKindNone = 100;

// Storing an order applies its reserve to the client's positions (the new
// version against the replaced one) and removing it releases the reserve, for
// the orders CheckOrderForAssets admits; reports hold no reserve.
void ApplyOrderToPositions(CacheStores& stores, const CTradeOrder* order, const CTradeOrder* previous) {
    PutOrderPositions(stores, order, previous);
}

// Minus one in 32-bit unsigned arithmetic: 5 + 4294967295 wraps to 4. Call it only for a record
// that was counted, or the count wraps below 0.
void Uncount(CacheStores& stores, uint8_t kind) { stores.orderCounts.AddOrderKindCount(kind, uint32_t(-1)); }

void QueueRemovedOrder(CacheStores& stores, const CTradeOrder& removed) {
    if (removed.kind != kKindOrder) return;
    // The event needs status 0, while the caller's removed record keeps its real status.
    CTradeOrder copy = removed;
    copy.status = 0;
    QueueOrderEvent(stores, copy);
}

template <typename Array>
bool IsEmpty(const Array& chars) {
    return chars[0] == 0;
}

// The clients the filter admits; nullopt for no filter.
std::optional<CIdSet> ClientFilter(const CacheStores& stores, int32_t client, int32_t unionId) {
    // No filter differs from an empty set: client -1 with a union that has no members yields an
    // empty set, which admits nobody. Client 0 is a valid filter, union 0 is not. With both given,
    // the client and the union's members are all admitted.
    if (client == -1 && unionId == -1) return std::nullopt;
    CIdSet set;
    if (client >= 0) set.insert(static_cast<uint32_t>(client));
    if (unionId > 0) {
        CIdSet members;
        GetUnionMembers(stores, static_cast<uint32_t>(unionId), members);
        set.insert(members.begin(), members.end());
    }
    return set;
}

bool Passes(const std::optional<CIdSet>& filter, int32_t client) {
    return !filter || filter->count(static_cast<uint32_t>(client)) != 0;
}

}  // namespace

// Stores the order in place of the version held under `key`, or under its own id when `key` is 0,
// and returns whether such a version existed. A record displaced under the order's own id does not
// count for that result.
bool SetOrder(CacheStores& stores, const CTradeOrder& order, uint32_t* previousBalance, uint32_t key, const char* user,
              bool fillUser) {
    const uint32_t lookup = key != 0 ? key : order.transactionId;
    // A new version of the same id is stored in place; one under another id
    // takes the place of both. The version held under the key is read where
    // it is until then.
    const bool sameId = lookup == order.transactionId;
    std::optional<CTradeOrder> previous = sameId ? std::nullopt : stores.orders.Remove(lookup);
    const CTradeOrder* held = sameId ? stores.orders.Find(lookup) : (previous ? &*previous : nullptr);
    const bool replaced = held != nullptr;
    if (held) {
        // Written only when a version was held; otherwise the caller's value stays.
        if (previousBalance != nullptr) *previousBalance = static_cast<uint32_t>(held->balance);
        Uncount(stores, held->kind);
    }
    CTradeOrder stored = order;
    if (fillUser && stored.kind == kKindOrder && IsEmpty(stored.author) && user != nullptr && user[0] != 0) {
        SetFixedChars(stored.author, user, 12);
    }
    // A first version gets 1, a successor of version 4 gets 5. The number the incoming order
    // carries is ignored.
    stored.version = (held ? held->version : 0) + 1;
    if (stored.kind == kKindOrder && held && held->kind == kKindOrder) {
        // Sticky flag bits are only ever added: once held, they survive an update that comes
        // without them.
        stored.body.flags |= static_cast<uint8_t>(held->body.flags & kStickyOrderFlag);
    }
    // A positive reference number already held wins over the incoming one; 0 or a negative value
    // gives way to it.
    if (held && static_cast<int32_t>(held->refNo) > 0) stored.refNo = held->refNo;
    // A key that named another order than the record's id: the record replaces
    // what was stored under its own id too.
    if (!sameId) {
        // With key 900 and order id 950, 900 left the store at the lookup and 950 leaves here. Its
        // reserve is released on its own, because the position update at the end compares the new
        // order only with 900.
        if (const auto displaced = stores.orders.Remove(stored.transactionId)) {
            Uncount(stores, displaced->kind);
            if (!IsReportKind(displaced->kind)) ApplyOrderToPositions(stores, nullptr, &*displaced);
        }
        stores.orders.Insert(stored);
    } else {
        // `held` names the new version from here on; the replaced one comes back.
        previous = stores.orders.Replace(stored);
    }
    if (stored.kind == kKindOrder) QueueOrderEvent(stores, stored);
    stores.orderCounts.AddOrderKindCount(stored.kind, 1);
    // Passing both versions lets the positions move from the old reserve to the new one; without
    // the old version its reserve would stay behind.
    if (!IsReportKind(stored.kind)) ApplyOrderToPositions(stores, &stored, previous ? &*previous : nullptr);
    return replaced;
}

void DeleteOrder(CacheStores& stores, uint32_t transactionId) {
    const std::optional<CTradeOrder> removed = stores.orders.Remove(transactionId);
    if (!removed) return;
    Uncount(stores, removed->kind);
    // A null new version means there is only a reserve to release.
    ApplyOrderToPositions(stores, nullptr, &*removed);
    QueueRemovedOrder(stores, *removed);
}

void RemoveMissingOrders(CacheStores& stores, const std::vector<uint32_t>& clients,
                         std::vector<COrderChange>& changes) {
    if (clients.empty()) return;
    // Ids are collected first, because removing orders while walking the same container could
    // invalidate the iteration.
    std::vector<uint32_t> gone;
    for (const auto& [id, order] : stores.orders.All()) {
        if (std::find(clients.rbegin(), clients.rend(), static_cast<uint32_t>(order.body.client)) != clients.rend()) {
            gone.push_back(order.transactionId);
        }
    }
    // The deleted clients' positions go with them: no reserve to release.
    for (const uint32_t id : gone) {
        const std::optional<CTradeOrder> removed = stores.orders.Remove(id);
        COrderChange change;
        MakeOrderChange(change, *removed);
        const bool holding = IsActive(*removed, false) || (removed->stateFlags & kPendingTransaction) != 0;
        // Reported as a difference: an active or pending order with balance 40 gives -40, a
        // finished one gives 0. This and the kind below overwrite what MakeOrderChange filled in.
        change.balance = holding ? -static_cast<int32_t>(removed->balance) : 0;
        change.changeKind = COrderChange::kRemoved;
        changes.push_back(change);
        Uncount(stores, removed->kind);
        QueueRemovedOrder(stores, *removed);
    }
    // Comes last, after the orders of these clients have been taken out one by one.
    for (auto it = clients.rbegin(); it != clients.rend(); ++it) stores.orders.DropClient(*it);
}

bool SetStopOrder(CacheStores& stores, const CTradeStop& stop, uint32_t key, const char* user) {
    const uint32_t lookup = key != 0 ? key : stop.transactionId;
    // Unlike an order, a stop is always taken out and inserted again, even under the same id.
    const std::optional<CTradeStop> previous = stores.stops.Remove(lookup);
    if (previous) Uncount(stores, previous->kind);
    CTradeStop stored = stop;
    if (stored.kind == kKindStop && IsEmpty(stored.author) && user != nullptr && user[0] != 0) {
        SetFixedChars(stored.author, user, 12);
    }
    stored.version = (previous ? previous->version : 0) + 1;
    if (previous && static_cast<int32_t>(previous->refNo) > 0) stored.refNo = previous->refNo;
    // When the key named another stop, whatever sits under the new id must go and be uncounted
    // before the insert.
    if (stored.transactionId != lookup) {
        if (const auto displaced = stores.stops.Remove(stored.transactionId)) Uncount(stores, displaced->kind);
    }
    stores.stops.Insert(stored);
    if (stored.kind == kKindStop) QueueStopEvent(stores, stored);
    stores.orderCounts.AddOrderKindCount(stored.kind, 1);
    return previous.has_value();
}

int32_t MarkOrdersPending(CacheStores& stores, const std::vector<uint32_t>& ids, uint8_t mode) {
    // Mode 0 sets the pending mark, any other mode clears it.
    const uint8_t set = mode == 0 ? kPendingTransaction : 0;
    const uint8_t clear = mode == 0 ? 0 : kPendingTransaction;
    int32_t changed = 0;
    for (const uint32_t id : ids) {
        // The stop store is tried only when the order store reports no update, so one id adds at
        // most 1 to the result.
        if (stores.orders.UpdateUnindexed(id, set, clear) || stores.stops.UpdateFlags(id, set, clear)) ++changed;
    }
    return changed;
}

void ApplyTransactionResult(CacheStores& stores, uint32_t transactionId, uint8_t kind, const char* message,
                            uint8_t rejected, uint8_t conditional, uint8_t buy, uint32_t quantity, uint16_t secId) {
    // Results are kept for held orders only; the id of a stop ends here too.
    if (!stores.orders.Has(transactionId)) return;
    CTransactionReject reject;
    reject.message = message != nullptr ? message : "";
    reject.rejected = rejected;
    reject.conditional = conditional;
    reject.buy = buy;
    reject.quantity = quantity;
    const CSecurity* security = stores.securities.Get(secId);
    // The name is copied into the record as text, with a placeholder for a security not held, so
    // later readers need no lookup.
    reject.securityName = security != nullptr ? std::string(security->GetShortName(false)) : "???";
    stores.orders.SetReject({static_cast<int32_t>(transactionId), kind}, std::move(reject));
}

bool SetOrderRefs(CacheStores& stores, uint32_t transactionId, int32_t first, int32_t second) {
    if (transactionId == 0) return false;
    return stores.orders.SetRefs(transactionId, first, second) || stores.stops.SetRefs(transactionId, first, second);
}

// 1 when the order takes part in the reserve, -1 when it does not: no order at all, a board with
// the flag bit 8, a settle code that parses to 2 through 5, or one that begins with 'B' or 'S'.
int32_t CheckOrderForAssets(const CacheStores& stores, const CTradeOrder* order) {
    if (order == nullptr) return -1;
    if ((stores.lists.GetBoardFlag(order->body.boardId) & kBoardWithoutReserve) != 0) return -1;
    const char* settle = order->body.settleCode.data();
    const int32_t code = ParseSettleCode(settle);
    if (code >= 2 && code <= 5) return -1;
    if (settle[0] == 'B' || settle[0] == 'S') return -1;
    return 1;
}

COrderChange& MakeOrderChange(COrderChange& out, const CTradeOrder& order) {
    out.kind = order.kind;
    out.transactionId = static_cast<int32_t>(order.transactionId);
    out.price = static_cast<uint32_t>(order.body.price);
    out.secid = order.body.secId;
    out.board = order.body.boardId;
    out.balance = static_cast<int32_t>(order.balance);
    out.changeKind = COrderChange::kChanged;
    out.side = order.body.buySell;
    out.constant = 1;
    out.client = static_cast<uint32_t>(order.body.client);
    // The plain balance above is reported for every order, the active balance only for active ones
    // of kind 1 or 10: a finished order with balance 30 gives 30 and 0.
    const bool counted = (order.kind == 1 || order.kind == 10) && IsActive(order, false);
    out.activeBalance = counted ? static_cast<uint32_t>(order.balance) : 0;
    // Either bit is enough: flags 4 or 5 give 1, flags 2 gives 0.
    out.flag = (order.body.flags & (1 | 4)) != 0 ? 1 : 0;
    out.priceChange = 0;
    out.percent = order.refNo;
    out.status = order.status;
    out.stateClass = order.stateFlags;
    return out;
}

std::vector<uint32_t> GetActiveOrderIds(const CacheStores& stores, uint16_t secId, bool withConditional, int32_t client,
                                        int32_t unionId) {
    // Built once before the scan, so union members are not looked up again for each order.
    const auto filter = ClientFilter(stores, client, unionId);
    std::vector<uint32_t> out;
    for (const auto& [id, order] : stores.orders.All()) {
        if (order.body.secId != secId || order.kind != kKindOrder || !Passes(filter, order.body.client)) continue;
        if (IsActive(order, withConditional)) out.push_back(order.transactionId);
    }
    return out;
}

std::vector<uint32_t> GetActiveStopIds(const CacheStores& stores, uint16_t secId, int32_t client, int32_t unionId) {
    const auto filter = ClientFilter(stores, client, unionId);
    std::vector<uint32_t> out;
    for (const auto& [id, stop] : stores.stops.All()) {
        if (stop.kind != kKindStop || stop.body.secId != secId || !Passes(filter, stop.body.client)) continue;
        // Only stops in one of these six statuses are listed; a status added elsewhere stays out
        // until it is named here.
        switch (stop.status) {
            case 1:
            case 15:
            case 16:
            case 19:
            case 21:
            case 23: out.push_back(id); break;
            default: break;
        }
    }
    return out;
}

std::optional<CTradeOrder> FindActiveOrderAtPrice(const CacheStores& stores, uint16_t secId, uint32_t price,
                                                  uint16_t boardId, int32_t balance, int32_t id, uint8_t flags) {
    // A negative id turns both filters off. With id 7, the by-client flag alone finds an order of
    // client 7; adding the exclude flag finds one of any other client.
    const bool byClient = id >= 0 && (flags & kAtPriceByClient) != 0;
    bool byUnion = id >= 0 && (flags & kAtPriceByUnion) != 0;
    const bool wanted = (byClient || byUnion) ? (flags & kAtPriceExclude) == 0 : true;
    CIdSet members;
    // A union missing from the table drops the filter, so orders of all clients pass. A union in
    // the table without members still filters: it matches no client, or every client when
    // excluding.
    if (byUnion && stores.unions.table.Find(static_cast<uint32_t>(id)) == nullptr) byUnion = false;
    if (byUnion) GetUnionMembers(stores, static_cast<uint32_t>(id), members);
    for (const auto& [key, order] : stores.orders.All()) {
        if (order.body.secId != secId || static_cast<uint32_t>(order.body.price) != price) continue;
        // A balance of -1 and board 65535 stand for any value. Prices are compared as 32-bit
        // values.
        if (balance != -1 && order.balance != balance) continue;
        if (boardId != 65535 && order.body.boardId != boardId) continue;
        if (!IsActive(order, true)) continue;
        // The client filter goes first; with both flags set the union is not looked at.
        if (byClient) {
            if ((order.body.client == id) != wanted) continue;
        } else if (byUnion) {
            if ((members.count(static_cast<uint32_t>(order.body.client)) != 0) != wanted) continue;
        }
        // The first match in the store's own order ends the search, and the caller gets a copy.
        return order;
    }
    return std::nullopt;
}

uint32_t GetOrderCount(const CacheStores& stores, uint8_t kind) {
    const COrderCounters& counts = stores.orderCounts;
    switch (kind) {
        case 4:
        case 5:
        case 14:
        case 15:
        // These five kinds share one total: with 3 of kind 4, 2 of kind 5 and 1 of kind 21, each
        // of them answers 6.
        case 27: return counts.GetOrderCount(4) + counts.GetOrderCount(5) + counts.GetOrderCount(21);
        // Multileg orders are not held by the cache yet.
        case kKindMultileg: return 0;
        default: return counts.GetOrderCount(kind);
    }
}

std::vector<uint32_t> GetOrdersOfKind(const CacheStores& stores, uint8_t kind) {
    // Stops live in their own store, so their ids cannot come from the order store's lookup by
    // kind.
    if (kind == kKindStop) return stores.stops.AllIds();
    if (kind == kKindNone || kind == kKindMultileg) return {};
    return stores.orders.GetOrderIdsOfKind(kind);
}

}  // namespace qxa
