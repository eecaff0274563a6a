/*
 * Builds the cache and the records that the order tests work on. FillOrderCache must run before a
 * test looks up the security, the three clients or union 10 through it. MakeOrder turns an
 * OrderFields into a trade order, and MakeStop builds a stop order for the same security and
 * board.
 */
#pragma once
// A cache with a security, two clients of one union and a third alone, and
// the order and stop-order records the order tests store.
#include <cstring>

#include "Securities.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/OrderOps.h"
#include "model/FixedChars.h"

namespace qxa::test {

inline constexpr uint16_t kSec = 7;
inline constexpr uint16_t kBoard = 1;

inline CClient OrderClient(uint32_t id, const char* code, uint32_t unionId) {
    CClient c;
    c.m_id = id;
    SetFixedChars(c.m_code, code);
    c.m_tradingFlag = 1;
    c.m_market = 1;
    c.m_unionId = unionId;
    return c;
}

inline void FillOrderCache(CacheStores& s) {
    FillLists(s);
    PutSecurity(s, Record(kSec, 1, "SBER", "Sberbank", {1, 2}));
    CUnionRecord u;
    SetFixedChars(u.code, "U10");
    PutUnion(s, 10, u);
    PutClient(s, OrderClient(1, "C1", 10));
    PutClient(s, OrderClient(2, "C2", 10));
    PutClient(s, OrderClient(3, "C3", 0));
}

// Tests set it with designated initialisers, which C++20 wants in the order of declaration, so
// moving a field breaks their calls.
struct OrderFields {
    uint32_t id = 0;
    int32_t client = 1;
    int32_t price = 100;
    uint8_t status = 8;
    int64_t balance = 10;
    int64_t orderNo = 0;
    uint8_t kind = 1;
    char side = 'B';
    uint16_t board = kBoard;
    uint8_t condition = 0;
};

// The quantity is 10 whatever the balance, so a partly filled order needs only .balance = 3.
inline CTradeOrder MakeOrder(const OrderFields& o) {
    CTradeOrder order;
    order.kind = o.kind;
    order.transactionId = o.id;
    order.body.secId = kSec;
    order.body.boardId = o.board;
    order.body.client = o.client;
    order.body.buySell = o.side;
    order.body.price = o.price;
    order.body.quantity = 10;
    order.body.condition = o.condition;
    order.status = o.status;
    order.balance = o.balance;
    order.orderNo = o.orderNo;
    return order;
}

// protectedNo goes into linkedOrderNo, the number under which the stop store lists protecting
// stops.
inline CTradeStop MakeStop(uint32_t id, uint8_t state, int64_t protectedNo = 0, int32_t client = 1) {
    CTradeStop stop;
    stop.kind = 20;
    stop.transactionId = id;
    stop.body.secId = kSec;
    stop.body.boardId = kBoard;
    stop.body.client = client;
    stop.body.buySell = 'S';
    stop.body.linkedOrderNo = protectedNo;
    stop.status = state;
    return stop;
}

}  // namespace qxa::test
