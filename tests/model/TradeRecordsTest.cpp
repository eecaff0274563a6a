// The shared trade records: what a new record holds, what each reset keeps,
// and the bounded texts of the security key and the second login step.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/EventBodies.h"
#include "model/LoginExtParams.h"
#include "model/TradeOrder.h"
#include "model/TradeStop.h"
#include "model/Transaction.h"
#include "model/UniSec.h"

using namespace qxa;

namespace {

// Signed 64 bits hold both -1 and 65535 unchanged, so fields of different widths compare in one
// table without a sign surprise.
struct DefaultCase {
    const char* field;
    int64_t actual;
    int64_t expected;
};

// The value for "none" differs by record: an order body starts with secId 0, while a stop body, a
// transaction's stop and its legs start with 65535. Code that tests for a missing security has to
// use the value of the record it holds.
TEST(TradeRecords, NewRecordsHoldTheirNoneValues) {
    // A const object without an initialiser compiles only while its type supplies its own
    // defaults, so these declarations also guard against a member left unset.
    const CTradeOrder order;
    const CTradeStop stop;
    const CTransaction trn;
    const CLoginExtParams ext;
    // Braces refuse a narrowing conversion, so a field whose type does not fit int64_t needs an
    // explicit cast in this table.
    const std::vector<DefaultCase> cases = {
        {"order.body.client", order.body.client, -1},
        {"order.body.cpClient", order.body.cpClient, -1},
        {"order.body.orderTag", order.body.orderTag, -1},
        {"order.body.secId", order.body.secId, 0},
        {"order.body.validBefore", order.body.validBefore, 0},
        {"order.orderNo", order.orderNo, 0},
        {"order.transactionId", order.transactionId, 0},
        {"order.balance", order.balance, 0},
        {"order.RSP2", order.RSP2, 0},
        {"stop.body.secId", stop.body.secId, 65535},
        {"stop.body.boardId", stop.body.boardId, 0},
        {"stop.body.client", stop.body.client, -1},
        {"stop.body.stopTag", stop.body.stopTag, -1},
        {"stop.body.otherId", stop.body.otherId, -1},
        {"stop.transactionId", stop.transactionId, 0},
        {"stop.activeOrderNo", stop.activeOrderNo, 0},
        {"trn.kind", trn.kind, 0},
        {"trn.order.client", trn.order.client, -1},
        {"trn.stop.secId", trn.stop.secId, 65535},
        {"trn.targetTransactionId", trn.targetTransactionId, 0},
        {"trn.groupTag", trn.groupTag, -1},
        {"trn.legs.headerByte", trn.legs.headerByte, 30},
        {"trn.legs.secId", trn.legs.secId, 65535},
        {"trn.legs.client", trn.legs.client, -1},
        {"trn.legs.multilegNumber", static_cast<int64_t>(trn.legs.multilegNumber), 0},
        {"trn.flags", trn.flags, 0},
        {"ext.kind", ext.kind, -1},
        {"ext.value", ext.value, -1},
        {"ext.status", ext.status, -1},
        {"ext.secondValue", ext.secondValue, -1},
        {"ext.spare", ext.spare, -1},
    };
    // The loop goes on after a mismatch, and the streamed field name tells which row failed, since
    // the line number is the same for the whole table.
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.field;
    EXPECT_TRUE(order.result.empty());
    EXPECT_TRUE(stop.result.empty());
    EXPECT_TRUE(stop.body.slBrokerRef.empty());
    EXPECT_EQ(stop.author[0], 0);
    // The legs inside the leg block have their own secId besides the block's, and each must start
    // at 65535 too.
    for (const auto& leg : trn.legs.legs) EXPECT_EQ(leg.secId, 65535);
    EXPECT_EQ(ext.pin[0], 0);
    EXPECT_EQ(ext.message[0], 0);
}

TEST(TradeRecords, ResetsKeepWhatTheyLeaveAlone) {
    CTradeOrder order;
    order.body.secId = 7;
    order.body.client = 3;
    order.result = "accepted";
    order.orderNo = 42;
    order.withdrawTimeMs = 9;
    // ResetExtension clears the result text, the order number and the withdrawal time but leaves
    // the body alone. A full reset therefore also needs body.Reset, which is checked next.
    order.ResetExtension();
    EXPECT_EQ(order.body.secId, 7);
    EXPECT_EQ(order.body.client, 3);
    EXPECT_TRUE(order.result.empty());
    EXPECT_EQ(order.orderNo, 0);
    EXPECT_EQ(order.withdrawTimeMs, 0);
    order.body.Reset();
    EXPECT_EQ(order.body.secId, 0);
    EXPECT_EQ(order.body.client, -1);

    CTradeStop stop;
    stop.body.secId = 5;
    stop.body.slBrokerRef = "ref";
    stop.result = "text";
    stop.activeOrderNo = 11;
    stop.author[0] = 'A';
    // Unlike the order's ResetExtension, ResetTail keeps the result text. It clears activeOrderNo
    // and author, while the body waits for its own Init.
    stop.ResetTail();
    EXPECT_EQ(stop.body.secId, 5);
    EXPECT_EQ(stop.body.slBrokerRef, "ref");
    EXPECT_EQ(stop.result, "text");
    EXPECT_EQ(stop.activeOrderNo, 0);
    EXPECT_EQ(stop.author[0], 0);
    stop.body.Init();
    EXPECT_EQ(stop.body.secId, 65535);
    EXPECT_TRUE(stop.body.slBrokerRef.empty());

    CTransactionLegs legs;
    legs.secId = 1;
    legs.legs[2].secId = 8;
    // ResetHeader restores the header fields, with headerByte back at 30, and must not reach into
    // the legs: leg 2 keeps its 8.
    legs.ResetHeader();
    EXPECT_EQ(legs.secId, 65535);
    EXPECT_EQ(legs.headerByte, 30);
    EXPECT_EQ(legs.legs[2].secId, 8);
    // The client is set after the header reset, so its surviving 4 shows that ResetLegs touches no
    // header field.
    legs.client = 4;
    legs.ResetLegs();
    EXPECT_EQ(legs.legs[2].secId, 65535);
    EXPECT_EQ(legs.client, 4);
}

TEST(TradeRecords, SecurityKeyWithAndWithoutSecurity) {
    // With a board alone the key names no security: the code is empty and secId is 65535, not 0,
    // while the board number is kept.
    const CUniSec none(12);
    EXPECT_EQ(none.market, 0);
    EXPECT_EQ(FixedCharsView(none.secCode), "");
    EXPECT_EQ(none.secId, 65535);
    EXPECT_EQ(none.boardId, 12);

    // Thirty characters are five more than the code field keeps, so the stored code ends at Y, the
    // 25th.
    const std::string code30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    const CUniSec some(4, code30, 17, 3);
    EXPECT_EQ(some.market, 4);
    EXPECT_EQ(FixedCharsView(some.secCode), code30.substr(0, 25));
    EXPECT_EQ(some.secId, 17);
    EXPECT_EQ(some.boardId, 3);
}

TEST(TradeRecords, LoginStepTextsAreBoundedAndTheCodeIsWipedOnInit) {
    CLoginExtParams ext;
    ext.kind = 1;
    // Sixteen digits go in and the first twelve stay; the rest is dropped without an error.
    ext.SetPin("1234567890123456");
    EXPECT_EQ(FixedCharsView(ext.pin), "123456789012");
    // The message has its own bound: 300 characters are cut to 256.
    ext.SetMessage(std::string(300, 'm'));
    EXPECT_EQ(FixedCharsView(ext.message).size(), 256u);
    // Init must empty the pin and the message as well as set kind back to -1, or the code of one
    // login step would remain in the record for the next.
    ext.Init();
    EXPECT_EQ(ext.kind, -1);
    EXPECT_EQ(FixedCharsView(ext.pin), "");
    EXPECT_EQ(FixedCharsView(ext.message), "");
    // The lambda fills the record before it becomes const, as SetPin cannot be called on a const
    // object.
    const CLoginExtRecord copy = [] {
        CLoginExtRecord r;
        r.SetPin("42");
        return r;
    }();
    EXPECT_EQ(FixedCharsView(copy.pin), "42");
}

TEST(TradeRecords, ClientEventBodyOfOneClientOrOfAll) {
    // An empty client code does not by itself mean all clients: the default body has allClients 0,
    // and the null pointer below gives 1 with the same empty code. Readers must test the flag, not
    // the text.
    const CClientEventBody standAlone;
    EXPECT_EQ(standAlone.allClients, 0);
    EXPECT_EQ(FixedCharsView(standAlone.clientCode), "");
    // Fourteen characters are cut to the twelve that the code field keeps, so the final B and C
    // are lost.
    const CClientEventBody one("C0123456789ABC");
    EXPECT_EQ(one.allClients, 0);
    EXPECT_EQ(FixedCharsView(one.clientCode), "C0123456789A");
    const CClientEventBody all(nullptr);
    EXPECT_EQ(all.allClients, 1);
    EXPECT_EQ(FixedCharsView(all.clientCode), "");
    const CRateEventBody rate;
    EXPECT_EQ(rate.rate, 0.0);
    EXPECT_EQ(rate.currency1[0], 0);
}

}  // namespace
