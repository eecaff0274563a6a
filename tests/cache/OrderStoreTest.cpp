// Orders and stop orders in the cache: the indexes after each kind of change,
// the versions and what they carry over, the removals, the marks, the refusals
// and the queries.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "OrderFixture.h"
#include "cache/events/ClientOrderRecords.h"
#include "cache/events/OrderEvents.h"
#include "cache/stores/OrderPredicates.h"

using namespace qxa;
using namespace qxa::test;

namespace {

// Every index entry names a stored order that it describes, every order is in
// the indexes it belongs to, and the counters count what is stored.
void ExpectConsistent(const CacheStores& s) {
    // Walks each index back to the stored orders, then compares totals to catch orders an index
    // has lost. A fatal ASSERT failure leaves this function only; the calling test goes on.
    const COrderStore& store = s.orders;
    for (const auto& [key, entry] : store.ActiveEntries()) {
        const CTradeOrder* order = store.Find(static_cast<uint32_t>(key.transactionId));
        ASSERT_NE(order, nullptr) << "active entry of an order not held: " << key.transactionId;
        EXPECT_TRUE(InActiveIndexes(*order));
        EXPECT_EQ(key.secId, order->body.secId);
        EXPECT_EQ(key.boardId, order->body.boardId);
        EXPECT_EQ(entry.price, static_cast<uint32_t>(order->body.price));
        EXPECT_EQ(entry.balance, static_cast<uint32_t>(order->balance));
        EXPECT_EQ(entry.client, static_cast<uint32_t>(order->body.client));
    }
    // The price index maps its key to a balance. Rebuilding the key from the order and comparing
    // it whole shows any field that changed while the old entry stayed.
    for (const auto& [key, balance] : store.PriceEntries()) {
        const CTradeOrder* order = store.Find(static_cast<uint32_t>(key.transactionId));
        ASSERT_NE(order, nullptr) << "price entry of an order not held: " << key.transactionId;
        EXPECT_TRUE(OrderPriceKey(*order) == key);
        EXPECT_EQ(balance, static_cast<uint32_t>(order->balance));
    }
    // Checked from the index to the orders only: two orders of one security can carry the same
    // number, and then just one of them has the entry.
    for (const auto& [key, id] : store.NumberEntries()) {
        const CTradeOrder* order = store.Find(id);
        ASSERT_NE(order, nullptr) << "number entry of an order not held: " << id;
        EXPECT_EQ(order->orderNo, key.orderNo);
        EXPECT_EQ(order->body.secId, key.secId);
    }
    // Each listed id is matched to its order's client, so the totals differ when an order is
    // missing from the lists or stands in them twice.
    size_t listed = 0;
    for (const auto& [client, ids] : store.ClientEntries()) {
        for (const uint32_t id : ids) {
            const CTradeOrder* order = store.Find(id);
            ASSERT_NE(order, nullptr) << "client entry of an order not held: " << id;
            EXPECT_EQ(static_cast<uint32_t>(order->body.client), client);
            ++listed;
        }
    }
    EXPECT_EQ(listed, store.All().size());
    uint32_t ordinary = 0, active = 0;
    for (const auto& [key, order] : store.All()) {
        EXPECT_EQ(static_cast<uint32_t>(key), order.transactionId) << "an order stored under another id";
        if (COrderCounters::GroupOf(order.kind) == 0) ++ordinary;
        if (InActiveIndexes(order)) ++active;
    }
    EXPECT_EQ(s.orderCounts.GetOrderCount(1), ordinary);
    // Each entry above was found to name a held order, so equal sizes show that no active order
    // was left out.
    EXPECT_EQ(store.ActiveEntries().size(), active);
    EXPECT_EQ(store.PriceEntries().size(), active);
}

// One row of the table: the changes to run on a cache filled by FillOrderCache, and what the
// indexes must hold afterwards.
struct IndexCase {
    const char* name;
    std::function<void(CacheStores&)> steps;
    // In the order of the price index, which puts 102 at 90 ahead of 101 at 100.
    std::vector<uint32_t> active;     // ids in the active indexes
    std::vector<int32_t> prices;      // their prices, same order
    std::vector<int64_t> numbers;     // order numbers indexed
    std::vector<uint32_t> ofClient1;  // ids listed for client 1
    std::vector<uint32_t> ofClient2;  // ids listed for client 2
    uint32_t ordinaryCount;
};

// gtest finds this by the argument's namespace and prints the name for a failed case; without it
// the struct would be shown as raw bytes.
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

// The rows are filled by position, in the order of IndexCase's fields. A key of 0, the second
// argument of PutOrder, stores the record under its own id.
const IndexCase kIndexCases[] = {
    {"new active order",
     [](CacheStores& s) { PutOrder(s, 0, MakeOrder({.id = 101, .orderNo = 5001}), nullptr); },
     {101},
     {100},
     {5001},
     {101},
     {},
     1},
    {"modified price and balance",
     [](CacheStores& s) {
         PutOrder(s, 0, MakeOrder({.id = 101, .orderNo = 5001}), nullptr);
         // The price is part of the index key, so the entry at 100 has to go when the one at 110
         // comes.
         PutOrder(s, 0, MakeOrder({.id = 101, .price = 110, .balance = 7, .orderNo = 5001}), nullptr);
     },
     {101},
     {110},
     {5001},
     {101},
     {},
     1},
    {"renewed as filled",
     [](CacheStores& s) {
         PutOrder(s, 0, MakeOrder({.id = 101, .orderNo = 5001}), nullptr);
         PutOrder(s, 0, MakeOrder({.id = 101, .status = 2, .balance = 0, .orderNo = 5001}), nullptr);
     },
     {},
     {},
     {5001},
     {101},
     {},
     1},
    {"renewed for another client",
     [](CacheStores& s) {
         PutOrder(s, 0, MakeOrder({.id = 101, .orderNo = 5001}), nullptr);
         PutOrder(s, 0, MakeOrder({.id = 101, .client = 2, .orderNo = 5001}), nullptr);
     },
     {101},
     {100},
     {5001},
     {},
     {101},
     1},
    {"number given later",
     [](CacheStores& s) {
         // Order number 0 means none yet and gets no entry, so the next version adds one where
         // there was none to replace.
         PutOrder(s, 0, MakeOrder({.id = 101}), nullptr);
         PutOrder(s, 0, MakeOrder({.id = 101, .orderNo = 5001}), nullptr);
     },
     {101},
     {100},
     {5001},
     {101},
     {},
     1},
    {"balance only",
     [](CacheStores& s) {
         PutOrder(s, 0, MakeOrder({.id = 101, .orderNo = 5001}), nullptr);
         PutOrder(s, 0, MakeOrder({.id = 102, .price = 90, .orderNo = 5002}), nullptr);
         // The balance is a value in the price index, not part of its key: 101 keeps its place and
         // only the stored 10 becomes 3, which ExpectConsistent checks.
         PutOrder(s, 0, MakeOrder({.id = 101, .balance = 3, .orderNo = 5001}), nullptr);
     },
     {102, 101},
     {90, 100},
     {5001, 5002},
     {101, 102},
     {},
     2},
    {"number changed",
     [](CacheStores& s) {
         PutOrder(s, 0, MakeOrder({.id = 101, .orderNo = 5001}), nullptr);
         PutOrder(s, 0, MakeOrder({.id = 101, .orderNo = 5002}), nullptr);
     },
     {101},
     {100},
     {5002},
     {101},
     {},
     1},
    {"moved to another board and side",
     [](CacheStores& s) {
         PutOrder(s, 0, MakeOrder({.id = 101, .orderNo = 5001}), nullptr);
         // The lists below look as they would without the move; a stale board is caught by
         // ExpectConsistent, which compares the board of the active entries.
         PutOrder(s, 0, MakeOrder({.id = 101, .orderNo = 5001, .side = 'S', .board = 2}), nullptr);
     },
     {101},
     {100},
     {5001},
     {101},
     {},
     1},
    {"active again after a fill",
     [](CacheStores& s) {
         PutOrder(s, 0, MakeOrder({.id = 101, .status = 2, .balance = 0, .orderNo = 5001}), nullptr);
         PutOrder(s, 0, MakeOrder({.id = 101, .balance = 5, .orderNo = 5001}), nullptr);
     },
     {101},
     {100},
     {5001},
     {101},
     {},
     1},
    {"renewed after another order took its number",
     [](CacheStores& s) {
         PutOrder(s, 0, MakeOrder({.id = 101, .orderNo = 5001}), nullptr);
         PutOrder(s, 0, MakeOrder({.id = 102, .client = 2, .orderNo = 5001}), nullptr);
         // Both orders carry 5001 but the index has one entry for it. Both stay active at 100,
         // since the active and price keys hold the transaction id.
         PutOrder(s, 0, MakeOrder({.id = 101, .balance = 4, .orderNo = 5001}), nullptr);
     },
     {101, 102},
     {100, 100},
     {5001},
     {101},
     {102},
     2},
    {"removed",
     [](CacheStores& s) {
         PutOrder(s, 0, MakeOrder({.id = 101, .orderNo = 5001}), nullptr);
         PutOrder(s, 0, MakeOrder({.id = 102, .orderNo = 5002}), nullptr);
         DeleteOrder(s, 101);
     },
     {102},
     {100},
     {5002},
     {102},
     {},
     1},
    {"conditional order watching",
     [](CacheStores& s) { PutOrder(s, 0, MakeOrder({.id = 101, .status = 1, .condition = 1}), nullptr); },
     {},
     {},
     {},
     {101},
     {},
     1},
    {"report kept out of the active indexes",
     [](CacheStores& s) { PutOrder(s, 0, MakeOrder({.id = 101, .kind = 7}), nullptr); },
     {},
     {},
     {},
     {101},
     {},
     0},
    {"key naming another order",
     [](CacheStores& s) {
         PutOrder(s, 0, MakeOrder({.id = 101, .orderNo = 5001}), nullptr);
         // Key 101 names the order to replace, and the record brings a new id: 101 goes from the
         // indexes and 201 takes its place, its number 5001 included.
         PutOrder(s, 101, MakeOrder({.id = 201, .price = 120, .orderNo = 5001}), nullptr);
     },
     {201},
     {120},
     {5001},
     {201},
     {},
     1},
    {"key naming another order, the record's own id held too",
     [](CacheStores& s) {
         PutOrder(s, 0, MakeOrder({.id = 101, .orderNo = 5001}), nullptr);
         PutOrder(s, 0, MakeOrder({.id = 201, .client = 2, .price = 90, .orderNo = 5009}), nullptr);
         // Two orders give way to one record: 101, named by the key, and the 201 held before. The
         // count drops from 2 to 1, and the price 90, the number 5009 and client 2's entry vanish.
         PutOrder(s, 101, MakeOrder({.id = 201, .price = 120, .orderNo = 5001}), nullptr);
     },
     {201},
     {120},
     {5001},
     {201},
     {},
     1},
};

class OrderIndexes : public ::testing::TestWithParam<IndexCase> {};

TEST_P(OrderIndexes, HoldWhatTheStoredOrdersSay) {
    const IndexCase& c = GetParam();
    CacheStores s;
    FillOrderCache(s);
    c.steps(s);
    ExpectConsistent(s);
    std::vector<uint32_t> active;
    std::vector<int32_t> prices;
    for (const auto& [key, entry] : s.orders.PriceEntries()) {
        active.push_back(static_cast<uint32_t>(key.transactionId));
        prices.push_back(key.price);
    }
    EXPECT_EQ(active, c.active);
    EXPECT_EQ(prices, c.prices);
    std::vector<int64_t> numbers;
    for (const auto& [key, id] : s.orders.NumberEntries()) numbers.push_back(key.orderNo);
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_EQ(s.orders.ClientOrderIds(1), c.ofClient1);
    EXPECT_EQ(s.orders.ClientOrderIds(2), c.ofClient2);
    EXPECT_EQ(s.orderCounts.GetOrderCount(1), c.ordinaryCount);
}

// gtest allows only letters, digits and underscores in a test name, so each other character
// becomes an underscore. Names that differ only in such characters would clash, as names within a
// suite must be unique.
INSTANTIATE_TEST_SUITE_P(Changes, OrderIndexes, ::testing::ValuesIn(kIndexCases), [](const auto& param) {
    std::string name;
    for (const char* p = param.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
    return name;
});

TEST(OrderStore, AKeyNamingAnotherOrderLeavesOneRecordPerIdWithItsEntries) {
    CacheStores s;
    FillOrderCache(s);
    PutOrder(s, 0, MakeOrder({.id = 101, .orderNo = 5001}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 201, .client = 2, .price = 90, .orderNo = 5009}), nullptr);
    EXPECT_TRUE(SetOrder(s, MakeOrder({.id = 201, .price = 120, .orderNo = 5001}), nullptr, 101, nullptr, false));
    EXPECT_FALSE(s.orders.GetOrder(101));
    const auto stored = s.orders.GetOrder(201);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->body.price, 120);  // the new record, not the one it displaced
    EXPECT_EQ(stored->version, 2u);      // the version of the order the key named, plus one
    EXPECT_EQ(s.orders.All().size(), 1u);
    // If the earlier 201 were overwritten without taking out its entries, its number 5009 and
    // client 2's list would still name it.
    EXPECT_FALSE(s.orders.GetOrderByNumber(kSec, 5009));
    EXPECT_TRUE(s.orders.ClientOrderIds(2).empty());
    ExpectConsistent(s);
}

TEST(OrderStore, ANewVersionTakesItsNumberBackAndLeavesOneItNoLongerHolds) {
    CacheStores s;
    FillOrderCache(s);
    PutOrder(s, 0, MakeOrder({.id = 101, .orderNo = 5001}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 102, .client = 2, .orderNo = 5001}), nullptr);
    // The last version stored with a number owns the index entry, so 5001 passes from 101 to 102
    // and back.
    PutOrder(s, 0, MakeOrder({.id = 101, .balance = 4, .orderNo = 5001}), nullptr);
    EXPECT_EQ(s.orders.GetOrderByNumber(kSec, 5001)->transactionId, 101u);
    // 102 moves to another number: 5001 stays 101's.
    PutOrder(s, 0, MakeOrder({.id = 102, .client = 2, .orderNo = 5003}), nullptr);
    // The version of 102 replaced here carried 5001 too. Clearing the entry by number alone,
    // without a look at whose it is, would take it from 101.
    EXPECT_EQ(s.orders.GetOrderByNumber(kSec, 5001)->transactionId, 101u);
    EXPECT_EQ(s.orders.GetOrderByNumber(kSec, 5003)->transactionId, 102u);
    EXPECT_EQ(s.orders.GetOrder(101)->version, 2u);
    ExpectConsistent(s);
}

TEST(OrderStore, StoringTwiceCountsOnceAndRaisesTheVersion) {
    CacheStores s;
    FillOrderCache(s);
    // False for a first version, true for a later one; previousBalance gets the balance of the
    // version replaced, 10 by default in OrderFields.
    EXPECT_FALSE(SetOrder(s, MakeOrder({.id = 5}), nullptr, 0, nullptr, false));
    uint32_t previousBalance = 0;
    EXPECT_TRUE(SetOrder(s, MakeOrder({.id = 5, .balance = 4}), &previousBalance, 0, nullptr, false));
    EXPECT_EQ(previousBalance, 10u);
    EXPECT_EQ(s.orders.GetOrder(5)->version, 2u);
    EXPECT_EQ(GetOrderCount(s, 1), 1u);
}

TEST(OrderStore, VersionsKeepTheStickyFlagAndTheFirstReferenceNumber) {
    CacheStores s;
    FillOrderCache(s);
    CTradeOrder first = MakeOrder({.id = 5});
    first.body.flags = kStickyOrderFlag;
    first.refNo = 77;
    PutOrder(s, 0, first, nullptr);
    CTradeOrder second = MakeOrder({.id = 5});
    // A zero reference number takes over the 77 of the version before, and below even a 99 does
    // not replace it.
    second.refNo = 0;
    PutOrder(s, 0, second, nullptr);
    EXPECT_EQ(s.orders.GetOrder(5)->body.flags & kStickyOrderFlag, kStickyOrderFlag);
    EXPECT_EQ(s.orders.GetOrder(5)->refNo, 77u);
    CTradeOrder third = MakeOrder({.id = 5});
    third.refNo = 99;
    PutOrder(s, 0, third, nullptr);
    EXPECT_EQ(s.orders.GetOrder(5)->refNo, 77u);

    // Only an ordinary order keeps the flag.
    CTradeOrder report = MakeOrder({.id = 6, .kind = 7});
    report.body.flags = kStickyOrderFlag;
    PutOrder(s, 0, report, nullptr);
    PutOrder(s, 0, MakeOrder({.id = 6, .kind = 7}), nullptr);
    EXPECT_EQ(s.orders.GetOrder(6)->body.flags & kStickyOrderFlag, 0);
}

TEST(OrderStore, TheAuthorIsFilledOnlyWhenAskedForAnOrdinaryOrderWithoutOne) {
    CacheStores s;
    FillOrderCache(s);
    // The last argument asks for the author to be filled; the 17 characters of the login are cut
    // to the 12 kept.
    SetOrder(s, MakeOrder({.id = 1}), nullptr, 0, "TRADER-LOGIN-LONG", true);
    EXPECT_EQ(FixedCharsView(s.orders.GetOrder(1)->author), "TRADER-LOGIN");  // 12 characters
    SetOrder(s, MakeOrder({.id = 2}), nullptr, 0, "TRADER", false);
    EXPECT_EQ(FixedCharsView(s.orders.GetOrder(2)->author), "");
}

TEST(OrderStore, RemovingMissingClientsListsTheirOrders) {
    CacheStores s;
    FillOrderCache(s);
    std::vector<COrderChange> changes;
    PutOrder(s, 0, MakeOrder({.id = 1, .balance = 6}), nullptr);
    // Not active, yet its balance is 3: the change for its removal must still say 0 below.
    PutOrder(s, 0, MakeOrder({.id = 2, .status = 2, .balance = 3}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 3, .client = 2}), nullptr);
    // An empty list removes nothing; the next call names client 1 and takes both of its orders,
    // leaving that of client 2.
    RemoveMissingOrders(s, {}, changes);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(s.orders.All().size(), 3u);

    RemoveMissingOrders(s, {1}, changes);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].transactionId, 1);
    // The change carries the active balance with its sign turned: 6 held gives -6.
    EXPECT_EQ(changes[0].balance, -6);
    EXPECT_EQ(changes[0].changeKind, COrderChange::kRemoved);
    EXPECT_EQ(changes[1].transactionId, 2);
    EXPECT_EQ(changes[1].balance, 0);
    EXPECT_EQ(changes[1].changeKind, COrderChange::kRemoved);
    EXPECT_EQ(s.orders.All().size(), 1u);
    ExpectConsistent(s);
}

TEST(OrderStore, PendingMarksCoverOrdersAndStops) {
    CacheStores s;
    FillOrderCache(s);
    PutOrder(s, 0, MakeOrder({.id = 1}), nullptr);
    PutStopOrder(s, 0, MakeStop(2, 1), nullptr);
    // Mode 0 sets the mark. The result counts the records found, 2 of 3, as no order or stop has
    // the id 3.
    EXPECT_EQ(MarkOrdersPending(s, {1, 2, 3}, 0), 2);
    EXPECT_EQ(s.orders.GetOrder(1)->stateFlags & kPendingTransaction, kPendingTransaction);
    EXPECT_EQ(s.stops.GetStopOrder(2)->stateFlags & kPendingTransaction, kPendingTransaction);
    for (const uint8_t mode : {1, 2}) {
        // Each round sets the marks again, because modes 1 and 2 both clear them.
        MarkOrdersPending(s, {1, 2}, 0);
        EXPECT_EQ(MarkOrdersPending(s, {2, 1}, mode), 2);
        EXPECT_EQ(s.orders.GetOrder(1)->stateFlags & kPendingTransaction, 0);
        EXPECT_EQ(s.stops.GetStopOrder(2)->stateFlags & kPendingTransaction, 0);
    }
}

TEST(OrderStore, RefusalsAreKeptOnlyForKnownOrders) {
    CacheStores s;
    FillOrderCache(s);
    ApplyTransactionResult(s, 9, 1, "refused", 1, 0, 1, 10, kSec);
    EXPECT_TRUE(s.orders.Rejects().empty());
    PutOrder(s, 0, MakeOrder({.id = 9}), nullptr);
    ApplyTransactionResult(s, 9, 1, "refused", 1, 0, 1, 10, kSec);
    ApplyTransactionResult(s, 9, 3, nullptr, 0, 0, 1, 10, 999);
    ASSERT_EQ(s.orders.Rejects().size(), 2u);
    const CTransactionReject& first = s.orders.Rejects().at({9, 1});
    EXPECT_EQ(first.message, "refused");
    EXPECT_EQ(first.securityName, "Sberbank");
    EXPECT_EQ(s.orders.Rejects().at({9, 3}).securityName, "???");
    EXPECT_EQ(s.orders.Rejects().at({9, 3}).message, "");
}

TEST(OrderStore, RequestReferences) {
    CacheStores s;
    FillOrderCache(s);
    PutOrder(s, 0, MakeOrder({.id = 1}), nullptr);
    PutStopOrder(s, 0, MakeStop(2, 1), nullptr);
    EXPECT_FALSE(SetOrderRefs(s, 0, 1, 1));
    EXPECT_FALSE(SetOrderRefs(s, 3, 1, 1));
    // A -1 is not stored as a reference: the first one stays 0 while the second becomes 44.
    EXPECT_TRUE(SetOrderRefs(s, 1, -1, 44));
    EXPECT_TRUE(SetOrderRefs(s, 2, 5, -1));
    EXPECT_EQ(s.orders.GetOrder(1)->requestRef1, 0u);
    EXPECT_EQ(s.orders.GetOrder(1)->requestRef2, 44u);
    EXPECT_EQ(s.stops.GetStopOrder(2)->requestRef1, 5u);
    s.orders.ClearOrderRefs();
    EXPECT_EQ(s.orders.GetOrder(1)->requestRef2, 0u);
}

TEST(OrderStore, AssetFilter) {
    CacheStores s;
    FillOrderCache(s);
    CBoard noReserve;
    noReserve.id = 9;
    // Flag 8 on the board is enough for a refusal even without a settlement code, as the last case
    // shows.
    noReserve.flag = 8;
    s.lists.PutBoard(noReserve);
    struct Case {
        uint16_t board;
        const char* settle;
        int32_t expected;
    };
    // 1 passes the order and -1 refuses it. An empty code and T0 pass; the codes here that begin
    // with Y, B or S do not.
    const Case cases[] = {{kBoard, "", 1},    {kBoard, "T0", 1},  {kBoard, "Y0", -1}, {kBoard, "Y2", -1},
                          {kBoard, "YX", -1}, {kBoard, "B1", -1}, {kBoard, "S7", -1}, {9, "", -1}};
    for (const Case& c : cases) {
        CTradeOrder order = MakeOrder({.id = 1, .board = c.board});
        SetFixedChars(order.body.settleCode, c.settle);
        EXPECT_EQ(CheckOrderForAssets(s, &order), c.expected) << c.board << " " << c.settle;
    }
    EXPECT_EQ(CheckOrderForAssets(s, nullptr), -1);
}

TEST(OrderStore, ChangeItemOfAnOrder) {
    CTradeOrder order = MakeOrder({.id = 0xFFFFFFF0u, .balance = 4});
    order.body.flags = 4;
    order.refNo = 12;
    order.stateFlags = kPendingTransaction;
    COrderChange change;
    MakeOrderChange(change, order);
    EXPECT_EQ(change.transactionId, -16);  // sign-extended
    EXPECT_EQ(change.activeBalance, 4u);
    EXPECT_EQ(change.flag, 1);
    EXPECT_EQ(change.constant, 1);
    EXPECT_EQ(change.percent, 12u);
    EXPECT_EQ(change.stateClass, kPendingTransaction);
    EXPECT_EQ(change.changeKind, COrderChange::kChanged);
    order.status = 2;
    EXPECT_EQ(MakeOrderChange(change, order).activeBalance, 0u);
}

TEST(OrderStore, Lookups) {
    CacheStores s;
    FillOrderCache(s);
    PutOrder(s, 0, MakeOrder({.id = 1, .orderNo = 900, .board = 1}), nullptr);
    // Same security and number on two boards: board 0 in the lookup takes either, and board 2
    // picks this one.
    PutOrder(s, 0, MakeOrder({.id = 2, .orderNo = 900, .board = 2}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 3, .client = 2, .side = 'S', .condition = 1}), nullptr);
    EXPECT_EQ(s.orders.FindOrderForTransaction(900, 0)->transactionId, 1u);
    EXPECT_EQ(s.orders.FindOrderForTransaction(900, 2)->transactionId, 2u);
    EXPECT_FALSE(s.orders.FindOrderForTransaction(901, 0));
    // Side 0 means either side. Client 1 has two active orders, and the lookup gives nothing
    // rather than choose.
    EXPECT_FALSE(s.orders.FindSingleActiveOrder(kSec, 1, 0));  // two candidates
    EXPECT_EQ(s.orders.FindSingleActiveOrder(kSec, 2, 'S')->transactionId, 3u);

    // A watching conditional order is active for the price lookup.
    PutOrder(s, 0, MakeOrder({.id = 4, .client = 3, .price = 150, .status = 1, .condition = 2}), nullptr);
    // 65535 is any board and -1 no limit; the last argument says whether the one before it is a
    // client or a union and whether that client is left out.
    EXPECT_EQ(FindActiveOrderAtPrice(s, kSec, 150, 65535, -1, -1, 0)->transactionId, 4u);
    EXPECT_FALSE(FindActiveOrderAtPrice(s, kSec, 150, 65535, -1, 3, kAtPriceByClient | kAtPriceExclude));
    EXPECT_EQ(FindActiveOrderAtPrice(s, kSec, 100, 65535, -1, 1, kAtPriceByClient | kAtPriceExclude)->transactionId,
              3u);
    EXPECT_EQ(FindActiveOrderAtPrice(s, kSec, 100, 65535, -1, 10, kAtPriceByUnion)->transactionId, 1u);
    // The only order at 150 is of client 3, who is in no union: its union id is 0.
    EXPECT_FALSE(FindActiveOrderAtPrice(s, kSec, 150, 65535, -1, 10, kAtPriceByUnion));
}

TEST(OrderStore, ActiveIdsAndKinds) {
    CacheStores s;
    FillOrderCache(s);
    PutOrder(s, 0, MakeOrder({.id = 1, .client = 1}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 2, .client = 2}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 3, .client = 3}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 4, .client = 3, .status = 1, .condition = 1}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 5, .kind = 10}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 6, .kind = 21}), nullptr);
    PutStopOrder(s, 0, MakeStop(7, 15, 0, 3), nullptr);
    PutStopOrder(s, 0, MakeStop(8, 18, 0, 3), nullptr);  // listed active, not among the ids
    using Ids = std::vector<uint32_t>;
    // The watching order 4 is listed only when the third argument is true. Orders 5 and 6, of
    // kinds 10 and 21, are left out here although their status is 8.
    EXPECT_EQ(GetActiveOrderIds(s, kSec, false, -1, -1), (Ids{1, 2, 3}));
    EXPECT_EQ(GetActiveOrderIds(s, kSec, true, 3, -1), (Ids{3, 4}));
    // With -2 for the client the union decides: union 10 has clients 1 and 2, not 3.
    EXPECT_EQ(GetActiveOrderIds(s, kSec, false, -2, 10), (Ids{1, 2}));
    EXPECT_EQ(GetActiveStopIds(s, kSec, 3, -1), (Ids{7}));
    CTradeStop withRef = MakeStop(9, 22);
    withRef.refNo = 31;
    PutStopOrder(s, 0, withRef, nullptr);
    withRef.transactionId = 10;
    withRef.status = 17;
    PutStopOrder(s, 0, withRef, nullptr);
    const auto byRef = s.stops.GetActiveStopsByRef(31);
    ASSERT_TRUE(byRef);
    ASSERT_EQ(byRef->size(), 1u);
    EXPECT_EQ(byRef->front().first, 9u);
    EXPECT_FALSE(s.stops.GetActiveStopsByRef(32));
    // Kinds are asked for by group: 1 also returns the kind 10 order, 4 returns the kind 21 one,
    // and the counters below agree, with 5 for kind 10 and 1 for kind 5.
    EXPECT_EQ(GetOrdersOfKind(s, 1), (Ids{1, 2, 3, 4, 5}));
    EXPECT_EQ(GetOrdersOfKind(s, 4), (Ids{6}));
    EXPECT_EQ(GetOrdersOfKind(s, 20), (Ids{7, 8, 9, 10}));
    EXPECT_TRUE(GetOrdersOfKind(s, 100).empty());
    EXPECT_EQ(GetOrderCount(s, 10), 5u);
    EXPECT_EQ(GetOrderCount(s, 5), 1u);
    EXPECT_EQ(GetOrderCount(s, 20), 4u);
}

TEST(OrderStore, RangeQueries) {
    CacheStores s;
    FillOrderCache(s);
    // An empty range comes back as no value, not as an empty map, so a result has to be tested
    // before it is used.
    EXPECT_FALSE(s.orders.CopyPriceIndexRange(65535, 65535, -1, false));
    PutOrder(s, 0, MakeOrder({.id = 1, .client = 1, .price = 100}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 2, .client = 2, .price = 101, .side = 'S'}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 3, .client = 3, .price = 99, .board = 2}), nullptr);
    EXPECT_EQ(s.orders.CopyPriceIndexRange(65535, 65535, -1, false)->size(), 3u);
    EXPECT_EQ(s.orders.CopyPriceIndexRange(kSec, kBoard, 2, false)->begin()->first.transactionId, 2);
    // The last argument turns the client filter round: all on this board but client 1. Client 3's
    // order is on board 2, so client 2's is left.
    const auto others = s.orders.CopyPriceIndexRange(kSec, kBoard, 1, true);
    ASSERT_TRUE(others);
    ASSERT_EQ(others->size(), 1u);
    EXPECT_EQ(others->begin()->first.client, 2);
    EXPECT_FALSE(s.orders.CopyPriceIndexRange(65535, kBoard, 1, true));

    EXPECT_EQ(s.orders.CopyActiveOrderRange(-1, 65535, 0)->size(), 3u);
    EXPECT_EQ(s.orders.CopyActiveOrderRange(-1, kSec, 2)->size(), 1u);
    EXPECT_EQ(s.orders.CopyActiveOrderRange(3, kSec, 65535)->size(), 1u);
    EXPECT_FALSE(s.orders.CopyActiveOrderRange(3, kSec, 1) && s.orders.CopyActiveOrderRange(3, kSec, 1)->empty());
    EXPECT_FALSE(s.orders.CopyActiveOrderRange(1, 99, 65535));

    CTradeOrder withRef = MakeOrder({.id = 4});
    withRef.refNo = 55;
    PutOrder(s, 0, withRef, nullptr);
    ASSERT_TRUE(s.orders.GetActiveOrdersByRef(55));
    EXPECT_EQ(s.orders.GetActiveOrdersByRef(55)->front().first, 4u);
    EXPECT_FALSE(s.orders.GetActiveOrdersByRef(56));
}

TEST(StopStore, ProtectedStopsFollowTheProtectionState) {
    CacheStores s;
    FillOrderCache(s);
    EXPECT_FALSE(SetStopOrder(s, MakeStop(1, 15, 700), 0, "LOGIN"));
    EXPECT_EQ(FixedCharsView(s.stops.GetStopOrder(1)->author), "LOGIN");
    PutStopOrder(s, 0, MakeStop(2, 15, 700), nullptr);
    PutStopOrder(s, 0, MakeStop(3, 1, 700), nullptr);
    EXPECT_EQ(*s.stops.GetProtectedStops(700), (std::vector<uint32_t>{1, 2}));
    // State 16 is active and still ends the protection, so this list is narrower than the active
    // states.
    EXPECT_TRUE(SetStopOrder(s, MakeStop(1, 16, 700), 0, nullptr));
    EXPECT_EQ(*s.stops.GetProtectedStops(700), (std::vector<uint32_t>{2}));
    PutStopOrder(s, 0, MakeStop(2, 2, 700), nullptr);
    // When the last stop goes, the number goes with it: the lookup gives nothing rather than an
    // empty list.
    EXPECT_FALSE(s.stops.HasProtectedStops(700));
    EXPECT_FALSE(s.stops.GetProtectedStops(700));

    const auto stop = s.stops.GetStopOrder(1);
    EXPECT_EQ(stop->version, 2u);
    EXPECT_EQ(GetOrderCount(s, 20), 3u);
    s.stops.DropClientStopIndex(1);
    EXPECT_TRUE(s.stops.ClientStopIds(1).empty());
}

TEST(StopStore, AKeyNamingAnotherStopLeavesOneRecordPerId) {
    CacheStores s;
    FillOrderCache(s);
    PutStopOrder(s, 0, MakeStop(1, 15, 700), nullptr);
    PutStopOrder(s, 0, MakeStop(2, 1, 0, 2), nullptr);
    // Key 1 is replaced by the record with id 2, and the earlier 2 of client 2 goes too. The new
    // stop has no linked order number, so number 700 loses its only stop.
    EXPECT_TRUE(SetStopOrder(s, MakeStop(2, 1), 1, nullptr));
    EXPECT_FALSE(s.stops.Has(1));
    EXPECT_EQ(s.stops.All().size(), 1u);
    EXPECT_EQ(GetOrderCount(s, 20), 1u);
    EXPECT_TRUE(s.stops.ClientStopIds(2).empty());
    EXPECT_EQ(s.stops.ClientStopIds(1), (std::vector<uint32_t>{2}));
    EXPECT_FALSE(s.stops.HasProtectedStops(700));
}

TEST(OrderEvents, StoredOrdersReachTheirSubscribers) {
    CacheStores s;
    FillOrderCache(s);
    // The first field is the client, the second the event kind, the third the subscriber. The
    // third subscription listens to client 2 and gets nothing, since the orders here are client
    // 1's.
    s.events.SubscribeEvents({kAllClients, 2, 1}, 0x100);
    s.events.SubscribeEvents({1, 64, 2}, 0x200);
    s.events.SubscribeEvents({2, 2, 3}, 0x300);
    PutOrder(s, 0, MakeOrder({.id = 1, .condition = 1}), nullptr);
    // A reference to the live queue, so the later size checks see the events added by the removal.
    const auto& queued = s.events.GetQueuedEvents();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].kind, 2u);
    EXPECT_EQ(queued[0].key, 0x100u);
    EXPECT_EQ(queued[1].kind, 64u);
    EXPECT_EQ(queued[1].subscriber, 2);
    EXPECT_NE(queued[1].Body<CWebOrder>(), nullptr);

    DeleteOrder(s, 1);
    ASSERT_EQ(queued.size(), 4u);
    const CWebOrder& removed = *queued[2].Body<CWebOrder>();
    EXPECT_EQ(removed.base.active, 0);
    EXPECT_EQ(removed.base.transactionId, 1u);

    // A security the cache does not hold yet defers the event by key.
    CTradeOrder unknown = MakeOrder({.id = 9});
    unknown.body.secId = 999;
    PutOrder(s, 0, unknown, nullptr);
    EXPECT_EQ(queued.size(), 4u);
    EXPECT_EQ(s.events.GetDeferredEventCount(), 1u);
}

TEST(OrderPredicates, Quantities) {
    CTradeOrder order = MakeOrder({.id = 1});
    // The sum, 2147483648, is one more than int32_t holds. The clamped form stops at 1999999999
    // and the third gives 0.
    order.body.quantity = 2147483647;
    order.body.hidden = 1;
    EXPECT_EQ(GetTotalQuantity(order), 2147483648);
    EXPECT_EQ(GetTotalQuantityClamped(order), 1999999999);
    EXPECT_EQ(GetTotalQuantityOrZero(order), 0);
    order.body.quantity = 10;
    order.body.hidden = -3;
    EXPECT_EQ(GetTotalQuantityClamped(order), 7);

    uint32_t rest = 99;
    order.body.hidden = 30;
    order.balance = 25;
    // With a hidden part the visible balance stops at the quantity: 25 shows 10 and leaves 15.
    // Without one the whole 25 shows, although the quantity is 10.
    EXPECT_EQ(GetVisibleBalance(order, &rest), 10);
    EXPECT_EQ(rest, 15u);
    order.body.hidden = 0;
    EXPECT_EQ(GetVisibleBalance(order, &rest), 25);
    EXPECT_EQ(rest, 0u);
}

TEST(OrderPredicates, ActiveStates) {
    CTradeOrder order = MakeOrder({.id = 1, .status = 1});
    // Status 1 is active only with a condition and only when the second argument is true; status
    // 13 is active with false as well.
    EXPECT_FALSE(IsActive(order, true));  // no condition
    order.body.condition = 1;
    EXPECT_TRUE(IsActive(order, true));
    EXPECT_FALSE(IsActive(order, false));
    order.status = 13;
    EXPECT_TRUE(IsActive(order, false));
    for (const uint8_t state : {1, 15, 16, 18, 19, 21, 22, 23}) {
        EXPECT_TRUE(IsStateActive(MakeStop(1, state))) << int(state);
    }
    for (const uint8_t state : {0, 2, 9, 14, 17, 20}) EXPECT_FALSE(IsStateActive(MakeStop(1, state))) << int(state);
}

TEST(OrderPredicates, ValidityWindow) {
    constexpr int64_t kDayStart = 1700006400;  // a midnight
    constexpr int64_t kNow = kDayStart + 12 * 3600;
    struct Case {
        const char* name;
        uint8_t condition;
        // A before of 0 means today and -1 a window of a year. A small value is read as a time of
        // day, such as 3600 for 01:00, and a large one as an absolute time.
        int32_t after, before, value;
        bool valid;
    };
    // Now is noon. A time of day before now is accepted, but 15:00 lies past a window that ends at
    // 13:00. 31536001 is one second more than 365 days, and kDayStart + 86400 + 5 falls five
    // seconds into the next day, after today's window.
    const Case cases[] = {
        {"no condition", 0, 0, 1, 0, true},
        {"price condition today", 1, 0, 0, 0, true},
        {"ended", 1, 0, static_cast<int32_t>(kNow - 10), 0, false},
        {"beyond a year", 1, 0, static_cast<int32_t>(kNow + 31536001), 0, false},
        {"before ahead of after", 1, static_cast<int32_t>(kNow + 100), static_cast<int32_t>(kNow + 50), 0, false},
        {"time of day, a year's window", 5, 0, -1, 3600, true},
        {"time of day earlier than now, today", 5, 0, 0, 3600, true},
        {"time of day later than today's end", 5, 0, static_cast<int32_t>(kNow + 3600), 15 * 3600, false},
        {"absolute time inside", 5, 0, 0, static_cast<int32_t>(kNow + 60), true},
        {"absolute time after the window", 5, 0, 0, static_cast<int32_t>(kDayStart + 86400 + 5), false},
    };
    for (const Case& c : cases) {
        CTradeOrder order = MakeOrder({.id = 1, .condition = c.condition});
        order.body.validAfter = c.after;
        order.body.validBefore = c.before;
        order.body.conditionValue = c.value;
        EXPECT_EQ(IsTimeValid(order, kNow), c.valid) << c.name;
    }
}

TEST(OrderStore, ClearEmptiesOrdersStopsAndRefusals) {
    CacheStores s;
    FillOrderCache(s);
    PutOrder(s, 0, MakeOrder({.id = 1}), nullptr);
    PutStopOrder(s, 0, MakeStop(2, 15, 5), nullptr);
    ApplyTransactionResult(s, 1, 1, "x", 1, 0, 1, 1, kSec);
    // The order counters sit outside the order and stop stores but have to be emptied with them,
    // or the counts would outlive the orders.
    s.Clear();
    EXPECT_TRUE(s.orders.All().empty());
    EXPECT_TRUE(s.orders.Rejects().empty());
    EXPECT_TRUE(s.stops.All().empty());
    EXPECT_FALSE(s.stops.HasProtectedStops(5));
    EXPECT_EQ(GetOrderCount(s, 1), 0u);
}

}  // namespace
