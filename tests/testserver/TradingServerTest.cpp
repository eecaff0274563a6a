// The test server's trading through a raw client: RQ_TRANSACT answered at
// once, the result and the order events in the trader's next polls, matching
// at the resting price in price-time priority, refusals by rule and by
// script, and a transaction whose reply is lost that runs once all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "model/RequestCodes.h"
#include "model/TradeCodes.h"
#include "testserver/EventWriting.h"
#include "testserver/MarketEvents.h"
#include "testserver/MarketFile.h"
#include "testserver/OrderEvents.h"
#include "testserver/RawClient.h"
#include "testserver/StopEvents.h"
#include "testserver/TestServer.h"
#include "testserver/TradeEvents.h"
#include "transport/SocketStream.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

using rawclient::Bytes;
using rawclient::Client;

// The server's clock is fixed at this value, so accept, trade and withdrawal times can be written
// into the expected bytes. Packed, 1000 is 0x3E8: the low four bits 8 and one further byte give
// 0x81, then 0x3E follows.
constexpr int32_t kNow = 1000;

// The tests count on these figures. Security 1 has the step 5, asks of 10 at 105 and 5 at 110, and
// a bid of 10 at 95; security 2 is on board 2 alone; client 2 has no trading flag. The three
// orders take the numbers 1 to 3, so another order here would shift each order number the tests
// expect. One test also inserts elements before the closing orders tag.
const char* const kMarket = R"(<test-market>
  <markets><market id="1" code="M"/></markets>
  <board-types><board-type id="1" code="T"/></board-types>
  <boards><board id="1" market="1" code="B1" type="1"/><board id="2" market="1" code="B2" type="1"/></boards>
  <security-types><security-type id="0" code="S"/></security-types>
  <securities>
    <security id="1" code="A" type="0" step="5" boards="1"/>
    <security id="2" code="B" type="0" boards="2"/>
  </securities>
  <clients>
    <client id="1" code="C1"/>
    <client id="2" code="C2" flags="0"/>
  </clients>
  <orders>
    <order security="1" board="1" side="S" price="105" quantity="10"/>
    <order security="1" board="1" side="S" price="110" quantity="5"/>
    <order security="1" board="1" side="B" price="95" quantity="10"/>
  </orders>
</test-market>)";

// Joins the expected events into one poll body. Comparing the joined bytes checks the sequence of
// the events too, and shows an event too many or too few.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The defaults make a valid order that rests: a buy of 3 at 90 is on the step of 5 and below the
// file's bid of 95, so it does not trade. Tests change just the fields they are about.
struct NewOrder {
    uint32_t packet = 16;
    uint16_t security = 1;
    uint16_t board = 1;
    uint32_t client = 1;
    char side = 'B';
    uint8_t flags = 0;
    int32_t price = 90;
    int32_t quantity = 3;
    uint8_t condition = 0;
    std::optional<int32_t> conditionValue;  // none: the price
    int32_t hidden = 0;
};

// Writes the request in the sequence the server reads it. The writes are chained with &&, so the
// first one that fails ends the chain and its result goes to Written.
Bytes NewOrderBody(const NewOrder& o) {
    return Written([&](CSocketStream& s) {
        bool ok = s.WriteByte(TRN_NEWORDER) && s.WritePacked32(static_cast<int32_t>(o.packet)) &&
                  s.WriteWord(o.security) && s.WriteWord(o.board) && s.WritePacked32(static_cast<int32_t>(o.client)) &&
                  s.WriteChar(o.side) && s.WriteByte(o.flags) && s.WritePacked32(o.price) &&
                  s.WritePacked32(o.quantity) && s.WriteString(21, "") && s.WriteByte(o.condition);
        // A condition: its value, valid after, valid before, within position, one-cancels-all.
        if (o.condition != 0)
            ok = ok && s.WritePacked32(o.conditionValue.value_or(o.price)) && s.WritePacked32(0) &&
                 s.WritePacked32(0) && s.WriteByte(0) && s.WritePacked32(0);
        // Of the closing fields just the hidden quantity can be set; the others go out as zero or
        // empty.
        return ok && s.WritePacked32(0) && s.WritePacked32(o.hidden) && s.WriteByte(0) && s.WriteChar(0) &&
               s.WritePacked32(0) && s.WritePacked64(0);
    });
}

// A stop order on security 1, board 1 for client 1; a part is sent when its quantity is set.
struct Stop {
    // Differs from the 16 of a new order, so an acceptance that echoes the wrong packet id is
    // noticed.
    uint32_t packet = 17;
    char side = 'S';
    uint16_t mask = 0;  // the part bits are added for the parts sent
    int32_t slActivation = 0;
    int32_t slPrice = 0;
    int32_t slQuantity = 0;
    int32_t tpActivation = 0;
    int32_t tpCorrection = 0;
    int32_t tpSpread = 0;
    int32_t tpQuantity = 0;
};

// A part counts as present when its quantity is not zero. StopBody and StopReport both take the
// mask from here, so the request and the expected report agree on the parts. With slQuantity 3 and
// tpQuantity 0 just the stop-loss bit is added to the mask.
uint16_t StopMaskOf(const Stop& o) {
    return static_cast<uint16_t>(o.mask | (o.slQuantity ? kStopLossPresent : 0) |
                                 (o.tpQuantity ? kTakeProfitPresent : 0));
}

Bytes StopBody(const Stop& o) {
    return Written([&](CSocketStream& s) {
        bool ok = s.WriteByte(TRN_STOP) && s.WritePacked32(static_cast<int32_t>(o.packet)) && s.WritePacked32(0) &&
                  s.WriteWord(1) && s.WriteWord(1) && s.WritePacked32(1) && s.WriteChar(o.side) &&
                  s.WriteWord(StopMaskOf(o)) && s.WritePacked32(0) && s.WritePacked64(0) && s.WritePacked32(0) &&
                  s.WriteByte(0);
        // The fields of a part are written under the same condition that sets its bit in the mask.
        // If the two differed, the server would read the body at the wrong place. The text "SL"
        // comes back as the broker reference of the order the stop places.
        if (o.slQuantity)
            ok = ok && s.WritePacked32(o.slActivation) && s.WritePacked32(o.slPrice) && s.WritePacked32(o.slQuantity) &&
                 s.WritePacked32(0) && s.WriteString(20, "SL");
        if (o.tpQuantity)
            ok = ok && s.WritePacked32(o.tpActivation) && s.WritePacked32(o.tpCorrection) &&
                 s.WritePacked32(o.tpSpread) && s.WritePacked32(o.tpQuantity) && s.WritePacked32(0) &&
                 s.WriteString(20, "TP");
        // With neither quantity set the body ends after its head, which is how the refusal test
        // sends a stop without parts.
        return ok;
    });
}

// The body is the kind and the id alone, unlike CancelBody, which has a zero byte on each side of
// the id. The cast keeps the bits of an id above the signed range.
Bytes CancelStopBody(uint32_t transactionId) {
    return Written([&](CSocketStream& s) {
        return s.WriteByte(TRN_CANCELSTOP) && s.WritePacked32(static_cast<int32_t>(transactionId));
    });
}

// The whole stop as its trader's sessions learn it.
EventBytes StopReport(uint32_t id, const Stop& o, uint8_t status = kStopWatching,
                      std::optional<int64_t> orderNo = std::nullopt) {
    // Fields that are zero are still assigned, because a report of the whole stop carries them,
    // while a field left unset is not sent. The fields of an absent part stay unset.
    StopChange c;
    c.transactionId = id;
    c.status = status;
    c.security = 1;
    c.board = 1;
    c.client = 1;
    c.side = o.side;
    c.options = StopMaskOf(o);
    c.validBefore = 0;
    c.author = "alice";
    c.acceptTime = kNow;
    c.linkedOrderNo = 0;
    if (o.slQuantity) {
        c.stopLossPrice = o.slPrice;
        c.stopLossActivation = o.slActivation;
        c.stopLossGuardTime = 0;
        c.stopLossQuantity = o.slQuantity;
        c.stopLossBrokerRef = "SL";
    }
    if (o.tpQuantity) {
        c.takeProfitCorrection = o.tpCorrection;
        c.takeProfitSpread = o.tpSpread;
        c.takeProfitActivation = o.tpActivation;
        c.takeProfitGuardTime = 0;
        c.takeProfitQuantity = o.tpQuantity;
        c.takeProfitBrokerRef = "TP";
    }
    c.expiry = 0;
    // Empty while the stop waits. A session that logs in after the stop has fired gets the number
    // of the order it placed.
    c.activeOrderNo = orderNo;
    return EncodeStop(c);
}

// The change that tells of a stop's execution.
EventBytes Executed(uint32_t id, uint8_t status, int64_t orderNo, std::optional<int64_t> tradeNo = std::nullopt) {
    // Carries the id, the status and the order's number. The trade number is set when a fill moved
    // the last price, and left out when the test set the price itself.
    StopChange c;
    c.transactionId = id;
    c.status = status;
    c.activeOrderNo = orderNo;
    c.allTradeNo = tradeNo;
    return EncodeStop(c);
}

// Names the order by its transaction id, whereas MoveBody names it by its order number.
Bytes CancelBody(uint32_t transactionId) {
    return Written([&](CSocketStream& s) {
        return s.WriteByte(TRN_CANCELORDER) && s.WriteByte(0) && s.WritePacked32(static_cast<int32_t>(transactionId)) &&
               s.WriteByte(0);
    });
}

// With flag 0 the order keeps its quantity and the body has no quantity field; with another flag
// the quantity follows the price. A quantity passed along with flag 0 is dropped here.
Bytes MoveBody(uint8_t flag, int64_t orderNo, int32_t price, int32_t quantity = 0) {
    return Written([&](CSocketStream& s) {
        return s.WriteByte(TRN_MOVE_ORDER) && s.WriteByte(flag) && s.WritePacked64(orderNo) && s.WritePacked32(price) &&
               (flag == 0 || s.WritePacked32(quantity));
    });
}

// The acceptance of a new order: id, accept time 1000, packet id 16.
Bytes Accepted(uint8_t id) { return {0x00, static_cast<uint8_t>(id << 4), 0x81, 0x3E, 0x01, 0x01}; }

// Builds the success result that comes before the events of a transaction in the poll. It leaves
// the balance at its default, since the kinds used here do not send one.
EventBytes Result(uint8_t kind, uint32_t id) {
    TransactionResultEvent r;
    r.kind = kind;
    r.result = TRR_SUCCESS;
    r.transactionId = id;
    return EncodeTransactionResult(r);
}

// The order as its trader should see it, on security 1 and board 1 for client 1. Accept time and
// last change are both the fixed clock, so a test that moves the clock has to build its own
// expectation.
OrderBodyEvent Body(const char* login, int64_t orderNo, char side, int32_t price, int32_t quantity, uint8_t status,
                    int32_t balance) {
    OrderBodyEvent b;
    b.security = 1;
    b.board = 1;
    b.client = 1;
    b.side = side;
    b.price = price;
    b.quantity = quantity;
    b.author = login;
    b.acceptTime = kNow;
    b.time = kNow;
    b.orderNo = orderNo;
    b.status = status;
    b.balance = balance;
    // The price is widened to 64 bits before the product is taken. The default order of 3 at 90
    // gives 90 * 3 * 100 = 27000.
    b.value = OrderBodyEvent::Value{int64_t{price} * quantity * 100, 0, {}};  // lot 1, no decimals
    return b;
}

// One side's own trade on security 1, board 1 for client 1 (lot 1, no decimals).
EventBytes Trade(int64_t tradeNo, int64_t orderNo, char side, int32_t price, int64_t quantity, const char* ref = "") {
    // Both sides of a fill share the trade number, while order number, side and reference are
    // those of the one side that is told.
    OwnTradeEvent t;
    t.security = 1;
    t.board = 1;
    t.client = 1;
    t.tradeNo = tradeNo;
    t.orderNo = orderNo;
    t.time = kNow;
    t.side = side;
    t.price = price;
    t.quantity = quantity;
    t.brokerRef = ref;
    // The quantity is 64 bits wide, so the whole product is as well: 2 at 105 gives 105 * 2 * 100
    // = 21000.
    t.value = price * quantity * 100;
    return EncodeOwnTrade(t);
}

// The change that follows a cancel, and also the one for the old order of a move. Its balance is
// left unset, so it is not sent.
EventBytes Withdrawn(uint32_t id, const char* login) {
    OrderChange c;
    c.transactionId = id;
    c.status = OS_CANCELLED;
    c.canceller = login;
    c.withdrawTime = kNow;
    return EncodeOrderModify(c);
}

// A logged-in raw client whose snapshot has been taken.
class Trader {
public:
    // Logs in and polls once, so the snapshot is out of the way and the next Poll returns trading
    // events alone. This makes three requests on the connection, login, password and poll, which
    // InterruptedTransaction counts on. A failed login is recorded but does not stop the
    // constructor.
    Trader(uint16_t port, const char* login) : m_client(port) {
        m_login = rawclient::LogIn(m_client, login, "secret");
        EXPECT_EQ(m_login.result, 0);
        Poll();
    }
    // Returns the events waiting for this session and uses them up: a second poll with nothing new
    // gives an empty body. Tests also call it just to drop events they do not check.
    Bytes Poll() {
        EXPECT_GE(m_client.Empty(RQ_MAIN), 0);
        EXPECT_EQ(m_client.Code(), RQ_MAIN);
        return m_client.Body();
    }
    // Returns the direct reply alone, which is the resume code and what follows it. The result and
    // the order events wait for the next Poll.
    Bytes Transact(const Bytes& body) {
        EXPECT_GE(m_client.Raw(RQ_TRANSACT, body), 0);
        EXPECT_EQ(m_client.Code(), RQ_TRANSACT);
        return m_client.Body();
    }
    // RQ_MAKE_COND_OWN for the id: the answer's text.
    std::string MakeOwn(uint32_t id) {
        const Bytes request = Written([&](CSocketStream& s) { return s.WritePacked32(static_cast<int32_t>(id)); });
        EXPECT_GE(m_client.Raw(RQ_MAKE_COND_OWN, request), 0);
        EXPECT_EQ(m_client.Code(), RQ_MAKE_COND_OWN);
        const Bytes body = m_client.Body();
        // Takes the text up to its zero byte, or the whole body if there is none.
        return std::string(body.begin(), std::find(body.begin(), body.end(), uint8_t{0}));
    }
    // Gives access to the connection itself, for requests that have no method here and for
    // exchanges that are meant to fail.
    Client& Raw() { return m_client; }
    const rawclient::Login& Keys() const { return m_login; }

private:
    Client m_client;
    rawclient::Login m_login;
};

// Starts a new server for each test, so transaction ids, order numbers and trade numbers begin at
// the same values each time. That is what allows the tests to write them as literals.
class TradingServer : public ::testing::Test {
protected:
    // Market and clock are set before the server starts, so no client sees it without them. A
    // failed ASSERT here keeps the test body from running.
    void SetUp() override {
        MarketModel model;
        std::string error;
        ASSERT_TRUE(ParseMarket(kMarket, model, error)) << error;
        m_server.SetMarket(model);
        ClockOptions clock;
        clock.fixedTime = kNow;
        m_server.SetClock(clock);
        ASSERT_TRUE(m_server.Start());
        ASSERT_TRUE(m_server.AddUser("alice", "secret"));
        ASSERT_TRUE(m_server.AddUser("bob", "secret"));
    }

    // The books' order numbers: the file's orders have 1 to 3, placed ones go on from 4.
    std::vector<std::pair<int64_t, int64_t>> Side(char side) {
        // Gives order number and balance in book sequence, best price first and the earlier order
        // first at one price. Comparing the list checks priority and remaining quantity together.
        std::vector<std::pair<int64_t, int64_t>> out;
        for (const BookEntry& e : m_server.Trading().Book(1, 1, side)) out.emplace_back(e.orderNo, e.balance);
        return out;
    }

    TestServer m_server;
};

using Entries = std::vector<std::pair<int64_t, int64_t>>;

// Follows one order through the four places where it shows: the direct reply, the book, the next
// poll and the server's record of transactions.
TEST_F(TradingServer, AnOrderRestsAndTheNextPollReportsIt) {
    Trader alice(m_server.Port(), "alice");
    EXPECT_EQ(alice.Transact(NewOrderBody({})), Accepted(1));
    EXPECT_EQ(Side('B'), (Entries{{3, 10}, {4, 3}}));  // behind the better bid of the file

    EXPECT_EQ(alice.Poll(), Cat({Result(TRN_NEWORDER, 1), EncodeOrderNew(1, Body("alice", 4, 'B', 90, 3, 8, 3))}));
    // The events were taken by the poll before, so they are not sent twice.
    EXPECT_EQ(alice.Poll(), Bytes{});

    const auto seen = m_server.Trading().Transactions();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].login, "alice");
    EXPECT_EQ(seen[0].resume, 0);
    EXPECT_EQ(seen[0].transactionId, 1u);
    EXPECT_EQ(seen[0].request.newOrder.price, 90);
    // The record keeps the request's bytes as sent, next to the fields read from them.
    EXPECT_EQ(seen[0].bytes, NewOrderBody({}));
}

// Only the trader's own conditional order can be made his.
TEST_F(TradingServer, MakeOwnAnswersForTheTradersConditionalOrders) {
    Trader alice(m_server.Port(), "alice");
    Trader bob(m_server.Port(), "bob");
    NewOrder conditional;
    // A kind other than 0 makes the order conditional. No value is given, so NewOrderBody sends
    // the price, 90.
    conditional.condition = 1;
    ASSERT_EQ(alice.Transact(NewOrderBody(conditional)), Accepted(1));
    ASSERT_EQ(alice.Transact(NewOrderBody({})), Accepted(2));
    EXPECT_EQ(alice.MakeOwn(1), "OK");
    // Order 2 exists and is alice's, but has no condition. The answer is the same as for an
    // unknown id and for another trader's order, so it does not tell which of them applied.
    EXPECT_EQ(alice.MakeOwn(2), "No such conditional order");
    EXPECT_EQ(alice.MakeOwn(77), "No such conditional order");
    EXPECT_EQ(bob.MakeOwn(1), "No such conditional order");
}

// The change sent when a held order meets its condition. It has status, time and balance but no
// order number, since the order was given its number when it was accepted.
EventBytes Activated(uint32_t id, uint8_t status, int32_t balance) {
    OrderChange c;
    c.transactionId = id;
    c.status = status;
    c.time = kNow;
    c.balance = balance;
    return EncodeOrderModify(c);
}

// Ids are unsigned 32-bit: the largest and then 0 go out as they are.
TEST_F(TradingServer, TransactionIdsCoverTheirWholeRange) {
    // Set before the first transaction, so that order takes the largest id and the next one wraps
    // to 0. Packed, the largest id needs four bytes after the first: the low four bits are in
    // 0xF4, and the other 28 follow as FF FF FF 0F.
    m_server.Trading().SetNextTransactionId(0xFFFFFFFFu);
    Trader alice(m_server.Port(), "alice");
    EXPECT_EQ(alice.Transact(NewOrderBody({})), (Bytes{0x00, 0xF4, 0xFF, 0xFF, 0xFF, 0x0F, 0x81, 0x3E, 0x01, 0x01}));
    // The first zero byte is the acceptance, the second is the id 0.
    EXPECT_EQ(alice.Transact(NewOrderBody({})), (Bytes{0x00, 0x00, 0x81, 0x3E, 0x01, 0x01}));
    EXPECT_EQ(alice.Poll(),
              Cat({Result(TRN_NEWORDER, 0xFFFFFFFFu), EncodeOrderNew(0xFFFFFFFFu, Body("alice", 4, 'B', 90, 3, 8, 3)),
                   Result(TRN_NEWORDER, 0), EncodeOrderNew(0, Body("alice", 5, 'B', 90, 3, 8, 3))}));
    // Id 0 names a real order here and must not be taken to mean that there is none.
    EXPECT_EQ(alice.Transact(CancelBody(0)), (Bytes{0x00}));
    EXPECT_TRUE(m_server.Trading().Order(0xFFFFFFFFu).has_value());
    EXPECT_EQ(m_server.Trading().Order(0)->body.status, OS_CANCELLED);
}

// Sets up a book with a better price and a tie: 2 at 100 from bob, then 10 from the file ahead of
// 4 from bob at 105, then 5 at 110. A buy of 15 at 110 has to take 2, 10 and 3 in that sequence.
TEST_F(TradingServer, ACrossingOrderTradesAtTheRestingPricesInPriceTimePriority) {
    Trader bob(m_server.Port(), "bob");
    NewOrder sell;
    sell.side = 'S';
    sell.price = 105;
    sell.quantity = 4;
    EXPECT_EQ(bob.Transact(NewOrderBody(sell)), Accepted(1));  // behind the file's order at 105
    sell.price = 100;
    sell.quantity = 2;
    EXPECT_EQ(bob.Transact(NewOrderBody(sell)), Accepted(2));  // later, but at a better price
    // Drops the events of bob's own placements, so his later poll holds just what alice's order
    // caused.
    bob.Poll();

    Trader alice(m_server.Port(), "alice");
    NewOrder buy;
    buy.price = 110;
    buy.quantity = 15;
    EXPECT_EQ(alice.Transact(NewOrderBody(buy)), Accepted(3));
    const auto fills = m_server.Trading().Fills();
    ASSERT_EQ(fills.size(), 3u);
    // Price, quantity and the resting order's transaction. The quantities add up to the 15 bought,
    // and 0 marks the file's order, which no transaction placed. The price is the resting one each
    // time, not the limit of 110.
    const std::tuple<int32_t, int64_t, uint32_t> expected[] = {{100, 2, 2}, {105, 10, 0}, {105, 3, 1}};
    for (size_t i = 0; i < fills.size(); ++i) {
        EXPECT_EQ(std::make_tuple(fills[i].price, fills[i].quantity, fills[i].restingTransaction), expected[i]) << i;
        EXPECT_EQ(fills[i].aggressorTransaction, 3u);
    }
    // Bob's order 4 keeps 1 of its 4, and the order at 110 is untouched because the buy was filled
    // before reaching it.
    EXPECT_EQ(Side('S'), (Entries{{4, 1}, {2, 5}}));

    // The new order's trader hears of it, then of its trades.
    EXPECT_EQ(alice.Poll(),
              Cat({Result(TRN_NEWORDER, 3), EncodeOrderNew(3, Body("alice", 6, 'B', 110, 15, OS_MATCHED, 0)),
                   Trade(1, 6, 'B', 100, 2), Trade(2, 6, 'B', 105, 10), Trade(3, 6, 'B', 105, 3)}));
    // The resting orders' trader hears of each, the filled one matched, and of its trade.
    OrderChange filled;
    filled.transactionId = 2;
    filled.status = OS_MATCHED;
    filled.balance = 0;
    OrderChange partly;
    // No status is set, because a partly filled order stays active and the change carries its new
    // balance alone.
    partly.transactionId = 1;
    partly.balance = 1;
    // The events follow the fills, each change directly before its trade. Trade 2 is absent: its
    // resting side was the file's order and not bob's.
    EXPECT_EQ(bob.Poll(), Cat({EncodeOrderModify(filled), Trade(1, 5, 'S', 100, 2), EncodeOrderModify(partly),
                               Trade(3, 4, 'S', 105, 3)}));

    // A market order takes what there is; its rest does not stay on the book.
    NewOrder market;
    market.flags = PROP_MARKET_PRICE;
    market.price = 0;
    market.quantity = 10;
    EXPECT_EQ(alice.Transact(NewOrderBody(market)), Accepted(4));
    EXPECT_EQ(Side('S'), Entries{});
    // The book held 1 at 105 and 5 at 110, so 6 of the 10 are filled and 4 are left. The order is
    // reported as cancelled with that balance, and its trades follow.
    OrderBodyEvent rest = Body("alice", 7, 'B', 0, 10, OS_CANCELLED, 4);
    rest.flags = PROP_MARKET_PRICE;
    rest.withdrawTime = kNow;
    EXPECT_EQ(alice.Poll(), Cat({Result(TRN_NEWORDER, 4), EncodeOrderNew(4, rest), Trade(4, 7, 'B', 105, 1),
                                 Trade(5, 7, 'B', 110, 5)}));
    EXPECT_EQ(m_server.Trading().Fills().back().price, 110);
}

// Takes one order through cancel and move, and tries each again when the order has stopped
// working. The refusal is 0x05 alike for another trader's order, a cancelled one and a matched
// one.
TEST_F(TradingServer, CancelAndMoveOnlyTheTradersWorkingOrders) {
    Trader alice(m_server.Port(), "alice");
    Trader bob(m_server.Port(), "bob");
    EXPECT_EQ(alice.Transact(NewOrderBody({})), Accepted(1));
    alice.Poll();
    EXPECT_EQ(bob.Transact(CancelBody(1)), (Bytes{0x05}));  // not his
    EXPECT_EQ(alice.Transact(CancelBody(1)), (Bytes{0x00}));
    // The result comes first and the order's change second, as for a new order.
    EXPECT_EQ(alice.Poll(), Cat({Result(TRN_CANCELORDER, 1), Withdrawn(1, "alice")}));
    EXPECT_EQ(Side('B'), (Entries{{3, 10}}));
    EXPECT_EQ(alice.Transact(CancelBody(1)), (Bytes{0x05}));  // no longer working

    EXPECT_EQ(alice.Transact(NewOrderBody({})), Accepted(2));
    alice.Poll();
    // A new quantity at a new price: a new order under a new id, the old one withdrawn.
    EXPECT_EQ(alice.Transact(MoveBody(1, 5, 100, 4)), (Bytes{0x00, 0x30, 0x81, 0x3E}));
    // The result and the withdrawal name the old transaction, 2, while the new order has id 3 and
    // number 6. The request named the order by its number, 5.
    EXPECT_EQ(alice.Poll(), Cat({Result(TRN_MOVE_ORDER, 2), Withdrawn(2, "alice"),
                                 EncodeOrderNew(3, Body("alice", 6, 'B', 100, 4, OS_ACTIVE, 4))}));
    // At 100 the moved order is ahead of the file's bid at 95.
    EXPECT_EQ(Side('B'), (Entries{{6, 4}, {3, 10}}));
    EXPECT_EQ(alice.Transact(MoveBody(4, 6, 100, 1)), (Bytes{0x0C}));  // no such move flag
    // The old quantity to a crossing price: it trades at once.
    EXPECT_EQ(alice.Transact(MoveBody(0, 6, 105)), (Bytes{0x00, 0x40, 0x81, 0x3E}));
    EXPECT_EQ(alice.Poll(),
              Cat({Result(TRN_MOVE_ORDER, 3), Withdrawn(3, "alice"),
                   EncodeOrderNew(4, Body("alice", 7, 'B', 105, 4, OS_MATCHED, 0)), Trade(1, 7, 'B', 105, 4)}));
    // The 4 bought at 105 came from the file's first sell, which goes from 10 to 6.
    EXPECT_EQ(Side('S'), (Entries{{1, 6}, {2, 5}}));
    EXPECT_EQ(alice.Transact(MoveBody(0, 7, 100)), (Bytes{0x05}));  // matched
    EXPECT_EQ(bob.Poll(), Bytes{});                                 // nothing of alice's

    const auto seen = m_server.Trading().Transactions();
    // Refused requests are recorded too: two orders, three cancels and four moves make nine.
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen[5].request.move.quantity, 4);
    // The id recorded for a move is that of the order it created, not of the one it withdrew.
    EXPECT_EQ(seen[5].transactionId, 3u);
}

TEST_F(TradingServer, RefusalsByRule) {
    // Builds the body of the default order with one change, so each case differs from a valid
    // order in what its name says.
    auto order = [](void (*change)(NewOrder&)) {
        NewOrder o;
        change(o);
        return NewOrderBody(o);
    };
    const std::string offStep = "The price is not a multiple of the price step.";
    // Resume code 30 is followed by a text and its zero byte. The other refusals in the table are
    // the code alone.
    Bytes offStepReply{0x1E};
    offStepReply.insert(offStepReply.end(), offStep.begin(), offStep.end());
    offStepReply.push_back(0);
    struct Case {
        const char* what;
        Bytes body;
        Bytes reply;
    };
    // The code depends on the kind of fault: a body that is cut, too long or holds an impossible
    // value gives 0x0C, an order that cannot be found 0x05, an unknown security or board 0x0D, and
    // a transaction kind the server does not serve 0x06.
    const Case cases[] = {
        {"unknown client", order([](NewOrder& o) { o.client = 99; }), {0x03}},
        {"client without the trading flag", order([](NewOrder& o) { o.client = 2; }), {0x01}},
        {"unknown security", order([](NewOrder& o) { o.security = 9; }), {0x0D}},
        {"board the security is not on", order([](NewOrder& o) { o.board = 2; }), {0x0D}},
        {"quantity 0", order([](NewOrder& o) { o.quantity = 0; }), {0x0C}},
        {"negative hidden quantity", order([](NewOrder& o) { o.hidden = -1; }), {0x0C}},
        {"side neither B nor S", order([](NewOrder& o) { o.side = 'X'; }), {0x0C}},
        {"price off the step", order([](NewOrder& o) { o.price = 103; }), offStepReply},
        {"conditional price off the step", order([](NewOrder& o) { o.price = 91, o.condition = 1; }), offStepReply},
        {"cut body", {TRN_NEWORDER, 0x10, 0x00}, {0x0C}},
        {"bytes after a cancel", Cat({CancelBody(1), {0x00}}), {0x0C}},
        {"cancel of an unknown id", CancelBody(77), {0x05}},
        {"move of an unknown order", MoveBody(0, 77, 100), {0x05}},
        {"kind not served", {TRN_AUCTION_MKT_ORDER, 0x00}, {0x06}},
    };
    Trader alice(m_server.Port(), "alice");
    // One session sends them all, so a refusal must leave the connection usable. Refusals take no
    // transaction id either: the market order after the loop is accepted with id 1.
    for (const Case& c : cases) EXPECT_EQ(alice.Transact(c.body), c.reply) << c.what;
    // A market order has no price to be off the step.
    EXPECT_EQ(alice.Transact(order([](NewOrder& o) { o.flags = PROP_MARKET_PRICE, o.price = 1; })), Accepted(1));

    const auto seen = m_server.Trading().Transactions();
    ASSERT_EQ(seen.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(seen[i].resume, cases[i].reply[0]) << cases[i].what;
    // The accepted market order is the one order there is; no refused request left anything
    // behind.
    EXPECT_EQ(m_server.Trading().Orders().size(), 1u);
    EXPECT_EQ(Side('B'), (Entries{{3, 10}}));

    // Without a session nobody may trade.
    Client anonymous(m_server.Port());
    // This client has not logged in. The reply is the single byte 2, and the order is not run.
    ASSERT_GE(anonymous.Raw(RQ_TRANSACT, NewOrderBody({})), 0);
    EXPECT_EQ(anonymous.Body(), (Bytes{0x02}));
}

TEST_F(TradingServer, ScriptedRefusalsComeFirstOneTransactionEach) {
    // The current options are read, changed and set again, so the other options keep their values.
    // This is done before the login, so that alice's session starts with the sub-broker on.
    SessionOptions options = m_server.GetSessionOptions();
    options.subBroker = 1;  // the refusals of order kinds carry the sub-broker byte
    m_server.SetSessionOptions(options);
    Trader alice(m_server.Port(), "alice");
    // Refusals are queued and used in sequence, one for each transaction. The first goes to an
    // order, where the byte 1 stands between the code and its two figures.
    m_server.Trading().RefuseNext({8, 150000, 3, "", uint8_t{1}});
    m_server.Trading().RefuseNext({30, 0, 0, "Closed", std::nullopt});
    EXPECT_EQ(alice.Transact(NewOrderBody({})), (Bytes{0x08, 0x01, 0x02, 0x9F, 0x24, 0x30}));
    // No order 1 exists yet, so by rule this cancel would get 0x05. The scripted 30 is sent
    // instead, which shows that the script is asked first. A cancel has no sub-broker byte.
    EXPECT_EQ(alice.Transact(CancelBody(1)), (Bytes{0x1E, 0x43, 0x6C, 0x6F, 0x73, 0x65, 0x64, 0x00}));
    EXPECT_EQ(alice.Transact(NewOrderBody({})), Accepted(1));
    NewOrder barred;
    barred.client = 2;
    // The queue is empty again, so the rule answers: code 1 for client 2, with a sub-broker byte
    // of 0 because the refusal names none.
    EXPECT_EQ(alice.Transact(NewOrderBody(barred)), (Bytes{0x01, 0x00}));

    const auto seen = m_server.Trading().Transactions();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].resume, 8);
    EXPECT_EQ(seen[1].resume, 30);
    EXPECT_EQ(seen[2].resume, 0);
    EXPECT_EQ(m_server.Trading().Orders().size(), 1u);
    // A refusal leaves nothing for the polls.
    EXPECT_EQ(alice.Poll(), Cat({Result(TRN_NEWORDER, 1), EncodeOrderNew(1, Body("alice", 4, 'B', 90, 3, 8, 3))}));
}

// Polls two sessions of one trader and one of another, to show that events go by login and not by
// connection.
TEST_F(TradingServer, EverySessionOfTheTraderFollowsHisOrders) {
    Trader first(m_server.Port(), "alice");
    Trader bob(m_server.Port(), "bob");
    EXPECT_EQ(first.Transact(NewOrderBody({})), Accepted(1));
    const EventBytes placed = EncodeOrderNew(1, Body("alice", 4, 'B', 90, 3, 8, 3));
    EXPECT_EQ(first.Poll(), Cat({Result(TRN_NEWORDER, 1), placed}));

    // A later session learns the order as it is, then what happens to it.
    Trader second(m_server.Port(), "alice");
    // The order arrives without a transaction result, because it was placed before this session
    // existed.
    EXPECT_EQ(second.Poll(), placed);
    // The order came from the first session: owning it depends on the login, so the second one may
    // cancel it.
    EXPECT_EQ(second.Transact(CancelBody(1)), (Bytes{0x00}));
    const Bytes cancelled = Cat({Result(TRN_CANCELORDER, 1), Withdrawn(1, "alice")});
    EXPECT_EQ(first.Poll(), cancelled);
    EXPECT_EQ(second.Poll(), cancelled);
    EXPECT_EQ(bob.Poll(), Bytes{});
}

TEST_F(TradingServer, TheSignedTrailerIsReadPast) {
    Trader alice(m_server.Port(), "alice");
    // The seconds of the day, the text's counter and signature, then two more texts.
    const Bytes trailer = Written([](CSocketStream& s) {
        const uint8_t signature[3] = {1, 2, 3};
        // Each text is a counter, a length word and that many bytes. The first has counter 42 and
        // 3 bytes, the next two have 2 bytes and none, so an empty text is covered as well.
        return s.WritePacked32(36000) && s.WritePacked32(42) && s.WriteWord(3) && s.WriteBytes(3, signature, false) &&
               s.WritePacked32(43) && s.WriteWord(2) && s.WriteBytes(2, signature, false) && s.WritePacked32(44) &&
               s.WriteWord(0);
    });
    EXPECT_EQ(alice.Transact(Cat({NewOrderBody({}), trailer})), Accepted(1));
    EXPECT_EQ(alice.Transact(Cat({CancelBody(1), trailer})), (Bytes{0x00}));
    // 36000 packs into three bytes and 42 into two, so five bytes end exactly before the length
    // word. The server must refuse such a body rather than take it for an unsigned one.
    const Bytes cut(trailer.begin(), trailer.begin() + 5);  // the seconds and the counter, no signature
    EXPECT_EQ(alice.Transact(Cat({NewOrderBody({}), cut})), (Bytes{0x0C}));

    const auto seen = m_server.Trading().Transactions();
    // The cut request is in the record as well, as the third.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].request.signedTrailer);
    EXPECT_EQ(seen[0].request.textCounter, 42u);
    // Counts the two texts after the first; the empty one is included.
    EXPECT_EQ(seen[0].request.coverTexts, 2u);
    EXPECT_TRUE(seen[1].request.signedTrailer);
}

// A stop order's acceptance: its id, accept time 1000 and its packet id 17.
Bytes StopAccepted(uint8_t id) { return {0x00, static_cast<uint8_t>(id << 4), 0x81, 0x3E, 0x11, 0x01}; }

// Holds a sell stop-loss that acts at 100 or below. It is cancelled first, and then the price is
// moved past its activation to show that it stays cancelled.
TEST_F(TradingServer, AStopIsHeldReportedAndCancelledOnlyWhileItWaits) {
    Trader alice(m_server.Port(), "alice");
    Trader bob(m_server.Port(), "bob");
    Stop stop;
    stop.slActivation = 100;
    stop.slPrice = 95;
    stop.slQuantity = 3;
    EXPECT_EQ(alice.Transact(StopBody(stop)), StopAccepted(1));
    // A stop brings its report and no transaction result, unlike a new order.
    EXPECT_EQ(alice.Poll(), StopReport(1, stop));
    EXPECT_EQ(bob.Poll(), Bytes{});
    ASSERT_EQ(m_server.Trading().Stops().size(), 1u);
    EXPECT_EQ(m_server.Trading().Stops()[0].status, kStopWatching);

    EXPECT_EQ(bob.Transact(CancelStopBody(1)), (Bytes{0x05}));  // not his
    EXPECT_EQ(alice.Transact(CancelStopBody(1)), (Bytes{0x00}));
    // A cancelled stop is told as a change with status, time and canceller, not as the whole stop
    // again.
    StopChange cancelled;
    cancelled.transactionId = 1;
    cancelled.status = kStopCancelled;
    cancelled.withdrawTime = kNow;
    cancelled.canceller = "alice";
    EXPECT_EQ(alice.Poll(), Cat({Result(TRN_CANCELSTOP, 1), EncodeStop(cancelled)}));
    EXPECT_EQ(alice.Transact(CancelStopBody(1)), (Bytes{0x05}));  // no longer waiting
    EXPECT_EQ(alice.Transact(CancelStopBody(77)), (Bytes{0x05}));

    // A cancelled stop does not fire.
    m_server.Trading().SetLastPrice(1, 1, 90);
    EXPECT_EQ(alice.Poll(), Bytes{});
    EXPECT_EQ(m_server.Trading().Orders().size(), 0u);
    EXPECT_EQ(m_server.Trading().Stops()[0].status, kStopCancelled);
    // Index 2 is alice's cancel, after her stop and bob's refused attempt.
    EXPECT_EQ(m_server.Trading().Transactions()[2].request.cancelStop, 1u);
}

// Moves the price down to the activation and checks what follows: the order with its trade, the
// new last price, and a stop that is used up.
TEST_F(TradingServer, AStopLossFiresOnceWhenTheLastPriceReachesIt) {
    Trader alice(m_server.Port(), "alice");
    Stop stop;
    stop.slActivation = 100;
    stop.slPrice = 95;
    stop.slQuantity = 3;
    ASSERT_EQ(alice.Transact(StopBody(stop)), StopAccepted(1));
    alice.Poll();
    m_server.Trading().SetLastPrice(1, 1, 105);
    // 105 is above the activation of 100, so a sell stop-loss keeps waiting.
    EXPECT_EQ(alice.Poll(), Bytes{});

    // The sell stop-loss fires at or below its activation: its order sells to the file's bid at 95.
    m_server.Trading().SetLastPrice(1, 1, 100);
    OrderBodyEvent order = Body("alice", 4, 'S', 95, 3, OS_MATCHED, 0);
    // The order takes the reference of the part that fired, which StopBody sent as "SL".
    order.brokerRef = "SL";
    EXPECT_EQ(alice.Poll(),
              Cat({EncodeOrderNew(2, order), Trade(1, 4, 'S', 95, 3, "SL"), Executed(1, kStopLossExecuted, 4)}));
    // The stop's order sold 3 to the bid of 10.
    EXPECT_EQ(Side('B'), (Entries{{3, 7}}));
    // The fill at 95 replaces the 100 set by the test, so an order placed by a stop moves the last
    // price in its turn.
    EXPECT_EQ(m_server.Trading().LastPrice(1, 1), 95);

    // Never again, however far the price goes.
    m_server.Trading().SetLastPrice(1, 1, 100);
    m_server.Trading().SetLastPrice(1, 1, 80);
    EXPECT_EQ(alice.Poll(), Bytes{});
    EXPECT_EQ(m_server.Trading().Orders().size(), 1u);
    const auto stops = m_server.Trading().Stops();
    EXPECT_EQ(stops[0].status, kStopLossExecuted);
    // The stop remembers the transaction of its order: the stop itself was 1, the order took 2.
    EXPECT_EQ(stops[0].orderTransaction, 2u);
    EXPECT_EQ(alice.Transact(CancelStopBody(1)), (Bytes{0x05}));
    // A later session learns the stop as it is: executed, with its order's number.
    Trader later(m_server.Port(), "alice");
    EXPECT_EQ(later.Poll(), Cat({EncodeOrderNew(2, order), Trade(1, 4, 'S', 95, 3, "SL"),
                                 StopReport(1, stop, kStopLossExecuted, 4)}));
}

// Another trader's fill moves the last price: the take-profit fires with the
// number of that trade and places its order the guard spread below the price.
TEST_F(TradingServer, ATakeProfitFiresOnAFillOfAnotherTrader) {
    Trader alice(m_server.Port(), "alice");
    Trader bob(m_server.Port(), "bob");
    Stop stop;
    stop.tpActivation = 105;
    stop.tpSpread = 5;
    stop.tpQuantity = 2;
    ASSERT_EQ(alice.Transact(StopBody(stop)), StopAccepted(1));
    alice.Poll();
    // Bob's buy trades with the file's sell at 105, so the last price reaches the activation
    // through a fill and not through SetLastPrice.
    NewOrder buy;
    buy.price = 105;
    buy.quantity = 1;
    ASSERT_EQ(bob.Transact(NewOrderBody(buy)), Accepted(2));
    // 105 less the spread of 5 is 100. That is above the bid of 95, so the order rests. Bob's
    // order took number 4 and transaction 2, which leaves 5 and 3 for this one.
    OrderBodyEvent order = Body("alice", 5, 'S', 100, 2, OS_ACTIVE, 2);
    order.brokerRef = "TP";
    EXPECT_EQ(alice.Poll(), Cat({EncodeOrderNew(3, order), Executed(1, kTakeProfitExecuted, 5, 1)}));
    EXPECT_EQ(Side('S'), (Entries{{5, 2}, {1, 9}, {2, 5}}));
}

// A take-profit's order price off the step is brought onto it towards the last
// price: it never gives away more than the guard spread.
TEST_F(TradingServer, ATakeProfitsPriceStaysWithinItsGuardSpread) {
    struct Case {
        char side;
        int32_t activation;
        int32_t last;
        int32_t price;  // the last less the spread of 3 for a sell, plus it for a buy, on the step of 5
    };
    // The sell gives 110 - 3 = 107 and moves up to 110; the buy gives 95 + 3 = 98 and moves down
    // to 95. Rounding to the other side would give 105 and 100, both 5 away from the last price
    // and so beyond the spread of 3.
    const Case cases[] = {{'S', 105, 110, 110}, {'B', 95, 95, 95}};
    Trader alice(m_server.Port(), "alice");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        // Back to a price at which neither stop is reached, so the stop fires on the later change
        // and not on one left from the case before.
        m_server.Trading().SetLastPrice(1, 1, 100);
        Stop stop;
        stop.side = c.side;
        stop.tpActivation = c.activation;
        stop.tpSpread = 3;
        stop.tpQuantity = 1;
        // Orders of the earlier case stay in the list, so the check is for exactly one more.
        const size_t placed = m_server.Trading().Orders().size();
        alice.Transact(StopBody(stop));
        m_server.Trading().SetLastPrice(1, 1, c.last);
        const std::vector<PlacedOrder> orders = m_server.Trading().Orders();
        ASSERT_EQ(orders.size(), placed + 1);
        EXPECT_EQ(orders.back().body.price, c.price);
        EXPECT_EQ(orders.back().body.side, c.side);
    }
}

// With a correction the take-profit waits, once reached, for the price to
// turn back by the correction from its best since.
TEST_F(TradingServer, ATakeProfitWithACorrectionWaitsForTheTurn) {
    Trader alice(m_server.Port(), "alice");
    Stop stop;
    stop.mask = kTakeProfitByMarket;
    stop.tpActivation = 105;
    stop.tpCorrection = 10;
    stop.tpQuantity = 2;
    ASSERT_EQ(alice.Transact(StopBody(stop)), StopAccepted(1));
    alice.Poll();
    m_server.Trading().SetLastPrice(1, 1, 105);
    // Reaching the activation places no order yet. It changes the status and reports the best
    // price so far, here 105 itself.
    StopChange correcting;
    correcting.transactionId = 1;
    correcting.status = kTakeProfitCorrection;
    correcting.takeProfitExtremum = 105;
    EXPECT_EQ(alice.Poll(), EncodeStop(correcting));
    // 115 becomes the new best. The falls to 110 and 106 are 5 and 9, both less than the
    // correction of 10, so nothing is sent, not even for the new best.
    for (int32_t price : {115, 110, 106}) m_server.Trading().SetLastPrice(1, 1, price);
    EXPECT_EQ(alice.Poll(), Bytes{});
    // 10 below the best of 115: a market order sells to the file's bid.
    m_server.Trading().SetLastPrice(1, 1, 105);
    // Sold by market, so the order's price is 0 while its trade has the bid's price of 95.
    OrderBodyEvent order = Body("alice", 4, 'S', 0, 2, OS_MATCHED, 0);
    order.flags = PROP_MARKET_PRICE;
    order.brokerRef = "TP";
    EXPECT_EQ(alice.Poll(),
              Cat({EncodeOrderNew(2, order), Trade(1, 4, 'S', 95, 2, "TP"), Executed(1, kTakeProfitExecuted, 4)}));
}

TEST_F(TradingServer, StopRefusalsByRule) {
    struct Case {
        const char* what;
        Stop stop;
        Bytes reply;
    };
    Stop plain;
    plain.slActivation = 100;
    plain.slPrice = 95;
    plain.slQuantity = 3;
    // Copies the valid stop and changes one thing, so a refusal can be put down to that change.
    auto with = [&](void (*change)(Stop&)) {
        Stop s = plain;
        change(s);
        return s;
    };
    const std::string offStep = "The price is not a multiple of the price step.";
    Bytes offStepReply{0x1E};
    offStepReply.insert(offStepReply.end(), offStep.begin(), offStep.end());
    offStepReply.push_back(0);
    // A quantity in percent is well formed but not served, hence 0x06; a stop with no part or a
    // wrong side is malformed, hence 0x0C.
    const Case cases[] = {
        {"no part", with([](Stop& s) { s.slQuantity = 0; }), {0x0C}},
        {"side neither B nor S", with([](Stop& s) { s.side = 'X'; }), {0x0C}},
        {"a quantity in percent", with([](Stop& s) { s.mask = kStopLossPercent; }), {0x06}},
        {"activation off the step", with([](Stop& s) { s.slActivation = 101; }), offStepReply},
        {"order price off the step", with([](Stop& s) { s.slPrice = 96; }), offStepReply},
    };
    Trader alice(m_server.Port(), "alice");
    for (const Case& c : cases) EXPECT_EQ(alice.Transact(StopBody(c.stop)), c.reply) << c.what;
    // A stop-loss by market has no order price to be off the step.
    EXPECT_EQ(alice.Transact(StopBody(with([](Stop& s) { s.mask = kStopLossByMarket, s.slPrice = 1; }))),
              StopAccepted(1));
    // The byte 0x11 announces one more byte, so the packet id is complete and the body ends right
    // after it.
    EXPECT_EQ(alice.Transact({TRN_STOP, 0x11, 0x00}), (Bytes{0x0C}));  // cut
    EXPECT_EQ(m_server.Trading().Stops().size(), 1u);
}

// Goes through three triggers in turn, the last price, the best ask and the clock, and ends with a
// condition the server does not serve. The orders build on one another, so ids and order numbers
// run on from step to step.
TEST_F(TradingServer, AConditionalOrderWaitsForItsCondition) {
    Trader alice(m_server.Port(), "alice");
    Trader bob(m_server.Port(), "bob");
    NewOrder onLast;
    onLast.side = 'S';
    onLast.price = 110;
    onLast.quantity = 2;
    onLast.condition = COND_LAST_UP;
    onLast.conditionValue = 110;
    ASSERT_EQ(alice.Transact(NewOrderBody(onLast)), Accepted(1));
    // A held order already has its order number and is reported with its condition, under the
    // status for watching.
    OrderBodyEvent held = Body("alice", 4, 'S', 110, 2, OS_WATCHING, 2);
    held.condition.kind = COND_LAST_UP;
    held.condition.value = 110;
    EXPECT_EQ(alice.Poll(), Cat({Result(TRN_NEWORDER, 1), EncodeOrderNew(1, held)}));
    m_server.Trading().SetLastPrice(1, 1, 105);
    EXPECT_EQ(alice.Poll(), Bytes{});
    m_server.Trading().SetLastPrice(1, 1, 110);
    EXPECT_EQ(alice.Poll(), Activated(1, OS_ACTIVE, 2));  // above the bid: it rests
    // The order joins the book when its condition is met, so it stands behind the file's order at
    // 110.
    EXPECT_EQ(Side('S'), (Entries{{1, 10}, {2, 5}, {4, 2}}));

    // A buy on the ask: placed when another trader's order brings the ask down to it, and trades with it.
    NewOrder onAsk;
    onAsk.price = 100;
    onAsk.quantity = 1;
    onAsk.condition = COND_ASK;
    onAsk.conditionValue = 100;
    // The best ask is 105 at this moment, so the order is held.
    ASSERT_EQ(alice.Transact(NewOrderBody(onAsk)), Accepted(2));
    alice.Poll();
    NewOrder sell;
    sell.side = 'S';
    sell.price = 100;
    sell.quantity = 1;
    ASSERT_EQ(bob.Transact(NewOrderBody(sell)), Accepted(3));
    // Bob's sell rests at 100 and so becomes the best ask, which places alice's buy, and the two
    // trade at once. She gets one change that goes straight to matched, then her trade.
    EXPECT_EQ(alice.Poll(), Cat({Activated(2, OS_MATCHED, 0), Trade(1, 5, 'B', 100, 1)}));
    EXPECT_EQ(m_server.Trading().Order(3)->body.status, OS_MATCHED);

    // A time condition: the server clock of the poll places it.
    NewOrder onTime;
    onTime.condition = COND_TIME;
    onTime.conditionValue = kNow + 60;
    ASSERT_EQ(alice.Transact(NewOrderBody(onTime)), Accepted(4));
    alice.Poll();
    // The clock still shows 1000, which is 60 short of the condition.
    EXPECT_EQ(alice.Poll(), Bytes{});
    ClockOptions later;
    later.fixedTime = kNow + 60;
    m_server.SetClock(later);
    // Built by hand because Activated uses the fixed clock, and this change carries the later
    // time.
    OrderChange placed;
    placed.transactionId = 4;
    placed.status = OS_ACTIVE;
    placed.time = kNow + 60;
    placed.balance = 3;
    EXPECT_EQ(alice.Poll(), EncodeOrderModify(placed));
    // Polling again at the same time must not place the order twice.
    EXPECT_EQ(alice.Poll(), Bytes{});

    // The server keeps no cover of a portfolio: a condition on it is refused.
    NewOrder onCover;
    onCover.condition = COND_COV_UP;
    onCover.conditionValue = 125;
    EXPECT_EQ(alice.Transact(NewOrderBody(onCover)), (Bytes{0x06}));
}

// A later session of a trader learns his orders, trades and stops as they are.
TEST_F(TradingServer, ASessionNewToTradingLearnsTheTradersTradesAndStops) {
    Trader first(m_server.Port(), "alice");
    NewOrder buy;
    buy.price = 105;
    buy.quantity = 2;
    ASSERT_EQ(first.Transact(NewOrderBody(buy)), Accepted(1));
    Stop stop;
    // The buy before traded at 105, and a sell stop-loss at 100 is not reached by that, so the
    // stop is still waiting when the second session logs in.
    stop.slActivation = 100;
    stop.slPrice = 95;
    stop.slQuantity = 3;
    ASSERT_EQ(first.Transact(StopBody(stop)), StopAccepted(2));
    const EventBytes order = EncodeOrderNew(1, Body("alice", 4, 'B', 105, 2, OS_MATCHED, 0));
    EXPECT_EQ(first.Poll(), Cat({Result(TRN_NEWORDER, 1), order, Trade(1, 4, 'B', 105, 2), StopReport(2, stop)}));

    Trader second(m_server.Port(), "alice");
    // The state comes in the same sequence, orders, trades and stops, but without the transaction
    // result, which belonged to the session that was there at the time.
    EXPECT_EQ(second.Poll(), Cat({order, Trade(1, 4, 'B', 105, 2), StopReport(2, stop)}));
    Trader bob(m_server.Port(), "bob");
    EXPECT_EQ(bob.Poll(), Bytes{});

    const auto trades = m_server.Trading().Trades();
    // One trade and not two: the other side was an order from the file, which has no trader.
    ASSERT_EQ(trades.size(), 1u);
    EXPECT_EQ(trades[0].login, "alice");
    EXPECT_EQ(trades[0].trade.tradeNo, 1);
    EXPECT_EQ(trades[0].trade.value, 21000);
}

// The market's side of a fill: each connection subscribed to the board's all trades gets it.
TEST_F(TradingServer, AFillGoesToTheAllTradesOfSubscribedConnections) {
    Trader alice(m_server.Port(), "alice");
    Trader bob(m_server.Port(), "bob");
    // The body is two big-endian words, both 1, for the security and the board, and then the kind
    // of data wanted.
    ASSERT_GE(bob.Raw().Raw(RQ_SUBSCRIBE, {0x00, 0x01, 0x00, 0x01, kSubscribeAllTrades}), 0);
    EXPECT_EQ(bob.Poll(), Bytes{});
    NewOrder buy;
    buy.price = 105;
    buy.quantity = 2;
    ASSERT_EQ(alice.Transact(NewOrderBody(buy)), Accepted(1));
    // The side is that of the order that came in and crossed, a buy, and not of the sell that was
    // resting.
    TradeRecord trade;
    trade.security = 1;
    trade.board = 1;
    trade.number = 1;
    trade.time = kNow;
    trade.price = 105;
    trade.quantity = 2;
    trade.side = 'B';
    EXPECT_EQ(bob.Poll(), EncodeAllTrade(trade));
    EXPECT_EQ(bob.Poll(), Bytes{});
    // Alice has not subscribed, so she gets her own trade but not the market's record of it.
    EXPECT_EQ(alice.Poll(),
              Cat({Result(TRN_NEWORDER, 1), EncodeOrderNew(1, Body("alice", 4, 'B', 105, 2, OS_MATCHED, 0)),
                   Trade(1, 4, 'B', 105, 2)}));
}

// The market file's US-form trades and reports go to the sessions of their trader.
TEST_F(TradingServer, TheFilesUsTradesAndReportsReachTheirTrader) {
    // Works on a copy and inserts before the closing tag, so the file's three orders stay first.
    std::string market = kMarket;
    market.insert(market.find("</orders>"),
                  R"(<us-trade login="alice" security="1" board="1" client="1" number="5" side="B" price="100"
                               quantity="2" status="M"/>
                     <report login="alice" id="9" security="1" board="1" status="O"/>
                     <us-trade login="bob" security="1" board="1" client="1" number="6" side="S" price="100"
                               quantity="2"/>)");
    MarketModel model;
    std::string error;
    ASSERT_TRUE(ParseMarket(market, model, error)) << error;
    // Replaces the market that SetUp gave to the running server, before any trader logs in.
    m_server.SetMarket(model);
    Trader alice(m_server.Port(), "alice");
    UsTradeEvent trade;
    trade.security = 1;
    trade.board = 1;
    trade.client = 1;
    trade.tradeNo = 5;
    trade.price = 100;
    trade.quantity = 2;
    trade.status = 'M';
    ReportEvent report;
    report.transactionId = 9;
    report.security = 1;
    report.board = 1;
    report.status = 'O';
    // Both reach alice in the poll after the snapshot, the trade before the report. Bob's trade is
    // not among them.
    EXPECT_EQ(alice.Poll(), Cat({EncodeUsTrade(trade), EncodeReport(report)}));
    EXPECT_EQ(alice.Poll(), Bytes{});
}

// A transaction interrupted by a dropped connection runs once: taken from the
// replay when the server processed it, sent again when it did not.
class InterruptedTransaction : public TradingServer {
protected:
    // Sends an order over a connection the server is told to drop, then recovers the session on a
    // new one. With replayed set, the recovery itself must bring the lost reply; otherwise it must
    // show that nothing ran, and the order is sent again. Both ways end with one transaction, one
    // order and one set of events.
    void Interrupt(Misbehaviour drop, bool replayed) {
        rawclient::Login keys;
        {
            // The inner scope closes the old connection before the new one is opened. The keys are
            // copied out first, since the recovery needs them.
            Trader alice(m_server.Port(), "alice");
            keys = alice.Keys();
            m_server.Script({drop, RQ_TRANSACT});
            alice.Raw().Stream().Reset(true);
            const Bytes body = NewOrderBody({});
            alice.Raw().Stream().WriteBytes(static_cast<uint32_t>(body.size()), body.data(), false);
            // Transact cannot be used here because it expects a reply. The body is written by
            // hand, and the exchange has to fail.
            EXPECT_EQ(alice.Raw().Exchange(RQ_TRANSACT), -1);
        }
        Client again(m_server.Port());
        ASSERT_GE(again.Raw(RQ_RELOGIN, {0x61, 0x6C, 0x69, 0x63, 0x65, 0x00}), 0);
        // The answer to the relogin is a length byte and that many bytes of data, which are sent
        // back below together with the request count.
        uint8_t n = 0;
        ASSERT_TRUE(again.Stream().ReadByte(n));
        Bytes data(n);
        ASSERT_TRUE(again.Stream().ReadBytes(n, data.data(), false));
        // The recovery goes on with the session of the first login, so its keys are set before the
        // data is returned.
        again.UseKeys(keys.synchro, keys.key);
        again.Stream().Reset(true);
        again.Stream().WriteBytes(n, data.data(), false);
        // Login and password count 2, the snapshot poll 3: the transaction is the 4th.
        again.Stream().WritePacked32(4);
        ASSERT_GE(again.Exchange(RQ_RECOVER), 0);
        if (replayed) {
            // The reply has the code of the lost request, not of the recovery, so the client can
            // take it as the answer it was waiting for.
            EXPECT_EQ(again.Code(), RQ_TRANSACT);
            EXPECT_EQ(again.Body(), Accepted(1));
        } else {
            // The recovery's own code says there is no reply to replay. The check that follows
            // proves the order had not run, so sending it again cannot double it.
            EXPECT_EQ(again.Code(), RQ_RECOVER);
            EXPECT_EQ(m_server.Trading().Transactions().size(), 0u);
            ASSERT_GE(again.Raw(RQ_TRANSACT, NewOrderBody({})), 0);
            EXPECT_EQ(again.Body(), Accepted(1));
        }
        // Holds for both ways. A replay that ran the order again would show here as a second
        // transaction.
        EXPECT_EQ(m_server.Trading().Transactions().size(), 1u);
        EXPECT_EQ(m_server.Trading().Orders().size(), 1u);
        // The session's events come once, on the new connection.
        ASSERT_GE(again.Empty(RQ_MAIN), 0);
        EXPECT_EQ(again.Body(), Cat({Result(TRN_NEWORDER, 1), EncodeOrderNew(1, Body("alice", 4, 'B', 90, 3, 8, 3))}));
        ASSERT_GE(again.Empty(RQ_MAIN), 0);
        EXPECT_EQ(again.Body(), Bytes{});
    }
};

// The order runs before the connection drops, so sending it again would place it twice; its reply
// has to come from the replay.
TEST_F(InterruptedTransaction, AfterProcessingItsReplyIsReplayed) {
    Interrupt(Misbehaviour::DropAfterProcessing, true);
}

TEST_F(InterruptedTransaction, BeforeProcessingItIsSentAgain) { Interrupt(Misbehaviour::DropBeforeProcessing, false); }

}  // namespace
