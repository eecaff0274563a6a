#pragma once
// The operations on orders and stop orders that span stores: storing, replacing
// and removing them with the kind counters, the event queue and the client's
// positions, marking them while a transaction is under way, the records of
// refused transactions, and the queries that filter by client or union. They
// take the stores, not the cache: the caller holds the cache's lock.
#include <cstdint>
#include <optional>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/stores/CacheStores.h"
#include "model/TradeOrder.h"
#include "model/TradeStop.h"

namespace qxa {

// Stores the order under its own transaction id, replacing the order stored
// under `key` (0: the order's transaction id). The new version's update counter
// is the replaced one's plus 1; it keeps the replaced version's sticky flag
// (ordinary orders) and its first positive reference number. When the key
// names another order than the new record's id and that id is held too, that
// order is replaced as well: one record per id, and every index names the
// stored record. With `fillUser`, an ordinary order without an author takes
// `user`. True when an order was stored under the key; its balance goes to
// `previousBalance`.
bool SetOrder(CacheStores& stores, const CTradeOrder& order, uint32_t* previousBalance, uint32_t key, const char* user,
              bool fillUser);
inline void PutOrder(CacheStores& stores, uint32_t key, const CTradeOrder& order, const char* user) {
    SetOrder(stores, order, nullptr, key, user, false);
}
// Removes the order with its index entries and reserve; an unknown id changes nothing.
void DeleteOrder(CacheStores& stores, uint32_t transactionId);
// Removes every order of the listed clients, appending a removal item for each
// to `changes` (the balance withdrawn from an active or pending order).
void RemoveMissingOrders(CacheStores& stores, const std::vector<uint32_t>& clients, std::vector<COrderChange>& changes);

// As SetOrder for a stop order; stop orders are not applied to positions.
bool SetStopOrder(CacheStores& stores, const CTradeStop& stop, uint32_t key, const char* user);
inline void PutStopOrder(CacheStores& stores, uint32_t key, const CTradeStop& stop, const char* user) {
    SetStopOrder(stores, stop, key, user);
}

// Mode 0 marks the orders and stop orders as awaiting a transaction's answer,
// any other mode clears the mark; the number of records found.
int32_t MarkOrdersPending(CacheStores& stores, const std::vector<uint32_t>& ids, uint8_t mode);
// Keeps the refusal of a transaction on an order the cache holds.
void ApplyTransactionResult(CacheStores& stores, uint32_t transactionId, uint8_t kind, const char* message,
                            uint8_t rejected, uint8_t conditional, uint8_t buy, uint32_t quantity, uint16_t secId);
// Writes the references other than -1 into the order or stop order; false for
// id 0 and for an id held in neither store.
bool SetOrderRefs(CacheStores& stores, uint32_t transactionId, int32_t first, int32_t second);

// 1 when the order is applied to positions, -1 when not: no order, a board
// that holds no reserve (flag 8), a Y settlement code or one starting with B or S.
int32_t CheckOrderForAssets(const CacheStores& stores, const CTradeOrder* order);
// The batch's change item of the order, change kind "changed".
COrderChange& MakeOrderChange(COrderChange& out, const CTradeOrder& order);

// Transaction ids of the security's active ordinary orders (stop orders) of the
// client and the union's members; no filter when both are -1.
std::vector<uint32_t> GetActiveOrderIds(const CacheStores& stores, uint16_t secId, bool withConditional, int32_t client,
                                        int32_t unionId);
std::vector<uint32_t> GetActiveStopIds(const CacheStores& stores, uint16_t secId, int32_t client, int32_t unionId);
// Filter flags of FindActiveOrderAtPrice.
inline constexpr uint8_t kAtPriceByClient = 1;
inline constexpr uint8_t kAtPriceByUnion = 2;
inline constexpr uint8_t kAtPriceExclude = 4;
// The first active order of the security at the price, of the balance (unless
// -1) and board (unless 65535), filtered by client or union as the flags say.
std::optional<CTradeOrder> FindActiveOrderAtPrice(const CacheStores& stores, uint16_t secId, uint32_t price,
                                                  uint16_t boardId, int32_t balance, int32_t id, uint8_t flags);
// The number of stored records of the kind's group (ordinary; negotiated, repo
// and OTC together; reports; stop orders).
uint32_t GetOrderCount(const CacheStores& stores, uint8_t kind);
// Ids of the records of the kind: 20 the stop orders, 100 none, others the orders.
std::vector<uint32_t> GetOrdersOfKind(const CacheStores& stores, uint8_t kind);

}  // namespace qxa
