#pragma once
// The cache's orders: every order the server reported since the connection was
// made, under its transaction id, with the indexes the rest of the library
// looks orders up by, and the records of transactions rejected on known orders.
// No lock of its own: the cache holds it under its lock.
//
// Every index names orders by transaction id, never by address, and an order
// goes in and out of all of them at once (Insert, Remove, Replace): no index can
// name an order the map does not hold.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/TradeOrder.h"

namespace qxa {

// The price index's key: one ordered range per security, board, client, side and price.
struct OrderPriceKey {
    OrderPriceKey() = default;
    explicit OrderPriceKey(const CTradeOrder& order);
    OrderPriceKey(uint16_t security, uint16_t board, int32_t clientId, int8_t sideLetter, int32_t priceValue,
                  int32_t transaction)
        : secId(security),
          boardId(board),
          client(clientId),
          side(sideLetter),
          price(priceValue),
          transactionId(transaction) {}

    uint16_t secId = 0;
    uint16_t boardId = 0;
    int32_t client = 0;
    int8_t side = 0;
    int32_t price = 0;
    int32_t transactionId = 0;
    friend auto operator<=>(const OrderPriceKey&, const OrderPriceKey&) = default;
};

// The active order index's key: security, board, transaction id.
struct ActiveOrderKey {
    uint16_t secId = 0;
    uint16_t boardId = 0;
    int32_t transactionId = 0;
    friend auto operator<=>(const ActiveOrderKey&, const ActiveOrderKey&) = default;
};

struct ActiveOrderEntry {
    uint32_t price = 0;
    uint32_t balance = 0;
    uint32_t client = 0;
    uint8_t buy = 0;  // the side is 'B'
    friend bool operator==(const ActiveOrderEntry&, const ActiveOrderEntry&) = default;
};

// The order number index's key: the order number first, then the security.
struct OrderNumberKey {
    int64_t orderNo = 0;
    uint16_t secId = 0;
    friend auto operator<=>(const OrderNumberKey&, const OrderNumberKey&) = default;
};

// A transaction the server refused on an order the cache holds.
struct CTransactionReject {
    std::string message;
    uint8_t rejected = 0;     // the result was a rejection, a cross or pending
    uint8_t conditional = 0;  // the order has a condition
    uint8_t buy = 0;
    uint32_t quantity = 0;     // the order's total quantity
    std::string securityName;  // "???" for a security the cache does not hold
};

struct RejectKey {
    int32_t transactionId = 0;
    uint8_t kind = 0;
    friend auto operator<=>(const RejectKey&, const RejectKey&) = default;
};

class COrderStore {
public:
    using PriceIndex = std::map<OrderPriceKey, uint32_t>;
    using ActiveIndex = std::map<ActiveOrderKey, ActiveOrderEntry>;

    // Stores the order under its own transaction id with its index entries.
    // The id must not be held (Remove it first).
    void Insert(const CTradeOrder& order);
    // Takes the order out of the map and every index; nullopt when not held.
    std::optional<CTradeOrder> Remove(uint32_t transactionId);
    // Stores the order over the version held under its id, as Remove then
    // Insert would, but in place: an index is only re-keyed when its key
    // changed. The version replaced; nullopt when the id was not held (the
    // order is inserted).
    std::optional<CTradeOrder> Replace(const CTradeOrder& order);
    // Changes fields no index is keyed or valued by (status flags, request
    // references); false when not held.
    bool UpdateUnindexed(uint32_t transactionId, uint8_t setFlags, uint8_t clearFlags);
    bool SetRefs(uint32_t transactionId, int32_t first, int32_t second);
    void ClearOrderRefs();

    const CTradeOrder* Find(uint32_t transactionId) const;
    std::optional<CTradeOrder> GetOrder(uint32_t transactionId) const;
    bool Has(uint32_t transactionId) const { return Find(transactionId) != nullptr; }
    // The first order (in key order) with the number, on the board when it is not 0.
    std::optional<CTradeOrder> FindOrderForTransaction(int64_t orderNo, uint16_t boardId) const;
    std::optional<CTradeOrder> GetOrderByNumber(uint16_t secId, int64_t orderNo) const;
    // The one order of the security and client (and side, when not 0) active
    // with conditional orders; nullopt for none or several.
    std::optional<CTradeOrder> FindSingleActiveOrder(uint16_t secId, int32_t client, char side) const;
    // The transaction ids of the client's orders, ascending.
    std::vector<uint32_t> ClientOrderIds(uint32_t client) const;
    // Forgets the client's entry in the by-client index (its orders stay).
    void DropClient(uint32_t client) { m_byClient.erase(client); }

    // Range queries; nullopt when nothing qualifies.
    std::optional<PriceIndex> CopyPriceIndexRange(uint16_t secId, uint16_t boardId, int32_t client, bool others) const;
    std::optional<ActiveIndex> CopyActiveOrderRange(int32_t client, uint16_t secId, uint16_t boardId) const;
    // Copies of the orders of the reference number that are active with conditional orders.
    std::optional<std::vector<std::pair<uint32_t, CTradeOrder>>> GetActiveOrdersByRef(uint32_t refNo) const;
    // The ids of the orders of the kind: 1 also takes 10 and 26, 4 also 5, 14, 15, 21 and 27.
    std::vector<uint32_t> GetOrderIdsOfKind(uint8_t kind) const;

    const std::map<int32_t, CTradeOrder>& All() const { return m_orders; }
    const PriceIndex& PriceEntries() const { return m_byPrice; }
    const ActiveIndex& ActiveEntries() const { return m_active; }
    const std::map<OrderNumberKey, uint32_t>& NumberEntries() const { return m_byNumber; }
    const std::map<uint32_t, std::set<uint32_t>>& ClientEntries() const { return m_byClient; }

    void SetReject(RejectKey key, CTransactionReject reject) { m_rejects[key] = std::move(reject); }
    const std::map<RejectKey, CTransactionReject>& Rejects() const { return m_rejects; }
    // Takes out the records of the transaction, of every kind, in kind order.
    std::vector<std::pair<RejectKey, CTransactionReject>> TakeRejects(int32_t transactionId);

    void Clear();

private:
    void IndexIn(const CTradeOrder& order);
    void IndexOut(const CTradeOrder& order);
    void ReindexActive(const CTradeOrder& held, const CTradeOrder& order);

    std::map<int32_t, CTradeOrder> m_orders;
    std::map<uint32_t, std::set<uint32_t>> m_byClient;
    ActiveIndex m_active;
    std::map<OrderNumberKey, uint32_t> m_byNumber;
    PriceIndex m_byPrice;
    std::map<RejectKey, CTransactionReject> m_rejects;
};

// The active indexes hold the ordinary orders active without conditional orders.
bool InActiveIndexes(const CTradeOrder& order);

}  // namespace qxa
