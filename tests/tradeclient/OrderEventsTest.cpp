// The order events (3, 58, 16) and the transaction result event (15), written
// out byte by byte: each layout read alone and inside a wrapper, what it leaves
// in the cache and the batch, the labels of events cut short, and the poll that
// removes the orders of withdrawn clients.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cache/ops/ClientOps.h"
#include "cache/ops/OrderOps.h"
#include "cache/stores/OrderPredicates.h"
#include "common/ErrorTexts.h"
#include "common/ProcessSwitches.h"
#include "model/FixedChars.h"
#include "model/TradeCodes.h"
#include "tradeclient/Harness.h"
#include "tradeclient/MarketEventBytes.h"
#include "tradeclient/TraceWord.h"
#include "tradeclient/poll/MainRequest.h"

using namespace qxa;
using namespace mdtest;
using qxa::test::TraceWord;

namespace {

using evtest::EventRun;

constexpr int32_t kClient = 7;         // routing group 3: route 5 is "ROUTE5"
constexpr int32_t kOtherClient = 8;    // no routing group
constexpr uint16_t kRepoSecurity = 4;  // its board 3 takes central-counterparty repo orders
constexpr uint8_t kRoutingGroup = 3;

// The order body in wire order; a field behind a presence flag, a condition or
// a status is written only when the body says so.
struct Body {
    uint16_t secId = kShare;
    uint16_t board = 1;
    int32_t client = kClient;
    char side = 'B';
    uint8_t flags = 0;
    int32_t price = 10050;
    // Each bit puts one group on the wire: 1 the yield, 2 the value and later the settle pair, 4
    // the withdraw time, 8 the commission, 16 the aux pair, 32 the expiry date with the origin
    // number, 64 the hidden quantity, 128 the venue, 256 the two millisecond fields. A field set
    // here without its bit is not written, so the reader sees nothing of it.
    uint16_t presence = 0;
    int32_t yield = 0;
    int32_t quantity = 10;
    const char* ref = "REF1";
    // Any value but 0 opens the condition group: its value, the two validity limits, the position
    // byte and, with withOco, the OCO number.
    uint8_t condition = 0;
    int32_t condValue = 0, validAfter = 0, validBefore = 0;
    uint8_t withinPos = 0;
    int32_t oco = 0;
    int64_t value = 0;
    const char* author = "trader";
    int32_t acceptTime = 1000;
    int64_t orderNo = 5001;
    // The status also decides the layout: OS_DENIED is followed by the denial bytes and
    // OS_REJECTED by the rejection text, both placed after the optional groups up to bit 32.
    uint8_t status = OS_ACTIVE;
    int32_t time = 2000;
    int32_t balance = 10;
    const char* canceller = "";
    int32_t percent = 0;
    char settleChar = 'T';
    const char* settleCode = "T0";
    int32_t withdrawTime = 0, commission = 0, auxNumber = 0;
    char auxChar = 0;
    int32_t expDate = 0;
    int64_t origin = 0;
    Bytes denial;           // with status 4: the resume code and its fields
    std::string rejection;  // with status 6
    int32_t hidden = 0;
    uint8_t venue = 0;
    bool tail = true;  // the dated groups
    uint8_t orderType = 0;
    Bytes repo;  // after order type 'R'
    uint16_t ms = 0, withdrawMs = 0;
};

// Writes the groups in the one order the reader expects. Nothing in the bytes names a field, so
// moving one add() shifts every value after it. withOco = false gives the condition group without
// its last number, which is how a session with server protocol 62 is read.
Bytes Encode(const Body& b, bool withOco = true) {
    // Security id 65535 is a whole body by itself. A renew event with it removes the order, while
    // a new order event with it fails.
    if (b.secId == 65535) return W(b.secId);
    const uint16_t f = b.presence;
    Bytes out = J({W(b.secId), W(b.board), P(b.client), {uint8_t(b.side), b.flags}, P(b.price), W(f)});
    const auto add = [&](const Bytes& part) { out.insert(out.end(), part.begin(), part.end()); };
    if (f & 1) add(P(b.yield));
    add(J({P(b.quantity), Z(b.ref), {b.condition}}));
    if (b.condition != 0) {
        add(J({P(b.condValue), P(b.validAfter), P(b.validBefore), {b.withinPos}}));
        if (withOco) add(P(b.oco));
    }
    // Bit 2 is used twice: the value goes here, before the author, and the settle pair follows
    // only after the percent.
    if (f & 2) add(P(b.value));
    add(J({Z(b.author),
           P(b.acceptTime),
           P(b.orderNo),
           {b.status},
           P(b.time),
           P(b.balance),
           Z(b.canceller),
           P(b.percent)}));
    if (f & 2) add(J({{uint8_t(b.settleChar)}, Z(b.settleCode)}));
    if (f & 4) add(P(b.withdrawTime));
    if (f & 8) add(P(b.commission));
    if (f & 16) add(J({P(b.auxNumber), {uint8_t(b.auxChar)}}));
    if (f & 32) add(J({P(b.expDate), P(b.origin)}));
    if (b.status == OS_DENIED) add(b.denial);
    if (b.status == OS_REJECTED) add(Z(b.rejection.c_str()));
    if (f & 64) add(P(b.hidden));
    if (f & 128) add({b.venue});
    // Stopping here gives a body that ends before the dated groups, which the reader refuses even
    // with a presence word of 0.
    if (!b.tail) return out;
    // The filler bytes differ from each other so that a dump shows which one went where: the 2
    // comes back as CondStop and the 3 as Bypass in OrderDumps.
    add({1, 2, 3, 4, b.orderType});
    // The repo figures are announced by the order type and not by a presence bit, so they must
    // follow it directly.
    if (b.orderType == 'R') add(b.repo);
    add({6, 7});
    // The millisecond fields are last on the wire, though their bit is the highest of the presence
    // word and the other bits' groups stand before the dated tail.
    if (f & 256) add(J({W(b.ms), W(b.withdrawMs)}));
    return out;
}

// The high half goes first: 0x00000401 becomes the 16-bit words 0x0000 and 0x0401.
Bytes U32(uint32_t v) { return J({W(uint16_t(v >> 16)), W(uint16_t(v))}); }
Bytes NewOrder(int64_t id, const Body& b, bool withOco = true) { return Sized(3, J({P(id), Encode(b, withOco)})); }
Bytes Renew(int64_t id, const Body& b) { return Sized(58, J({P(id), Encode(b)})); }
// The fields are taken as given: the caller must list one for each mask bit, in the order the
// reader takes them. Bit 1 is the status, 8 the price, 32 the balance, 64 the canceller and 1024
// the denial or rejection that goes with the status.
Bytes Modify(int64_t id, uint32_t mask, const Bytes& fields = {}) { return Sized(16, J({P(id), U32(mask), fields})); }
// Unlike the order events, this one carries no size, so its end is known only by reading it. That
// is why CutLabels is given a header of 1 byte for it and 3 for the others.
Bytes Result(uint8_t kind, uint8_t result, const char* message, const Bytes& rest) {
    return J({{15, kind, result}, Z(message), rest});
}

// The values differ from those of Body, so a check can tell a kept field from one that was read:
// the price is 9000 against 10050, and the settle code is "KEPT". Quantity 10 and hidden quantity
// 3 make 13, the figure expected where the whole order counts.
CTradeOrder CachedOrder(uint32_t id, uint8_t status = OS_ACTIVE, int64_t balance = 10, int32_t client = kClient) {
    CTradeOrder o;
    o.kind = kKindOrder;
    o.transactionId = id;
    o.body.secId = kShare;
    o.body.boardId = 1;
    o.body.client = client;
    o.body.buySell = 'B';
    o.body.price = 9000;
    o.body.quantity = 10;
    o.body.yield = 5;
    o.body.hidden = 3;
    o.body.ocoId = 9;
    SetFixedChars(o.body.settleCode, "KEPT");
    o.maxCommission = 12;
    o.orderNo = 5001;
    o.status = status;
    o.balance = balance;
    o.stateFlags = 1;
    // Shows whether an event keeps, replaces or clears the text an order already has.
    o.result = "cached text";
    return o;
}

// The stop starts with its pending mark set, so a refused cancellation has something to clear.
CTradeStop CachedStop(uint32_t id) {
    CTradeStop stop;
    stop.kind = kKindStop;
    stop.transactionId = id;
    stop.body.secId = kShare;
    stop.body.boardId = 1;
    stop.body.client = kClient;
    stop.body.buySell = 'S';
    stop.status = 1;
    stop.stateFlags = kPendingTransaction;
    return stop;
}

// Adds what the order readers look up: a client with a routing group and one without, the route
// behind venue 5, and a security with a repo board. Protocol 64 makes the reader expect the OCO
// number in a condition group.
void Accounts(CacheStores& s) {
    CClient client;
    client.m_id = kClient;
    SetFixedChars(client.m_code, "C7");
    client.m_routingScheme = kRoutingGroup;
    PutClient(s, client);
    client.m_id = kOtherClient;
    SetFixedChars(client.m_code, "C8");
    client.m_routingScheme = 0;
    PutClient(s, client);
    CRoutingScheme route;
    route.id = 5;
    SetFixedChars(route.text, "ROUTE5");
    s.routing.PutRoutingScheme(kRoutingGroup, {route});
    CSecurityData repo = test::Record(kRepoSecurity, 1, "REPO", "Repo", {3});
    // The board is a repo one because of this kind, and KindFollowsTheBoardAndTheQuantity relies
    // on it to get order kind 26.
    repo.MutablePits().front().boardKinds = kBoardKindCcpRepo;
    PutSecurity(s, repo);
    s.session.serverProtocol = 64;
}

using Prepare = std::function<void(CacheStores&)>;

// The events, then a queue marker that shows they were read to their end.
std::unique_ptr<EventRun> RunOrders(const Bytes& events, const Prepare& prepare = {}, bool subbrokers = false) {
    // An event that consumed too few or too many bytes would leave the marker misread, so a wrong
    // length shows even when the fields checked are right.
    return evtest::RunEvents(J({events, {17}}), [&](EventRun& r) {
        // Set before the events are read, because it decides whether a denial has a subbroker byte
        // after its resume code.
        r.host.session.subBroker = subbrokers ? 1 : 0;
        r.host.cache.Write([&](CacheStores& s) {
            FillMarket(s);
            Accounts(s);
            // Runs last, so a case can use the market and the clients above and can override them,
            // as the one that lowers the server protocol to 62 does.
            if (prepare) prepare(s);
        });
    });
}

// The order is captured by value because the returned function runs later, when the argument may
// be gone. An order stored this way has version 1, so version 2 in a check means that the event
// stored it once more.
Prepare Holding(const CTradeOrder& order) {
    return [order](CacheStores& s) { SetOrder(s, order, nullptr, 0, nullptr, false); };
}

// Empty when the order is not held, so a test asserts the result before it looks inside, or checks
// the emptiness itself.
std::optional<CTradeOrder> Held(const EventRun& r, uint32_t id) {
    return r.host.cache.Read([&](const CacheStores& s) { return s.orders.GetOrder(id); });
}
std::optional<CTradeStop> HeldStop(const EventRun& r, uint32_t id) {
    return r.host.cache.Read([&](const CacheStores& s) { return s.stops.GetStopOrder(id); });
}

std::string Text(std::string_view v) { return std::string(v); }

// The check for an empty list comes first because back() needs an element. The marker has to be
// the last notice, after those the orders caused.
bool MarkerLast(const EventRun& r) {
    return !r.batch.m_Notices.empty() && r.batch.m_Notices.back() == CEventKindPair(17, 0);
}

// One row of the table: the bytes, what the cache holds before them (an empty function for nothing
// more than the usual market and clients), and the checks made once the read has succeeded.
struct LayoutCase {
    const char* name;
    Bytes events;
    Prepare prepare;
    std::function<void(const EventRun&)> check;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Gives each optional field its own value, so two groups read in the wrong order cannot pass
// unnoticed. The order type stays 0, which leaves out the repo figures; tests that need them add
// them.
Body WholeBody() {
    Body b;
    // All nine presence bits, 1 to 256.
    b.presence = 0x1FF;
    b.flags = 0x41;
    b.yield = 725;
    b.quantity = 30;
    b.condition = COND_BID;
    b.condValue = 10000;
    b.validAfter = 100;
    b.validBefore = 200;
    b.withinPos = 1;
    b.oco = 77;
    b.value = 301500;
    b.status = OS_ACTIVE;
    b.balance = 20;
    b.canceller = "boss";
    b.percent = 42;
    b.settleCode = "Y1";
    b.withdrawTime = 3000;
    b.commission = 150;
    b.auxNumber = 9;
    b.auxChar = 'x';
    b.expDate = 86400 * 3;
    b.origin = 4000;
    b.hidden = 5;
    b.venue = 5;
    b.ms = 123;
    b.withdrawMs = 456;
    return b;
}

// The hidden quantity of 4 reaches the wire only if the caller sets presence bit 64; otherwise it
// stays here unsent.
Body WithStatus(uint8_t status, int32_t balance, uint16_t presence = 0) {
    Body b;
    b.status = status;
    b.balance = balance;
    b.presence = presence;
    b.hidden = 4;
    return b;
}

// The bytes begin with the resume code, then a subbroker byte if the session works with them, then
// the figures or text of that code.
Body Denied(Bytes denial) {
    Body b;
    b.status = OS_DENIED;
    b.denial = std::move(denial);
    return b;
}

Body Rejected(std::string text) {
    Body b;
    b.status = OS_REJECTED;
    b.rejection = std::move(text);
    return b;
}

Body OnSecurity(uint16_t secId, uint16_t board, int32_t quantity, uint8_t condition = 0) {
    Body b;
    b.secId = secId;
    b.board = board;
    b.quantity = quantity;
    b.condition = condition;
    return b;
}

// Each row is run twice by the suite below, alone and inside a wrapper, so its checks must hold
// for both.
const LayoutCase kLayouts[] = {
    {"NewOrderWithEveryField",
     NewOrder(11, WholeBody()),
     {},
     [](const EventRun& r) {
         const auto o = Held(r, 11);
         ASSERT_TRUE(o);
         EXPECT_EQ(o->kind, kKindOrder);
         EXPECT_EQ(o->body.secId, kShare);
         EXPECT_EQ(o->body.boardId, 1);
         EXPECT_EQ(o->body.client, kClient);
         EXPECT_EQ(o->body.buySell, 'B');
         EXPECT_EQ(o->body.flags, 0x41);
         EXPECT_EQ(o->body.price, 10050);
         EXPECT_EQ(o->body.yield, 725);
         EXPECT_EQ(o->body.quantity, 30);
         EXPECT_EQ(Text(FixedCharsView(o->body.brokerRef)), "REF1");
         EXPECT_EQ(o->body.condition, COND_BID);
         EXPECT_EQ(o->body.conditionValue, 10000);
         EXPECT_EQ(o->body.validAfter, 100);
         EXPECT_EQ(o->body.validBefore, 200);
         EXPECT_EQ(o->body.withinPos, 1);
         EXPECT_EQ(o->body.ocoId, 77u);
         EXPECT_EQ(o->body.value, 301500);
         EXPECT_EQ(Text(FixedCharsView(o->author)), "trader");
         EXPECT_EQ(o->acceptTime, 1000);
         EXPECT_EQ(o->orderNo, 5001);
         EXPECT_EQ(o->status, OS_ACTIVE);
         EXPECT_EQ(o->time, 2000u);
         // The packet id has no field of its own in Body: it is the number sent as percent, 42 in
         // WholeBody.
         EXPECT_EQ(o->body.packetId, 42u);
         EXPECT_EQ(Text(FixedCharsView(o->body.settleCode)), "Y1");
         EXPECT_EQ(o->withdrawTime, 3000u);
         EXPECT_EQ(o->maxCommission, 150);
         EXPECT_EQ(o->body.auxNumber, 9u);
         EXPECT_EQ(o->body.auxChar, 'x');
         EXPECT_EQ(o->body.expDate, 86400 * 3);
         EXPECT_EQ(o->originOrderNo, 4000);
         EXPECT_EQ(o->body.hidden, 5);
         EXPECT_EQ(o->body.venue, 5);
         // The wire carries only venue 5; the text comes from the routing group of the order's
         // client, which Accounts fills with route 5.
         EXPECT_EQ(Text(FixedCharsView(o->route)), "ROUTE5");
         EXPECT_EQ(o->timeMs, 123);
         EXPECT_EQ(o->withdrawTimeMs, 456);
         // An active order has state class 1. The classes for other statuses are tabled in
         // BalanceAndStateClassFollowTheStatus.
         EXPECT_EQ(o->stateFlags, 1);
         EXPECT_EQ(o->balance, 20);
         EXPECT_EQ(o->result, "");
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         const COrderChange& c = r.batch.m_Orders[0];
         // The cache held no order 11, so the item is a new one: its balance is the full 20 and
         // there is no former price to differ from.
         EXPECT_EQ(c.changeKind, COrderChange::kNew);
         EXPECT_EQ(c.transactionId, 11);
         EXPECT_EQ(c.balance, 20);
         EXPECT_EQ(c.priceChange, 0);
         // The order events set this to 1; the items made by result events have 0 here.
         EXPECT_EQ(c.constant, 1);
         // The client's markets are a bit set in which bit 0 stands for market 1.
         EXPECT_EQ(r.batch.m_ClientMarkets.at(kClient), 1u);  // market 1
     }},
    // A known order keeps what the body does not carry, except the four
    // fields a body without them means to be none.
    {"NewOrderOfAKnownOrder", NewOrder(12, Body{}), Holding(CachedOrder(12)),
     [](const EventRun& r) {
         const auto o = Held(r, 12);
         ASSERT_TRUE(o);
         // The presence word is 0, so no settle code was sent and the cached one stays.
         EXPECT_EQ(Text(FixedCharsView(o->body.settleCode)), "KEPT");
         EXPECT_EQ(o->result, "cached text");
         // These four are reset instead of kept: the cached order had yield 5, hidden quantity 3,
         // OCO number 9 and commission limit 12.
         EXPECT_EQ(o->body.yield, 0);
         EXPECT_EQ(o->body.hidden, 0);
         EXPECT_EQ(o->body.ocoId, 0u);
         EXPECT_EQ(o->maxCommission, 0);
         EXPECT_EQ(o->version, 2u);
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         EXPECT_EQ(r.batch.m_Orders[0].changeKind, COrderChange::kChanged);
         // The price item is new minus held, here 1050.
         EXPECT_EQ(r.batch.m_Orders[0].priceChange, 10050 - 9000);
     }},
    {"NewOrderNotActive",
     NewOrder(13, WithStatus(OS_CANCELLED, 6)),
     {},
     [](const EventRun& r) {
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         // An order that is not active adds nothing to the balance told in the batch, although the
         // cache keeps the 6 that was sent.
         EXPECT_EQ(r.batch.m_Orders[0].balance, 0);
         EXPECT_EQ(Held(r, 13)->balance, 6);
     }},
    {"NewOrderOnASecurityNotHeld",
     NewOrder(14, OnSecurity(kUnknown, 1, 10)),
     {},
     [](const EventRun& r) {
         EXPECT_TRUE(Held(r, 14));
         // Without the security its market is unknown, so the client is marked for all of them.
         EXPECT_EQ(r.batch.m_ClientMarkets.at(kClient), CMainData::kAllMarkets);
         const bool pending = r.host.cache.Read([](const CacheStores& s) {
             std::vector<uint16_t> ids;
             s.securities.GetPendingSecurities(&ids, 0);
             // The unknown id is also left among the pending securities, the list of ids still
             // wanted.
             return ids == std::vector<uint16_t>{kUnknown};
         });
         EXPECT_TRUE(pending);
     }},
    {"ConditionWithoutItsGroupBeforeVersion63", NewOrder(15, WholeBody(), false),
     [](CacheStores& s) { s.session.serverProtocol = 62; },
     [](const EventRun& r) {
         const auto o = Held(r, 15);
         ASSERT_TRUE(o);
         EXPECT_EQ(o->body.ocoId, 0u);
         // Proves that the reader stayed in step: the value follows the condition group directly,
         // so a reader that expected an OCO number would have taken the value's bytes for it.
         EXPECT_EQ(o->body.value, 301500);
     }},
    {"RepoTail",
     NewOrder(16,
              [] {
                  Body b;
                  b.orderType = 'R';
                  // Six packed numbers follow order type 'R'. The first three are checked as the
                  // second price, the start discount and the repo term; the marker check covers
                  // the length of the rest.
                  b.repo = J({P(9100), P(-50), P(7), P(100000), P(100200), P(3)});
                  return b;
              }()),
     {},
     [](const EventRun& r) {
         const auto o = Held(r, 16);
         ASSERT_TRUE(o);
         EXPECT_EQ(o->body.price2, 9100);
         EXPECT_EQ(o->body.startDiscount, -50);
         EXPECT_EQ(o->body.repoTerm, 7u);
     }},
    {"RenewOfAKnownOrderForAnotherClient",
     Renew(21,
           [] {
               Body b;
               b.client = kOtherClient;
               b.balance = 4;
               return b;
           }()),
     Holding(CachedOrder(21)),
     [](const EventRun& r) {
         EXPECT_EQ(Held(r, 21)->body.client, kOtherClient);
         // Both notices name the client that loses the order, not the one that gets it.
         const std::vector<CEventKindPair> notices{{51, kClient}, {50, kClient}, {17, 0}};
         EXPECT_EQ(r.batch.m_Notices, notices);
         // The mark goes to the new client only, and bit 31 is the one for market 0.
         EXPECT_EQ(r.batch.m_ClientMarkets.at(kOtherClient), 1u << 31);  // market 0
         EXPECT_EQ(r.batch.m_ClientMarkets.count(kClient), 0u);
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         // Held and sent order are both active, so the item carries the difference between their
         // balances, -6.
         EXPECT_EQ(r.batch.m_Orders[0].balance, 4 - 10);
         EXPECT_EQ(r.batch.m_Orders[0].changeKind, COrderChange::kChanged);
     }},
    {"RenewOfAnOrderNotHeld",
     Renew(22, Body{}),
     {},
     [](const EventRun& r) {
         EXPECT_TRUE(Held(r, 22));
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         // A renew of an order the cache does not hold acts like a new order event: nothing is
         // subtracted and the whole balance of 10 is told.
         EXPECT_EQ(r.batch.m_Orders[0].changeKind, COrderChange::kNew);
         EXPECT_EQ(r.batch.m_Orders[0].balance, 10);
     }},
    {"RenewWithoutSecurityRemovesTheOrder", Renew(23, OnSecurity(65535, 0, 0)), Holding(CachedOrder(23, OS_ACTIVE, 7)),
     [](const EventRun& r) {
         EXPECT_FALSE(Held(r, 23));
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         const COrderChange& c = r.batch.m_Orders[0];
         EXPECT_EQ(c.changeKind, COrderChange::kRemoved);
         // The removed order was active with 7 left, so the item takes those 7 off.
         EXPECT_EQ(c.balance, -7);
         // The event brought only an id and 65535, so the security in the item has to come from
         // the cached order.
         EXPECT_EQ(c.secid, kShare);
         const std::vector<CEventKindPair> notices{{51, kClient}, {50, kClient}, {17, 0}};
         EXPECT_EQ(r.batch.m_Notices, notices);
         EXPECT_EQ(r.batch.m_ClientMarkets.at(kClient), 1u << 31);
     }},
    // A mask without bits still stores the order again and tells of it.
    {"ModifyWithoutBits", Modify(31, 0), Holding(CachedOrder(31)),
     [](const EventRun& r) {
         // Version 1 came from the preparation, version 2 from the event.
         EXPECT_EQ(Held(r, 31)->version, 2u);
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         EXPECT_EQ(r.batch.m_Orders[0].priceChange, 0);
         EXPECT_EQ(r.batch.m_Orders[0].balance, 0);  // -10 + 10
     }},
    {"ModifyOfEveryBit",
     Modify(32, 0xFFFFFFFF,
            J({{OS_DENIED}, P(6001),     P(2100), P(9500), P(33), P(8), Z("boss"), P(12), P(2200), P(90),  {7},
               P(71),       {COND_TIME}, P(3600), P(10),   P(20), {1},  P(5),      P(2),  P(100),  P(200), W(789)})),
     Holding(CachedOrder(32)),
     [](const EventRun& r) {
         // With all bits set the fields come in one fixed order: status, order number, time, price
         // and so on down to the withdraw milliseconds. The 7 and the 71 are the denial: its
         // resume code and the single figure of that code. They are read that way because the
         // status at the front is OS_DENIED.
         const auto o = Held(r, 32);
         ASSERT_TRUE(o);
         EXPECT_EQ(o->status, OS_DENIED);
         // A denied order is in state class 4, in place of the class 1 it was held with.
         EXPECT_EQ(o->stateFlags, 4);
         EXPECT_EQ(o->orderNo, 6001);
         EXPECT_EQ(o->time, 2100u);
         EXPECT_EQ(o->body.price, 9500);
         EXPECT_EQ(o->body.yield, 33);
         EXPECT_EQ(o->balance, 8);
         EXPECT_EQ(o->body.quantity, 12);
         EXPECT_EQ(o->withdrawTime, 2200u);
         EXPECT_EQ(o->maxCommission, 90);
         EXPECT_EQ(o->resultCode, 7);
         EXPECT_EQ(o->RSP2, 71);
         // Left without a text, the denial gets the one of its reason.
         EXPECT_EQ(o->result, RejectReasonText(7, nullptr));
         EXPECT_EQ(o->body.condition, COND_TIME);
         EXPECT_EQ(o->body.conditionValue, 3600);
         EXPECT_EQ(o->body.validAfter, 10);
         EXPECT_EQ(o->body.validBefore, 20);
         EXPECT_EQ(o->body.withinPos, 1);
         EXPECT_EQ(o->body.ocoId, 5u);
         EXPECT_EQ(o->body.hidden, 2);
         EXPECT_EQ(o->withdrawTimeMs, 789);
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         const COrderChange& c = r.batch.m_Orders[0];
         // Price changes are told whatever the new status is: 500 here, though the order is now
         // denied.
         EXPECT_EQ(c.priceChange, 9500 - 9000);
         // Active before under another number, not active now: nothing to take off.
         EXPECT_EQ(c.balance, 0);
         EXPECT_EQ(r.batch.m_ClientMarkets.at(kClient), 1u);
     }},
    {"ModifyToARejection", Modify(33, 1 | 1024, J({{OS_REJECTED}, Z("no money")})), Holding(CachedOrder(33)),
     [](const EventRun& r) {
         EXPECT_EQ(Held(r, 33)->result, "no money");
         // The order was active with 10 and is so no longer, so all 10 are taken off.
         EXPECT_EQ(r.batch.m_Orders[0].balance, -10);
     }},
    // An order the server leaves without a text gets the one of its state; a
    // pending one keeps none; a text the order has stays.
    {"ModifyToCancelledExplainsTheState", Modify(36, 1, {OS_CANCELLED}),
     [](CacheStores& s) {
         CTradeOrder o = CachedOrder(36);
         // The text has to be empty before the order is stored, because an existing one would
         // stay, as ModifyKeepsTheTextTheOrderHas shows.
         o.result.clear();
         SetOrder(s, o, nullptr, 0, nullptr, false);
     },
     [](const EventRun& r) { EXPECT_EQ(Held(r, 36)->result, ErrorCodeText(42)); }},
    {"ModifyOfAPendingOrderAddsNoText", Modify(37, 8, P(9100)),
     [](CacheStores& s) {
         CTradeOrder o = CachedOrder(37, OS_DISABLED);
         o.result.clear();
         // The pending mark keeps the text empty here; the event changes the price and leaves the
         // mark alone.
         o.stateFlags = kPendingTransaction;
         SetOrder(s, o, nullptr, 0, nullptr, false);
     },
     [](const EventRun& r) { EXPECT_EQ(Held(r, 37)->result, ""); }},
    {"ModifyKeepsTheTextTheOrderHas", Modify(38, 1, {OS_CANCELLED}),
     [](CacheStores& s) {
         CTradeOrder o = CachedOrder(38);
         o.result = "by the broker";
         SetOrder(s, o, nullptr, 0, nullptr, false);
     },
     [](const EventRun& r) { EXPECT_EQ(Held(r, 38)->result, "by the broker"); }},
    // Forwarding keeps the state class the order had, its pending mark among them.
    {"ModifyToForwardingKeepsTheFlags", Modify(34, 1, {OS_FORWARDING}),
     [](CacheStores& s) {
         CTradeOrder o = CachedOrder(34);
         // Two bits at once, the active class and the pending mark: both have to survive the
         // change to forwarding.
         o.stateFlags = 1 | kPendingTransaction;
         SetOrder(s, o, nullptr, 0, nullptr, false);
     },
     [](const EventRun& r) { EXPECT_EQ(Held(r, 34)->stateFlags, 1 | kPendingTransaction); }},
    // A balance of 0 stands for the whole order (quantity and hidden quantity).
    {"ModifyOfAnActiveOrderCountsAZeroBalanceWhole", Modify(35, 32, P(0)), Holding(CachedOrder(35, OS_ACTIVE, 4)),
     [](const EventRun& r) { EXPECT_EQ(r.batch.m_Orders[0].balance, -4 + 13); }},
    {"ResultOfANewOrder", Result(TRN_NEWORDER, TRR_SUCCESS, "", P(41)), Holding(CachedOrder(41, OS_FORWARDING)),
     [](const EventRun& r) {
         EXPECT_EQ(Held(r, 41)->status, OS_ACTIVE);
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         // The order becomes active, but this event tells of no balance, although the cached order
         // has 10.
         EXPECT_EQ(r.batch.m_Orders[0].balance, 0);
         EXPECT_EQ(r.batch.m_Orders[0].constant, 0);
         EXPECT_EQ(r.batch.m_Orders[0].status, OS_ACTIVE);
     }},
    {"RejectionOfANewOrder", Result(TRN_NEWORDER, TRR_REJECT, "X", P(42)), Holding(CachedOrder(42, OS_FORWARDING)),
     [](const EventRun& r) {
         const auto o = Held(r, 42);
         // A rejection ends the order as OS_REMOVED, while the expiry in the next row but one
         // result code makes it OS_FAILED.
         EXPECT_EQ(o->status, OS_REMOVED);
         EXPECT_EQ(o->result, "X");
         // Rejects are kept by order id and operation: 1 stands for a failed new order, 2 for a
         // failed cancellation, so one order can have both.
         const auto reject = r.host.cache.Read([](const CacheStores& s) { return s.orders.Rejects().at({42, 1}); });
         EXPECT_EQ(reject.message, "X");
         EXPECT_EQ(reject.rejected, 1);
         EXPECT_EQ(reject.buy, 1);
         // The whole order, 10 and 3 hidden.
         EXPECT_EQ(reject.quantity, 13u);
         // The order holds only the security's id; the name is looked up when the reject is
         // recorded.
         EXPECT_EQ(reject.securityName, "Sber");
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         const COrderChange& c = r.batch.m_Orders[0];
         EXPECT_EQ(c.changeKind, COrderChange::kRemoved);
         EXPECT_EQ(c.kind, kKindOrder);
         EXPECT_EQ(c.transactionId, 42);
         // The item carries only the kind and the id of the order. The board and the client hold
         // their values for none, so a receiver must find the order by its id.
         EXPECT_EQ(c.board, 65535);
         EXPECT_EQ(c.client, 0xFFFFFFFFu);
         EXPECT_EQ(c.balance, 0);
         EXPECT_EQ(c.secid, 0);
     }},
    {"ExpiryOfANewOrder", Result(TRN_NEWORDER, TRR_EXPIRY, "", P(43)), Holding(CachedOrder(43, OS_FORWARDING)),
     [](const EventRun& r) {
         EXPECT_EQ(Held(r, 43)->status, OS_FAILED);
         // The event's message was empty, so the order keeps its text. A message, as the "X" of
         // the rejection, replaces it.
         EXPECT_EQ(Held(r, 43)->result, "cached text");
         const auto reject = r.host.cache.Read([](const CacheStores& s) { return s.orders.Rejects().at({43, 1}); });
         // A reject is recorded for an expiry too, but not as a rejection.
         EXPECT_EQ(reject.rejected, 0);
     }},
    // The balance after a cross is read, and not applied.
    {"CrossOfANewOrder", Result(TRN_NEWORDER, TRR_CROSS, "", J({P(44), P(3)})), Holding(CachedOrder(44)),
     [](const EventRun& r) {
         EXPECT_EQ(Held(r, 44)->balance, 10);
         EXPECT_EQ(Held(r, 44)->status, OS_REMOVED);
     }},
    {"FailureOfAnOrderNotHeld",
     Result(TRN_NEWORDER, TRR_REJECT, "X", P(45)),
     {},
     [](const EventRun& r) {
         EXPECT_FALSE(Held(r, 45));
         EXPECT_TRUE(r.host.cache.Read([](const CacheStores& s) { return s.orders.Rejects().empty(); }));
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         // The kind is taken from the cached order, so without one it is 0. The item is still
         // sent, and its id is all that identifies the order.
         EXPECT_EQ(r.batch.m_Orders[0].kind, 0);
         EXPECT_EQ(r.batch.m_Orders[0].transactionId, 45);
     }},
    {"SuccessOfAnOrderNotHeld",
     Result(TRN_NEWORDER, TRR_SUCCESS, "", P(46)),
     {},
     [](const EventRun& r) {
         EXPECT_FALSE(Held(r, 46));
         EXPECT_TRUE(r.batch.m_Orders.empty());
     }},
    {"CancellationOfAnActiveOrder", Result(TRN_CANCELORDER, TRR_SUCCESS, "", P(51)),
     Holding(CachedOrder(51, OS_ACTIVE, 7)),
     [](const EventRun& r) {
         const auto o = Held(r, 51);
         EXPECT_EQ(o->status, OS_CANCELLED);
         EXPECT_EQ(o->stateFlags, 4);
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         // The order was active with 7 left, so its cancellation takes 7 off; a waiting order
         // gives 0 in the next case.
         EXPECT_EQ(r.batch.m_Orders[0].balance, -7);
         EXPECT_EQ(r.batch.m_Orders[0].constant, 0);
     }},
    {"CancellationOfAWaitingOrder", Result(TRN_CANCELORDER, TRR_SUCCESS, "", P(52)),
     Holding(CachedOrder(52, OS_WAIT, 7)), [](const EventRun& r) { EXPECT_EQ(r.batch.m_Orders[0].balance, 0); }},
    {"CancellationRefusedWithAText", Result(TRN_CANCELORDER, TRR_REJECT, "busy", P(53)),
     [](CacheStores& s) {
         SetOrder(s, CachedOrder(53), nullptr, 0, nullptr, false);
         // Sets the mark on an order already stored, as a sent cancellation would; the failure has
         // to clear it.
         MarkOrdersPending(s, {53}, 0);
     },
     [](const EventRun& r) {
         const auto o = Held(r, 53);
         EXPECT_EQ(o->result, "busy");
         EXPECT_EQ(o->stateFlags & kPendingTransaction, 0);
         EXPECT_EQ(o->status, OS_ACTIVE);
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         const COrderChange& c = r.batch.m_Orders[0];
         // A refused cancellation leaves the order alive, so the item says that the cancellation
         // failed and repeats the order's own status and state class.
         EXPECT_EQ(c.changeKind, COrderChange::kCancelFailed);
         EXPECT_EQ(c.status, OS_ACTIVE);
         EXPECT_EQ(c.stateClass, 1);
         EXPECT_EQ(r.host.cache.Read([](const CacheStores& s) {
             // Operation 2 in the key: the reject belongs to the cancellation and not to the
             // order's entry.
             return s.orders.Rejects().at({53, 2}).message;
         }),
                   "busy");
     }},
    // A move's failure carries no status in its item.
    {"MoveRefused", Result(TRN_MOVE_ORDER, TRR_WRONG, "", P(54)), Holding(CachedOrder(54)),
     [](const EventRun& r) {
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         EXPECT_EQ(r.batch.m_Orders[0].status, 0);
         EXPECT_EQ(r.batch.m_Orders[0].kind, kKindOrder);
     }},
    {"StopCancelled", Result(TRN_CANCELSTOP, TRR_SUCCESS, "", P(61)),
     [](CacheStores& s) { SetStopOrder(s, CachedStop(61), 0, nullptr); },
     [](const EventRun& r) {
         const auto stop = HeldStop(r, 61);
         EXPECT_EQ(stop->status, OS_CANCELLED);
         EXPECT_EQ(stop->stateFlags, 4);
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         const COrderChange& c = r.batch.m_Orders[0];
         EXPECT_EQ(c.kind, kKindStop);
         // Taken from the cached stop, as the result event carries nothing but the stop's id.
         EXPECT_EQ(c.side, 'S');
         EXPECT_EQ(c.status, OS_CANCELLED);
         EXPECT_EQ(c.constant, 0);
         EXPECT_EQ(c.balance, 0);
     }},
    {"StopCancellationRefused", Result(TRN_CANCELSTOP, TRR_EXPIRY, "", P(62)),
     [](CacheStores& s) { SetStopOrder(s, CachedStop(62), 0, nullptr); },
     [](const EventRun& r) {
         EXPECT_EQ(HeldStop(r, 62)->stateFlags, 0);  // the pending mark cleared
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         EXPECT_EQ(r.batch.m_Orders[0].changeKind, COrderChange::kCancelFailed);
         // The stop's own status, untouched by the refusal.
         EXPECT_EQ(r.batch.m_Orders[0].status, 1);
         EXPECT_EQ(r.batch.m_Orders[0].kind, kKindStop);
     }},
    {"ExpirationChangesNothing",
     Result(TRN_NEW_EXPIRATION, TRR_SUCCESS, "ok", J({P(71), W(3), P(4), P(5), P(6000000000)})),
     Holding(CachedOrder(71)),
     [](const EventRun& r) {
         // Still the version from the preparation: the event did not store the order again. Its
         // five fields were read to the end all the same, or the marker would not have been
         // reached.
         EXPECT_EQ(Held(r, 71)->version, 1u);
         EXPECT_TRUE(r.batch.m_Orders.empty());
     }},
    // The cache holds no multileg orders: their results are read and change nothing.
    {"MultilegResultChangesNothing",
     Result(TRN_MULTILEG, TRR_REJECT, "", P(81)),
     {},
     [](const EventRun& r) { EXPECT_TRUE(r.batch.m_Orders.empty()); }},
    {"MultilegCancellationChangesNothing",
     Result(TRN_CANCEL_MULTILEG, TRR_SUCCESS, "", P(82)),
     {},
     [](const EventRun& r) { EXPECT_TRUE(r.batch.m_Orders.empty()); }},
};

// The flag says whether the case's events are put in a wrapper first.
class OrderLayouts : public ::testing::TestWithParam<std::tuple<LayoutCase, bool>> {};

TEST_P(OrderLayouts, AreReadAndApplied) {
    const LayoutCase& c = std::get<0>(GetParam());
    const auto r = RunOrders(std::get<1>(GetParam()) ? Wrapped(c.events) : c.events, c.prepare);
    // An assertion and not an expectation, because the case's checks look into the batch and the
    // cache and mean nothing after a failed read.
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_TRUE(MarkerLast(*r)) << r->Log();
    c.check(*r);
}

INSTANTIATE_TEST_SUITE_P(OrderEvents, OrderLayouts,
                         ::testing::Combine(::testing::ValuesIn(kLayouts), ::testing::Bool()), [](const auto& row) {
                             // GoogleTest needs a distinct name for every instance, so the form is
                             // appended, as in "RepoTailInAWrapper".
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) ? "InAWrapper" : "Alone");
                         });

// The labels of an event cut after each of its bytes, in the order they come:
// each cut fails with the label of the group it falls in.
std::vector<std::string> CutLabels(const Bytes& event, size_t headerBytes, const Prepare& prepare = {}) {
    std::vector<std::string> labels;
    // n counts the bytes left after the header. The loop ends one short of the full event, so each
    // round has a cut that must fail.
    for (size_t n = 0; n < event.size() - headerBytes; ++n) {
        Bytes cut(event.begin() + static_cast<std::ptrdiff_t>(headerBytes),
                  event.begin() + static_cast<std::ptrdiff_t>(headerBytes + n));
        // A size-framed event gets the size of what is left of it.
        const Bytes framed = headerBytes == 3 ? Sized(event[0], cut) : J({{event[0]}, cut});
        // No marker is appended here, in contrast to RunOrders: for an event without a size the
        // reader would take the marker for the first byte cut off.
        const auto r = evtest::RunEvents(framed, [&](EventRun& run) {
            run.host.cache.Write([&](CacheStores& s) {
                FillMarket(s);
                Accounts(s);
                if (prepare) prepare(s);
            });
        });
        EXPECT_NE(r->thrown, "") << "cut after " << n << " bytes";
        // Only neighbours are merged, so the list keeps the order of the groups, and a label that
        // came back later would appear a second time.
        if (labels.empty() || labels.back() != r->thrown) labels.push_back(r->thrown);
    }
    // The counter-check: the uncut event must read without error over the same cache, which shows
    // that the failures came from the cuts.
    const auto whole = evtest::RunEvents(event, [&](EventRun& run) {
        run.host.cache.Write([&](CacheStores& s) {
            FillMarket(s);
            Accounts(s);
            if (prepare) prepare(s);
        });
    });
    EXPECT_EQ(whole->thrown, "");
    return labels;
}

TEST(OrderBody, ACutBodyFailsWithTheLabelOfItsGroup) {
    Body repo = WholeBody();
    // The repo figures need this type, and together with all nine presence bits they make the body
    // pass through every label listed below.
    repo.orderType = 'R';
    repo.repo = J({P(1), P(2), P(3), P(4), P(5), P(6)});
    const std::vector<std::string> labels{
        "ReadOneOrder: return incorrect buffer",
        "ReadOrderBody: incorrect buffer a",
        "ReadOrderBody: incorrect buffer b",
        "ReadOrderBody: incorrect buffer c",
        "ReadOrderBody: incorrect buffer d",
        "ReadOrderBody: incorrect buffer e",
        "ReadOrderBody: incorrect buffer 2",
        "ReadOrderBody: TestEvent (14-11-11)",
        "ReadOrderBody: incorrect buffer (14-11-11)",
        "ReadOrderBody: incorrect buffer (12-12-11)",
        "ReadOrderBody: incorrect buffer (27-05-13)",
        "ReadOrderBody: incorrect buffer 2 (27-05-13)",
        "ReadOrderBody: incorrect buffer 3 (06-06-13)",
        "ReadOrderBody: incorrect buffer 4 (14-04-14)",
    };
    // Comparing the full list also fixes the order of the groups and fails on an extra or a lost
    // label.
    EXPECT_EQ(CutLabels(NewOrder(11, repo), 3), labels);
    // The id alone, then the body without its security id.
    const std::vector<std::string> renew{"ReReadOneOrder: return incorrect buffer",
                                         "ReadOrderBody: incorrect buffer a"};
    const auto renewLabels = CutLabels(Renew(11, WholeBody()), 3);
    ASSERT_GE(renewLabels.size(), 2u);
    // Only the beginning differs from a new order, as both events share the body reader; the
    // remaining labels are covered above.
    EXPECT_EQ(std::vector<std::string>(renewLabels.begin(), renewLabels.begin() + 2), renew);
}

TEST(OrderBody, ACutDenialOrRejectionFailsWithItsLabel) {
    const std::vector<std::string> denied{
        "ReadOneOrder: return incorrect buffer",
        "ReadOrderBody: incorrect buffer a",
        "ReadOrderBody: incorrect buffer b",
        "ReadOrderBody: incorrect buffer e",
        "ReadOrderBody:OS_DENIED return incorrect buffer",
        "ReadOrderBody:OS_DENIED GetResume return incorrect buffer",
        "ReadOrderBody: TestEvent (14-11-11)",
        "ReadOrderBody: incorrect buffer (14-11-11)",
        "ReadOrderBody: incorrect buffer (12-12-11)",
        "ReadOrderBody: incorrect buffer (27-05-13)",
        "ReadOrderBody: incorrect buffer 3 (06-06-13)",
    };
    // Code 30 is the one with a text. The body has no condition and no presence bits, so the
    // labels of those groups do not occur in the list.
    EXPECT_EQ(CutLabels(NewOrder(11, Denied({30, 'w', 'h', 'y', 0})), 3), denied);
    const auto rejected = CutLabels(NewOrder(11, Rejected("no")), 3);
    // Only the label's presence is checked; the groups around it are covered by the lists above.
    EXPECT_NE(std::find(rejected.begin(), rejected.end(), "ReadOrderBody:OS_REJECTED return incorrect buffer"),
              rejected.end());
}

TEST(OrderBody, ABodyWithoutItsDatedGroupsIsCutShort) {
    Body b;
    b.tail = false;
    // The marker byte that RunOrders appends does not help the body out: the event's size ends the
    // read before it.
    EXPECT_EQ(RunOrders(NewOrder(11, b))->thrown, "ReadOrderBody: TestEvent (14-11-11)");
}

TEST(OrderBody, ARejectionTextHasAtMost512Characters) {
    // The limit is tested on both sides: 512 characters are stored in full, and one more fails the
    // read.
    const auto fits = RunOrders(NewOrder(11, Rejected(std::string(512, 'r'))));
    ASSERT_EQ(fits->thrown, "");
    EXPECT_EQ(Held(*fits, 11)->result, std::string(512, 'r'));
    EXPECT_EQ(RunOrders(NewOrder(11, Rejected(std::string(513, 'r'))))->thrown,
              "ReadOrderBody:OS_REJECTED return incorrect buffer");
}

TEST(OrderBody, KindFollowsTheBoardAndTheQuantity) {
    // Without quantity and without condition the kind is 10. A board that takes
    // central-counterparty repo orders gives 26 whatever the quantity. The board is looked up in
    // the held security, so board 3 counts as a repo board for kRepoSecurity, but not for a
    // security that lacks it or is unknown.
    const struct {
        const char* name;
        Body body;
        uint8_t kind;
    } cases[] = {
        {"an ordinary order", OnSecurity(kShare, 1, 10), kKindOrder},
        {"no quantity", OnSecurity(kShare, 1, 0), 10},
        {"no quantity with a condition", OnSecurity(kShare, 1, 0, COND_ASK), kKindOrder},
        {"a repo board", OnSecurity(kRepoSecurity, 3, 10), 26},
        {"a repo board without quantity", OnSecurity(kRepoSecurity, 3, 0), 26},
        {"a board the security lacks", OnSecurity(kShare, 3, 0), 10},
        {"a security not held", OnSecurity(kUnknown, 3, 10), kKindOrder},
    };
    for (const auto& c : cases) {
        const auto r = RunOrders(NewOrder(11, c.body));
        ASSERT_EQ(r->thrown, "") << c.name;
        EXPECT_EQ(Held(*r, 11)->kind, c.kind) << c.name;
        // The batch has to name the same kind as the cache.
        EXPECT_EQ(r->batch.m_Orders.at(0).kind, c.kind) << c.name;
    }
}

// Quantity 10 and hidden quantity 4: a 0 on the wire stands for the whole
// order while it is not yet active, and for nothing once it was.
TEST(OrderBody, BalanceAndStateClassFollowTheStatus) {
    // The columns are status, balance on the wire, balance stored and state class. OS_WATCHING
    // with 0 gives 10 + 4 = 14, but with 3 it gives 3, as only a 0 is replaced. OS_ACTIVE with 0
    // stays 0. A negative balance is stored as it came.
    const struct {
        uint8_t status;
        int32_t wire;
        int64_t balance;
        uint8_t stateClass;
    } cases[] = {
        {OS_WATCHING, 0, 14, 8}, {OS_WATCHING, 3, 3, 8},  {OS_FORWARDING, 0, 14, 4}, {OS_FAILED, 0, 14, 4},
        {OS_ACTIVE, 0, 0, 1},    {OS_ACTIVE, 6, 6, 1},    {OS_WAIT, 0, 14, 1},       {OS_MATCHED, 0, 0, 2},
        {OS_CANCELLED, 5, 5, 4}, {OS_REFUSED, -2, -2, 4}, {OS_INACTIVE, 0, 0, 4},
    };
    for (const auto& c : cases) {
        // Presence bit 64 sends the hidden quantity of 4; without it the whole order would be 10
        // and not 14.
        const auto r = RunOrders(NewOrder(11, WithStatus(c.status, c.wire, 64)));
        ASSERT_EQ(r->thrown, "") << unsigned{c.status};
        const auto o = Held(*r, 11);
        EXPECT_EQ(o->balance, c.balance) << unsigned{c.status} << "/" << c.wire;
        EXPECT_EQ(o->stateFlags, c.stateClass) << unsigned{c.status};
    }
}

// The figures of each denial reason: the first goes to RSP2, the second to
// RSP1; the order events never read the first of a securities shortfall.
TEST(OrderBody, EachDenialReasonReadsItsFigures) {
    // Reasons 9, 17, 21, 23 and 24 bring one figure that goes to RSP1, while reason 7 brings one
    // that goes to RSP2. Reasons 1, 6, 22 and 31 bring none, and both fields are then 0.
    const struct {
        uint8_t code;
        Bytes figures;
        int64_t rsp2;
        int64_t rsp1;
        const char* text;
    } cases[] = {
        {1, {}, 0, 0, ""},
        {6, {}, 0, 0, ""},
        {7, P(5), 5, 0, ""},
        {8, J({P(5), P(6)}), 5, 6, ""},
        {9, P(6), 0, 6, ""},
        {17, P(6), 0, 6, ""},
        {20, J({P(5), P(6)}), 5, 6, ""},
        {21, P(-6), 0, -6, ""},
        {22, {}, 0, 0, ""},
        {23, P(6), 0, 6, ""},
        {24, P(6), 0, 6, ""},
        {30, Z("why"), 0, 0, "why"},
        {31, {}, 0, 0, ""},
        {32, J({P(5), P(6)}), 5, 6, ""},
    };
    for (const auto& c : cases) {
        // The cache holds the order with a text beforehand, so an empty expected text shows that
        // the old one was cleared and not merely never set.
        const auto r = RunOrders(NewOrder(11, Denied(J({{c.code}, c.figures}))), Holding(CachedOrder(11)));
        ASSERT_EQ(r->thrown, "") << unsigned{c.code};
        const auto o = Held(*r, 11);
        EXPECT_EQ(o->resultCode, c.code);
        EXPECT_EQ(o->RSP2, c.rsp2) << unsigned{c.code};
        EXPECT_EQ(o->RSP1, c.rsp1) << unsigned{c.code};
        // The cached text gives way to the denial's own.
        EXPECT_EQ(o->result, c.text) << unsigned{c.code};
    }
    // The code decides how many bytes follow, so a code without a known layout must fail the read
    // instead of letting it run on out of step.
    for (const uint8_t code : {0, 33, 255}) {
        EXPECT_EQ(RunOrders(NewOrder(11, Denied({code})))->thrown,
                  "ReadOrderBody:OS_DENIED GetResume return incorrect buffer")
            << unsigned{code};
    }
}

TEST(OrderBody, ADenialCarriesTheSubbrokerByteWhenTheServerWorksWithThem) {
    // After code 7 comes the subbroker 9 and then 0x50, the packed form of 5. A reader that
    // ignored the session's setting would take the 9 for the figure.
    const auto with = RunOrders(NewOrder(11, Denied({7, 9, 0x50})), {}, true);
    ASSERT_EQ(with->thrown, "");
    EXPECT_EQ(Held(*with, 11)->RSP2, 5);
    // The same denial without the extra byte: here the 0x50 follows the code directly.
    const auto without = RunOrders(NewOrder(11, Denied({7, 0x50})), {}, false);
    ASSERT_EQ(without->thrown, "");
    EXPECT_EQ(Held(*without, 11)->RSP2, 5);
    // A change event's denial reads it the same way.
    const auto modified =
        RunOrders(Modify(12, 1 | 1024, {OS_DENIED, 8, 9, 0x50, 0x60}), Holding(CachedOrder(12)), true);
    ASSERT_EQ(modified->thrown, "") << modified->Log();
    EXPECT_EQ(Held(*modified, 12)->RSP2, 5);
    EXPECT_EQ(Held(*modified, 12)->RSP1, 6);
}

TEST(OrderEvents, ANewOrderWithoutASecurityFails) {
    // 65535 means removal only in a renew event; a new order event has nothing to remove and
    // fails.
    EXPECT_EQ(RunOrders(NewOrder(11, OnSecurity(65535, 0, 0)))->thrown, "ReadOneOrder: return incorrect buffer");
}

TEST(OrderEvents, AnIdBelowOneIsAWarningOnly) {
    // Order 5 is held so that the first change finds it and becomes the previous id that the
    // warning about the second one names.
    const auto r = RunOrders(J({NewOrder(0, Body{}), Modify(5, 0), Modify(0, 0)}), Holding(CachedOrder(5)));
    ASSERT_EQ(r->thrown, "");
    EXPECT_TRUE(r->Logged(" !!! ReadOneOrder ID = 0")) << r->Log();
    EXPECT_TRUE(r->Logged(" !!! UpdateOrder ID = 0, dwMask = 0, Prev Updated ID = 5")) << r->Log();
    // The order with id 0 is stored like any other, in spite of the warning.
    EXPECT_TRUE(Held(*r, 0));
}

// A change of an order the cache does not hold is read to its end and
// dropped: nothing would stand for the order but the changed fields.
TEST(OrderEvents, AChangeOfAnOrderNotHeldStoresNothing) {
    // The mask names status, price and balance, so there are fields to read past. The marker shows
    // that they were, although there was no order to put them in.
    const auto modified = RunOrders(Modify(99, 1 | 8 | 32, J({{OS_ACTIVE}, P(9100), P(4)})));
    ASSERT_EQ(modified->thrown, "");
    EXPECT_TRUE(MarkerLast(*modified));
    EXPECT_TRUE(modified->Logged("OM:99 !!!NOT FOUND!!!")) << modified->Log();
    EXPECT_FALSE(Held(*modified, 99));
    EXPECT_TRUE(modified->batch.m_Orders.empty());
    EXPECT_TRUE(modified->batch.m_ClientMarkets.empty());

    const auto removed = RunOrders(Renew(98, OnSecurity(65535, 0, 0)));
    ASSERT_EQ(removed->thrown, "");
    EXPECT_TRUE(MarkerLast(*removed));
    EXPECT_FALSE(Held(*removed, 98));
    EXPECT_TRUE(removed->batch.m_Orders.empty());
    // The one notice is the marker itself: nothing is told about the order that was not there.
    EXPECT_TRUE(removed->batch.m_Notices.size() == 1u);
    EXPECT_EQ(removed->host.cache.Read([](const CacheStores& s) { return s.orders.All().size(); }), 0u);
}

TEST(ResultEvent, ACutResultFailsWithTheLabelOfItsGroup) {
    const std::vector<std::string> cross{
        "ReadRejected TRN_ID: return incorrect buffer",
        "ReadRejectedNewOrder: return incorrect buffer",
        "ReadRejectedNewOrder: TRN_NEW... return incorrect buffer",
        "ReadRejected TRR_CROSS: return incorrect buffer",
    };
    // 1000 takes more than one byte when packed, so a cut also falls inside the id. The balance
    // exists only for TRR_CROSS and brings its own label.
    EXPECT_EQ(CutLabels(Result(TRN_NEWORDER, TRR_CROSS, "m", J({P(1000), P(5)})), 1), cross);
    const std::vector<std::string> cancel{
        "ReadRejected TRN_ID: return incorrect buffer",
        "ReadRejectedNewOrder: return incorrect buffer",
        "ReadRejectedCancelOrder: TRN_CANCEL... return incorrect buffer",
    };
    EXPECT_EQ(CutLabels(Result(TRN_CANCELSTOP, TRR_REJECT, "m", P(1000)), 1), cancel);
    // The last cut is the one inside the id, so the last label shows which reader took this kind.
    const auto multileg = CutLabels(Result(TRN_CANCEL_MULTILEG, TRR_REJECT, "", P(1000)), 1);
    EXPECT_EQ(multileg.back(), "ReadRejectedCancelOrder: TRN_CANCEL_MULTILEG return incorrect buffer");
    const auto expiration =
        CutLabels(Result(TRN_UPDATE_EXPIRATION, TRR_REJECT, "", J({P(1), W(2), P(3), P(4), P(5)})), 1);
    EXPECT_EQ(expiration.back(), "ReadRejectedExpiration return incorrect buffer");
}

TEST(ResultEvent, AKindWithoutAResultFailsTheRead) {
    // These kinds have no result layout. The reader cannot know what follows and gives up, with
    // the same label as for an absent kind byte, and the stream's trace goes to the log.
    for (const uint8_t kind : {uint8_t{TRN_ZAP}, uint8_t{TRN_STOP}, uint8_t{9}, uint8_t{99}}) {
        const auto r = RunOrders(Result(kind, TRR_SUCCESS, "", P(1)));
        EXPECT_EQ(r->thrown, "ReadRejected TRN_ID: return incorrect buffer") << unsigned{kind};
        EXPECT_TRUE(r->Logged("<trace>"));
    }
}

// A result that comes after the order ended (it was matched, cancelled,
// removed ...) leaves it as it ended: it never becomes active again.
TEST(ResultEvent, SuccessMakesActiveOnlyAnOrderThatHasNotEnded) {
    // A status of 0 and the waiting ones are promoted. An order that is already active counts as
    // promoted too: its status stays the same, but it is stored again and told of.
    const struct {
        uint8_t status;
        bool promoted;
    } cases[] = {
        {0, true},           {OS_WATCHING, true}, {OS_FORWARDING, true}, {OS_WAIT, true},
        {OS_ACTIVE, true},   {OS_MATCHED, false}, {OS_CANCELLED, false}, {OS_REMOVED, false},
        {OS_FAILED, false},  {OS_DENIED, false},  {OS_REJECTED, false},  {OS_EXPIRED, false},
        {OS_REFUSED, false},
    };
    for (const auto& c : cases) {
        const auto r = RunOrders(Result(TRN_NEWORDER, TRR_SUCCESS, "", P(41)), Holding(CachedOrder(41, c.status, 0)));
        ASSERT_EQ(r->thrown, "");
        EXPECT_EQ(Held(*r, 41)->status, c.promoted ? uint8_t{OS_ACTIVE} : c.status) << unsigned{c.status};
        // Version 1 shows that an ended order was not even stored again, beyond having kept its
        // status.
        EXPECT_EQ(Held(*r, 41)->version, c.promoted ? 2u : 1u) << unsigned{c.status};
        EXPECT_EQ(r->batch.m_Orders.size(), c.promoted ? 1u : 0u) << unsigned{c.status};
    }
}

// Without the server's text, a failed cancellation says why in the user's language.
TEST(ResultEvent, AFailedCancellationWithoutATextGetsOneByItsResult) {
    const uint32_t language = LanguageSwitch.load();
    // The expected texts are those of language 1, and the switch holds for the whole process.
    LanguageSwitch.store(1);
    const struct {
        uint8_t result;
        const char* text;
    } cases[] = {
        {TRR_WRONG, "{39} Order rejected by Broker."},
        {TRR_REJECT, "{40} Order rejected by Exchange."},
        {TRR_CROSS, "{40} Order rejected by Exchange."},
        {TRR_PENDING, "{40} Order rejected by Exchange."},
        {TRR_EXPIRY, "{55} Cancel order request failed (timed out in gateway)."},
        {9, ""},
    };
    for (const auto& c : cases) {
        // Each result gets a fresh run with the order marked pending, so that no text or mark is
        // carried over from the case before.
        const auto r = RunOrders(Result(TRN_CANCELORDER, c.result, "", P(53)), [](CacheStores& s) {
            SetOrder(s, CachedOrder(53), nullptr, 0, nullptr, false);
            MarkOrdersPending(s, {53}, 0);
        });
        ASSERT_EQ(r->thrown, "");
        EXPECT_TRUE(MarkerLast(*r));
        const auto o = Held(*r, 53);
        // The order had "cached text" before. Result 9, which has no text of its own, still
        // replaces it, with an empty one.
        EXPECT_EQ(o->result, c.text) << unsigned{c.result};
        EXPECT_EQ(o->stateFlags & kPendingTransaction, 0);
        EXPECT_EQ(r->host.cache.Read([](const CacheStores& s) {
            // Follows the result code and not the text: TRR_WRONG speaks of a rejection by the
            // broker, yet it is not recorded as one.
            return s.orders.Rejects().at({53, 2}).rejected;
        }),
                  c.result == TRR_REJECT || c.result == TRR_CROSS || c.result == TRR_PENDING ? 1 : 0);
    }
    LanguageSwitch.store(language);
}

// The poll removes the orders of the clients its reply withdrew, after the
// events, and tells of each in the batch it hands over.
struct BatchCopy final : IMainDataSink {
    std::vector<COrderChange> orders;
    // Each call replaces the copy, so a test sees the changes of the latest batch only. The final
    // check for an empty list depends on that.
    void OnCallbackAtom(CMainData& batch, bool) override { orders = batch.m_Orders; }
    void OnSnapshotDone() override {}
    void SendMarketOrderPermit(uint16_t, bool) override {}
};

TEST(OrderPoll, TheOrdersOfAWithdrawnClientGoAfterTheEvents) {
    tstest::Server server;
    tstest::Harness h;
    BatchCopy sink;
    h.client->SetMainDataSink(&sink);
    ASSERT_EQ(h.Login(server.Port()), 0);
    // The first request takes the snapshot; the queued reply is meant for the poll after it.
    ASSERT_GE(MainRequest(*h.client), 0);  // the snapshot
    Body other;
    other.client = kOtherClient;
    server.server.QueueMainReply(
        J({NewOrder(1, Body{}), NewOrder(2, WithStatus(OS_CANCELLED, 3)), NewOrder(3, other), {19}, P(kClient)}));
    ASSERT_GE(MainRequest(*h.client), 0);
    const auto ids = h.client->GetCache().Read([](const CacheStores& s) {
        std::vector<uint32_t> out;
        for (const auto& [id, order] : s.orders.All()) out.push_back(order.transactionId);
        return out;
    });
    EXPECT_EQ(ids, std::vector<uint32_t>{3});
    // Three items for the new orders and two for the removals, all in the batch of one poll.
    ASSERT_EQ(sink.orders.size(), 5u);
    // The three new orders, then the two removed ones: the active one takes its balance with it.
    EXPECT_EQ(sink.orders[3].changeKind, COrderChange::kRemoved);
    EXPECT_EQ(sink.orders[3].transactionId, 1);
    EXPECT_EQ(sink.orders[3].balance, -10);
    EXPECT_EQ(sink.orders[4].transactionId, 2);
    // Order 2 was cancelled, so it takes nothing off, although the cache held 3 as its balance.
    EXPECT_EQ(sink.orders[4].balance, 0);
    // A poll that withdraws nobody removes nothing.
    server.server.QueueMainReply({17});
    ASSERT_GE(MainRequest(*h.client), 0);
    EXPECT_TRUE(sink.orders.empty());
    EXPECT_EQ(h.client->GetCache().Read([](const CacheStores& s) { return s.orders.All().size(); }), 1u);
}
// With both trace bits set each order reader writes its dump under its label,
// with the canceller, the tail bytes and a denial's subbroker the record now
// keeps; with the word at 0 none writes any.
TEST(OrderDumps, EachReaderWritesItsDumpUnderItsLabel) {
    Body b;
    b.canceller = "boss";
    Body denied = Denied({7, 9, 0x50});
    // The order matters: the renew and the change need order 11 in the cache, and the change sets
    // the canceller whose old value the dump shows. The denial has the subbroker byte 9, so the
    // runs below switch subbrokers on.
    const Bytes events = J({NewOrder(11, b), Renew(11, b), Modify(11, 64, Z("chief")),
                            Result(TRN_NEWORDER, TRR_SUCCESS, "", P(11)), NewOrder(12, denied)});
    {
        TraceWord on(0x101);
        const auto r = RunOrders(events, {}, true);
        ASSERT_EQ(r->thrown, "") << r->Log();
        EXPECT_TRUE(r->Logged("Dump ReadOneOrder:")) << r->Log();
        // CondStop and Bypass are the filler bytes 2 and 3 that Encode puts into the tail.
        EXPECT_TRUE(r->Logged(" Author:trader Canceler:boss CondStop:2 Bypass:3 Resume:0")) << r->Log();
        EXPECT_TRUE(r->Logged("Dump ReReadOneOrder:")) << r->Log();
        EXPECT_TRUE(r->Logged("Dump UpdateOrder:R_ORD_MODIFY 11 Mask:0X40 Canceler:boss -> chief")) << r->Log();
        EXPECT_TRUE(r->Logged("Dump R_RES:")) << r->Log();
        // Reason 7 has one figure, so RSP1 is printed empty and RSP2 as 5.
        EXPECT_TRUE(r->Logged(" Resume:7 Subbroker:9 RSP1: RSP2:5")) << r->Log();
        // The result event after the change stores the order as active and must not disturb the
        // canceller.
        EXPECT_EQ(std::string(Held(*r, 11)->canceller.data()), "chief");
    }
    TraceWord off(0);
    // The same bytes once more, so that the absence of dumps comes from the trace word and not
    // from different events.
    const auto r = RunOrders(events, {}, true);
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_FALSE(r->Logged("Dump ")) << r->Log();
}
}  // namespace
