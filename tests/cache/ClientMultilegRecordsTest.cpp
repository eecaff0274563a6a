// The client-facing multileg records: legs up to the first without a security,
// codes of unknown securities left empty, times at the server's and the
// security's clock, and the multileg events with their keys.
#include "cache/events/ClientMultilegRecords.h"

#include <gtest/gtest.h>

#include "Securities.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/MultilegOps.h"
#include "cache/stores/KeyCounters.h"
#include "model/FixedChars.h"

namespace qxa::test {
namespace {

constexpr uint16_t kSec = 7;
constexpr uint16_t kLeg = 8;

// Puts the ids in the leg positions from 0 on and leaves the rest as value-initialised, so the
// list must not be longer than CMultilegLegs. The ratio is the position plus one, which tells two
// legs of one security apart.
CMultilegLegs Legs(std::initializer_list<uint16_t> ids) {
    CMultilegLegs legs{};
    std::size_t i = 0;
    for (const uint16_t id : ids) {
        legs[i].secId = id;
        legs[i].buySell = 'B';
        legs[i].ratio = int32_t(i + 1);
        legs[i].figure = -250;
        ++i;
    }
    return legs;
}

class MultilegRecords : public ::testing::Test {
protected:
    void SetUp() override {
        FillLists(s);
        ASSERT_TRUE(PutSecurity(s, Record(kSec, 1, "SPRD")));
        // Held in the cache but with an empty code, so that the placeholder for a missing code can
        // be told from the empty text of a security that is not held.
        CSecurityData leg = Record(kLeg, 1, "");
        leg.m_timeOffset = 3600;
        ASSERT_TRUE(PutSecurity(s, leg));
        CClient c;
        c.m_id = 1;
        SetFixedChars(c.m_code, "C1");
        PutClient(s, c);
    }
    CacheStores s;
};

// In the second case the legs are kLeg, kLeg, kNoSecurity, kLeg and the count is 2: the leg after
// the gap is not counted, although it names a held security. Orders and trades must follow the
// same rule.
TEST_F(MultilegRecords, LegsEndAtTheFirstWithoutASecurity) {
    struct Case {
        CMultilegLegs legs;
        uint8_t count;
    };
    const Case cases[] = {
        {Legs({kLeg, kLeg, kLeg, kLeg}), 4},
        {Legs({kLeg, kLeg, kNoSecurity, kLeg}), 2},
        {Legs({}), 0},
    };
    for (const Case& c : cases) {
        CMultilegOrder order;
        order.secId = kSec;
        order.legs = c.legs;
        CWebMultilegOrder out;
        ASSERT_TRUE(MultilegOrder2WEB(s, order, out, nullptr));
        EXPECT_EQ(out.legCount, c.count);
        CMultilegTrade trade;
        trade.legs = c.legs;
        CWebMultilegTrade tradeOut;
        ASSERT_TRUE(MultilegTrade2WEB(s, trade, tradeOut, nullptr));
        EXPECT_EQ(tradeOut.legCount, c.count);
    }
    CMultilegOrder order;
    // 999 was never stored. The leg still counts as a leg, because its id is not kNoSecurity, but
    // its codes come out empty.
    order.legs = Legs({kLeg, 999});
    CWebMultilegOrder out;
    MultilegOrder2WEB(s, order, out, nullptr);
    EXPECT_STREQ(out.legs[0].secCode.data(), "????????????");  // a leg security without a code
    EXPECT_EQ(out.legs[0].ratio, 1u);
    // The stored -250 is in hundredths and keeps its sign.
    EXPECT_DOUBLE_EQ(out.legs[0].figure, -2.5);
    EXPECT_STREQ(out.legs[1].secCode.data(), "");  // unknown
    EXPECT_STREQ(out.legs[1].boardCode.data(), "");
    EXPECT_STREQ(out.secCode.data(), "");  // the order's own security unknown
    EXPECT_EQ(out.marketBit, 0u);
}

TEST_F(MultilegRecords, FieldsAndClocks) {
    CMultilegOrder order;
    order.secId = kLeg;
    order.client = 1;
    // 5 is binary 101, which gives the flags 1, 0, 1 below.
    order.optionByte = 5;
    order.price = 12345;
    order.balance = 3;
    order.transactionId = 40;
    order.figure1 = 1000;
    order.figure2 = 5000;
    order.figure4 = 0;
    order.result = "accepted";
    CWebMultilegOrder out;
    MultilegOrder2WEB(s, order, out, nullptr);
    EXPECT_STREQ(out.clientCode.data(), "C1");
    EXPECT_EQ(out.flags, (std::array<uint8_t, 3>{1, 0, 1}));
    EXPECT_DOUBLE_EQ(out.amount, 123.45);
    EXPECT_EQ(out.id, 40u);
    EXPECT_STREQ(out.text.data(), "accepted");
    EXPECT_EQ(out.time1AtServer, -1);  // no server zone offset known
    // The offset is read at conversion time: the same order converted again now gets a server
    // time, 1000 - 10800 = -9800. That is negative without being the -1 that stands for no time.
    s.session.zoneOffset = 10800;
    MultilegOrder2WEB(s, order, out, nullptr);
    EXPECT_EQ(out.time1AtServer, 1000 - 10800);
    // The offset is that of the order's own security, kLeg, which SetUp gave 3600.
    EXPECT_EQ(out.time2AtSecurity, 5000 - 3600);
    EXPECT_EQ(out.time3AtSecurity, -1);  // below 1
}

// The subscriptions come before the stores, one for the orders of client 1 and one for the trades
// of all clients. Three records are stored and two events are expected.
TEST_F(MultilegRecords, StoringQueuesTheEventsAndTheirKeys) {
    s.events.SubscribeEvents({1, int32_t(kEventMultilegOrder), 1}, 10);
    s.events.SubscribeEvents({kAllClients, int32_t(kEventMultilegTrade), 2}, 20);
    CMultilegOrder order;
    order.secId = kSec;
    order.client = 1;
    order.transactionId = 41;
    // The order is reused below with a new client and transaction id, so what is queued here must
    // keep the values of this moment: the first event is checked for id 41.
    SetMultilegOrder(s, order);
    order.client = 2;  // no subscriber of client 2's orders
    order.transactionId = 42;
    SetMultilegOrder(s, order);
    CMultilegTrade trade;
    trade.secId = kSec;
    trade.client = 2;
    trade.tradeNo = 77;
    PutMultilegTrade(s, trade);
    const auto& q = s.events.GetQueuedEvents();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].Body<CWebMultilegOrder>()->id, 41u);
    EXPECT_EQ(q[1].Body<CWebMultilegTrade>()->tradeNo, 77u);

    // The order still holds the transaction id 42 of its last use. The keys pair a number for the
    // sort of record with that id, so a multileg order, a plain order and a stop with equal ids
    // stay apart.
    EXPECT_EQ(MakeMultilegEventRef(order), MakeEventRef(0x10000, 42));
    CTradeOrder plain;
    plain.transactionId = 5;
    EXPECT_EQ(MakeOrderEventRef(plain, 64), MakeEventRef(64, 5));
    CTradeStop stop;
    stop.transactionId = 6;
    EXPECT_EQ(MakeStopEventRef(stop), MakeEventRef(32, 6));
}

}  // namespace
}  // namespace qxa::test
