/*
 * Holds the orders in one map by transaction id and keeps four indexes in step with it: by client,
 * by order number, and by security for active orders and for prices. Insert, Remove and Replace
 * change the map and the indexes together, and the index keys are computed from the order's own
 * fields, so a field that is part of a key may only change through them. UpdateUnindexed, SetRefs
 * and ClearOrderRefs write in place because they touch no such field. Queries either walk a key
 * range of an index or scan the whole map, and most of them hand out copies. Rejected transactions
 * sit in a separate map that only Clear empties along with the orders.
 */
#include "cache/stores/OrderStore.h"

#include <limits>
#include <utility>

#include "cache/stores/OrderPredicates.h"

namespace qxa {

namespace {

// Lowest and highest values for the signed price and transaction id fields, used to open a key
// range to every value.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// The id is cast to signed as in the map's key, so an id of 2147483648 or more turns negative and
// sorts before the others.
ActiveOrderKey ActiveKeyOf(const CTradeOrder& order) {
    return {order.body.secId, order.body.boardId, static_cast<int32_t>(order.transactionId)};
}

// Copies the entries from `from` to `to`, both ends included. The end test uses only operator<,
// the one comparison a map key must have.
template <typename Map>
void CopyRange(const Map& map, const typename Map::key_type& from, const typename Map::key_type& to, Map& out) {
    for (auto it = map.lower_bound(from); it != map.end() && !(to < it->first); ++it) out.insert(*it);
}

}  // namespace

// The member order is the sort order, since the defaulted comparison goes field by field. The side
// is kept as its letter: 'B' (66) sorts before 'S' (83), which the range queries rely on for their
// bounds.
OrderPriceKey::OrderPriceKey(const CTradeOrder& order)
    : secId(order.body.secId),
      boardId(order.body.boardId),
      client(order.body.client),
      side(static_cast<int8_t>(order.body.buySell)),
      price(order.body.price),
      transactionId(static_cast<int32_t>(order.transactionId)) {}

// Kind and status decide this together, so a new version of an order with unchanged keys can still
// enter or leave the active and price indexes.
bool InActiveIndexes(const CTradeOrder& order) { return order.kind == kKindOrder && IsActive(order, false); }

// Assignment through operator[] overwrites, so the last order indexed under an order number and
// security owns that entry.
void COrderStore::IndexIn(const CTradeOrder& order) {
    const uint32_t id = order.transactionId;
    // The server gives ids in ascending order: the end is the usual place.
    std::set<uint32_t>& ofClient = m_byClient[static_cast<uint32_t>(order.body.client)];
    ofClient.insert(ofClient.end(), id);
    // Order number 0 counts as no number; indexing it would make all such orders of one security
    // share a single entry.
    if (order.orderNo != 0) m_byNumber[{order.orderNo, order.body.secId}] = id;
    if (InActiveIndexes(order)) {
        m_active[ActiveKeyOf(order)] = {static_cast<uint32_t>(order.body.price), static_cast<uint32_t>(order.balance),
                                        static_cast<uint32_t>(order.body.client),
                                        static_cast<uint8_t>(order.body.buySell == 'B' ? 1 : 0)};
        m_byPrice[OrderPriceKey(order)] = static_cast<uint32_t>(order.balance);
    }
}

// Needs the version of the order that was indexed, because the keys are rebuilt from its fields.
// Erasing a key that is not there does nothing, so no test for an active order is needed.
void COrderStore::IndexOut(const CTradeOrder& order) {
    const uint32_t id = order.transactionId;
    // The entry can be gone already, as DropClient removes it while the orders stay.
    const auto client = m_byClient.find(static_cast<uint32_t>(order.body.client));
    if (client != m_byClient.end()) {
        client->second.erase(id);
        if (client->second.empty()) m_byClient.erase(client);
    }
    // Another order may have taken the number since; its entry stays.
    const auto number = m_byNumber.find({order.orderNo, order.body.secId});
    if (number != m_byNumber.end() && number->second == id) m_byNumber.erase(number);
    m_active.erase(ActiveKeyOf(order));
    m_byPrice.erase(OrderPriceKey(order));
}

void COrderStore::Insert(const CTradeOrder& order) {
    const std::size_t held = m_orders.size();
    // The hinted try_emplace returns only an iterator, not whether it inserted, so the size before
    // and after tells. For an id already held nothing is stored and the indexes stay as they were.
    const auto it = m_orders.try_emplace(m_orders.end(), static_cast<int32_t>(order.transactionId), order);
    if (m_orders.size() == held) return;
    IndexIn(it->second);
}

// The record is moved out before its node is erased, because IndexOut still needs its fields
// afterwards.
std::optional<CTradeOrder> COrderStore::Remove(uint32_t transactionId) {
    const auto it = m_orders.find(static_cast<int32_t>(transactionId));
    if (it == m_orders.end()) return std::nullopt;
    CTradeOrder removed = std::move(it->second);
    m_orders.erase(it);
    IndexOut(removed);
    return removed;
}

// Brings the active and price indexes from the held version to the new one, for an order that
// stays in, enters, leaves or was never in them. `held` must still be the old version here.
void COrderStore::ReindexActive(const CTradeOrder& held, const CTradeOrder& order) {
    const bool wasIn = InActiveIndexes(held);
    const bool isIn = InActiveIndexes(order);
    // A balance going from 100 to 60 leaves both keys equal and only rewrites the values. A price
    // going from 500 to 510 changes the price key, so both entries are taken out and put in again.
    if (wasIn && isIn && ActiveKeyOf(held) == ActiveKeyOf(order) && OrderPriceKey(held) == OrderPriceKey(order)) {
        // Most versions of a resting order change its balance or state only.
        const auto active = m_active.find(ActiveKeyOf(order));
        const auto price = m_byPrice.find(OrderPriceKey(order));
        if (active != m_active.end() && price != m_byPrice.end()) {
            active->second = {static_cast<uint32_t>(order.body.price), static_cast<uint32_t>(order.balance),
                              static_cast<uint32_t>(order.body.client),
                              static_cast<uint8_t>(order.body.buySell == 'B' ? 1 : 0)};
            price->second = static_cast<uint32_t>(order.balance);
            return;
        }
    }
    // Old entries go out before new ones come in: after a price change the active key is the same
    // for both versions, and erasing last would delete the new entry.
    if (wasIn) {
        m_active.erase(ActiveKeyOf(held));
        m_byPrice.erase(OrderPriceKey(held));
    }
    if (isIn) {
        m_active[ActiveKeyOf(order)] = {static_cast<uint32_t>(order.body.price), static_cast<uint32_t>(order.balance),
                                        static_cast<uint32_t>(order.body.client),
                                        static_cast<uint8_t>(order.body.buySell == 'B' ? 1 : 0)};
        m_byPrice[OrderPriceKey(order)] = static_cast<uint32_t>(order.balance);
    }
}

// Works on the held record by reference and compares it with the new version, index by index. The
// record itself is overwritten last, since every step before it reads the old fields.
std::optional<CTradeOrder> COrderStore::Replace(const CTradeOrder& order) {
    const uint32_t id = order.transactionId;
    const auto it = m_orders.find(static_cast<int32_t>(id));
    if (it == m_orders.end()) {
        Insert(order);
        return std::nullopt;
    }
    CTradeOrder& held = it->second;
    // The order moves from one client's set to the other's, and a set left empty is dropped with
    // its client.
    if (held.body.client != order.body.client) {
        const auto client = m_byClient.find(static_cast<uint32_t>(held.body.client));
        if (client != m_byClient.end()) {
            client->second.erase(id);
            if (client->second.empty()) m_byClient.erase(client);
        }
        m_byClient[static_cast<uint32_t>(order.body.client)].insert(id);
    }
    const OrderNumberKey heldNumber{held.orderNo, held.body.secId};
    const OrderNumberKey number{order.orderNo, order.body.secId};
    if (heldNumber != number) {
        // Another order may have taken the held number since; its entry stays.
        const auto entry = m_byNumber.find(heldNumber);
        if (entry != m_byNumber.end() && entry->second == id) m_byNumber.erase(entry);
    }
    // The new version takes its number over, as an insert would.
    if (order.orderNo != 0) m_byNumber.insert_or_assign(number, id);
    ReindexActive(held, order);
    // Stores the new version in the same map node and returns the old one.
    return std::exchange(held, order);
}

bool COrderStore::UpdateUnindexed(uint32_t transactionId, uint8_t setFlags, uint8_t clearFlags) {
    const auto it = m_orders.find(static_cast<int32_t>(transactionId));
    if (it == m_orders.end()) return false;
    // Clearing comes before setting, so a bit named in both masks ends up set. Flags 17 with set 2
    // and clear 16 become 1, then 3.
    it->second.stateFlags = static_cast<uint8_t>((it->second.stateFlags & ~clearFlags) | setFlags);
    return true;
}

// A value of -1 leaves that reference as it is, while 0 is stored like any other value.
bool COrderStore::SetRefs(uint32_t transactionId, int32_t first, int32_t second) {
    const auto it = m_orders.find(static_cast<int32_t>(transactionId));
    if (it == m_orders.end()) return false;
    if (first != -1) it->second.requestRef1 = static_cast<uint32_t>(first);
    if (second != -1) it->second.requestRef2 = static_cast<uint32_t>(second);
    return true;
}

void COrderStore::ClearOrderRefs() {
    for (auto& [id, order] : m_orders) order.requestRef1 = order.requestRef2 = 0;
}

// The pointer leads into the map. It stays valid until the order is removed or the store cleared,
// and after a Replace it shows the new version.
const CTradeOrder* COrderStore::Find(uint32_t transactionId) const {
    const auto it = m_orders.find(static_cast<int32_t>(transactionId));
    return it == m_orders.end() ? nullptr : &it->second;
}

std::optional<CTradeOrder> COrderStore::GetOrder(uint32_t transactionId) const {
    const CTradeOrder* order = Find(transactionId);
    return order != nullptr ? std::optional<CTradeOrder>(*order) : std::nullopt;
}

// Scans all orders, because the number index also needs the security, which the caller does not
// give here.
std::optional<CTradeOrder> COrderStore::FindOrderForTransaction(int64_t orderNo, uint16_t boardId) const {
    for (const auto& [id, order] : m_orders) {
        if (order.orderNo == orderNo && (boardId == 0 || order.body.boardId == boardId)) return order;
    }
    return std::nullopt;
}

// The index yields only the id and the order is then read from the map, so the copy is the current
// version.
std::optional<CTradeOrder> COrderStore::GetOrderByNumber(uint16_t secId, int64_t orderNo) const {
    const auto it = m_byNumber.find({orderNo, secId});
    return it == m_byNumber.end() ? std::nullopt : GetOrder(it->second);
}

std::optional<CTradeOrder> COrderStore::FindSingleActiveOrder(uint16_t secId, int32_t client, char side) const {
    const CTradeOrder* found = nullptr;
    for (const auto& [id, order] : m_orders) {
        if (order.body.secId != secId || order.body.client != client) continue;
        if (side != 0 && order.body.buySell != side) continue;
        if (!IsActive(order, true)) continue;
        // A second match makes the answer ambiguous, so the scan stops at once instead of picking
        // one.
        if (found != nullptr) return std::nullopt;
        found = &order;
    }
    return found != nullptr ? std::optional<CTradeOrder>(*found) : std::nullopt;
}

std::vector<uint32_t> COrderStore::ClientOrderIds(uint32_t client) const {
    const auto it = m_byClient.find(client);
    if (it == m_byClient.end()) return {};
    return {it->second.begin(), it->second.end()};
}

std::optional<COrderStore::PriceIndex> COrderStore::CopyPriceIndexRange(uint16_t secId, uint16_t boardId,
                                                                        int32_t client, bool others) const {
    // 65535 stands for any security or board, which is why the open range ends at 65534.
    constexpr uint16_t kAny = 65535;
    const uint16_t secLow = secId == kAny ? 0 : secId;
    const uint16_t secHigh = secId == kAny ? 65534 : secId;
    const uint16_t boardLow = boardId == kAny ? 0 : boardId;
    const uint16_t boardHigh = boardId == kAny ? 65534 : boardId;
    PriceIndex out;
    if (!others) {
        const int32_t clientLow = client == -1 ? 0 : client;
        const int32_t clientHigh = client == -1 ? kMax : client;
        // From 'B' with the lowest price to 'S' with the highest, the bounds take in both sides at
        // every price.
        CopyRange(m_byPrice, OrderPriceKey(secLow, boardLow, clientLow, 'B', kMin, kMin),
                  OrderPriceKey(secHigh, boardHigh, clientHigh, 'S', kMax, kMax), out);
    } else {
        // Leaving out one client's orders needs a definite client and a definite security.
        if (secId == kAny || client == -1) return std::nullopt;
        CopyRange(m_byPrice, OrderPriceKey(secLow, boardLow, 0, 'B', kMin, kMin),
                  OrderPriceKey(secHigh, boardHigh, kMax, 'S', kMax, kMax), out);
        // For security 7, board 2 and client 5, the copy first holds every client from 0 up on
        // that board; then the entries from (7, 2, 5, 'B') to (7, 2, 5, 'S') are cut out.
        const OrderPriceKey ownLow(secLow, boardLow, client, 'B', kMin, kMin);
        const OrderPriceKey ownHigh(secHigh, boardHigh, client, 'S', kMax, kMax);
        out.erase(out.lower_bound(ownLow), out.upper_bound(ownHigh));
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<COrderStore::ActiveIndex> COrderStore::CopyActiveOrderRange(int32_t client, uint16_t secId,
                                                                          uint16_t boardId) const {
    ActiveIndex out;
    const auto take = [&](const ActiveIndex::value_type& entry) {
        // The client is not part of the active key, so it is compared in the entry, with -1
        // accepting every client.
        if (client == -1 || entry.second.client == static_cast<uint32_t>(client)) out.insert(entry);
    };
    if (secId == 65535) {
        for (const auto& entry : m_active) take(entry);
    } else {
        const ActiveOrderKey from{secId, boardId == 65535 ? uint16_t{0} : boardId, kMin};
        for (auto it = m_active.lower_bound(from); it != m_active.end() && it->first.secId == secId; ++it) take(*it);
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::vector<std::pair<uint32_t, CTradeOrder>>> COrderStore::GetActiveOrdersByRef(uint32_t refNo) const {
    std::vector<std::pair<uint32_t, CTradeOrder>> out;
    for (const auto& [id, order] : m_orders) {
        if (order.refNo == refNo && IsActive(order, true)) out.emplace_back(order.transactionId, order);
    }
    if (out.empty()) return std::nullopt;
    return out;
}

// The grouping works one way: asking for 4 also finds kind 5, but asking for 5 finds only 5.
std::vector<uint32_t> COrderStore::GetOrderIdsOfKind(uint8_t kind) const {
    const auto matches = [kind](uint8_t k) {
        if (k == kind) return true;
        if (kind == 1) return k == 10 || k == 26;
        if (kind == 4) return k == 5 || k == 14 || k == 15 || k == 21 || k == 27;
        return false;
    };
    std::vector<uint32_t> out;
    for (const auto& [id, order] : m_orders) {
        if (matches(order.kind)) out.push_back(order.transactionId);
    }
    return out;
}

std::vector<std::pair<RejectKey, CTransactionReject>> COrderStore::TakeRejects(int32_t transactionId) {
    std::vector<std::pair<RejectKey, CTransactionReject>> taken;
    // Kind 0 is the lowest, so this lands on the transaction's first record, whatever its kind.
    auto it = m_rejects.lower_bound(RejectKey{transactionId, 0});
    while (it != m_rejects.end() && it->first.transactionId == transactionId) {
        taken.emplace_back(it->first, std::move(it->second));
        // erase returns the next entry, which keeps the loop going after its current node is gone.
        it = m_rejects.erase(it);
    }
    return taken;
}

// The map and its indexes must be emptied together, or an index would name orders that no longer
// exist.
void COrderStore::Clear() {
    m_orders.clear();
    m_byClient.clear();
    m_active.clear();
    m_byNumber.clear();
    m_byPrice.clear();
    m_rejects.clear();
}

}  // namespace qxa
