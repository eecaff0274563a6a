// The position-change events (kind 1024): money and security balances, the
// opening position and the derivatives money, for the subscribers of all
// clients and of the position's client, and nothing without a subscriber.
#include "cache/events/PositionEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Securities.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/PositionOps.h"
#include "model/FixedChars.h"

namespace qxa::test {
namespace {

// Registered under market 1 in SetUp, so its events carry the market bit 1 << 1 = 2; kFuture goes
// under market 4, whose bit is 1 << 4 = 16.
constexpr uint16_t kShare = 7;
constexpr uint16_t kFuture = 20;

// Sets one figure of one register. The other figures keep their defaults, so the caller's change
// list must name that same register with kChangeOpening for the value to be taken.
CAsset Opening(uint32_t reg, int64_t value) {
    CAsset a;
    CAssetFigures f;
    f[kFigOpening] = value;
    a.SetFigures(reg, f);
    return a;
}

class PositionEvents : public ::testing::Test {
protected:
    void SetUp() override {
        FillLists(s);
        ASSERT_TRUE(PutSecurity(s, Record(kShare, 1, "SBER")));
        ASSERT_TRUE(PutSecurity(s, Record(kFuture, 4, "RIZ6", "Future", {4})));
        for (const uint32_t id : {1u, 2u}) {
            CClient c;
            c.m_id = id;
            c.m_market = 1;
            SetFixedChars(c.m_code, ("C" + std::to_string(id)).c_str());
            PutClient(s, c);
        }
        // Subscriber 1 listens to all clients and subscriber 2 to client 1 alone. A change of
        // client 1 therefore queues two events, in the order 1, 2, and a change of client 2 queues
        // one.
        s.events.SubscribeEvents({kAllClients, int32_t(kEventPosition), 1}, 10);
        s.events.SubscribeEvents({1, int32_t(kEventPosition), 2}, 20);
        // The counts below start from zero, whatever the setup itself queued.
        s.events.ClearQueue();
    }
    std::vector<int32_t> Subscribers() const {
        std::vector<int32_t> to;
        for (const CCacheEvent& e : s.events.GetQueuedEvents()) to.push_back(e.subscriber);
        return to;
    }
    // Needs at least one queued event, since back() has nothing to refer to in an empty queue.
    // Tests that clear the queue first assert the count.
    const CWebPosition& Last() const { return *s.events.GetQueuedEvents().back().Body<CWebPosition>(); }

    CacheStores s;
};

TEST_F(PositionEvents, AMoneyBalanceThatMoves) {
    const CAssetId money = CAssetId::Money(CurrencyIndex(0));
    // Money figures are whole hundredths, while the event carries units: 150000 becomes 1500.0.
    // Register 1 is reported as settlement "T0", and register 2 further down as "Y0".
    ASSERT_TRUE(PutClientAsset(s, 1, money, Opening(1, 150000), {{1, kChangeOpening}}, true));
    EXPECT_EQ(Subscribers(), (std::vector<int32_t>{1, 2}));
    const CWebPosition& p = Last();
    EXPECT_STREQ(p.clientCode.data(), "C1");
    EXPECT_EQ(p.money, 1);
    EXPECT_EQ(p.marketBit, 2u);
    EXPECT_STREQ(p.settlement.data(), "T0");
    EXPECT_DOUBLE_EQ(p.oldMoney, 0.0);
    EXPECT_DOUBLE_EQ(p.newMoney, 1500.0);
    EXPECT_STREQ(p.secCode.data(), "");
    // The same figures again move nothing; another client reaches only the
    // subscriber of all clients.
    ASSERT_TRUE(PutClientAsset(s, 1, money, Opening(1, 150000), {{1, kChangeOpening}}, true));
    EXPECT_EQ(s.events.GetQueuedEventCount(), 2u);
    ASSERT_TRUE(PutClientAsset(s, 2, money, Opening(2, 100), {{2, kChangeOpening}}, true));
    EXPECT_EQ(Subscribers(), (std::vector<int32_t>{1, 2, 1}));
    EXPECT_STREQ(Last().settlement.data(), "Y0");
}

TEST_F(PositionEvents, ASecurityQuantityTheOpeningAndTheDerivativesMoney) {
    // Register 0 is reported as settlement "C". A quantity is passed on unscaled, 40 as 40, unlike
    // money, and the money field is 0 to tell the two kinds of event apart.
    ASSERT_TRUE(PutClientAsset(s, 1, CAssetId::Security(kShare), Opening(0, 40), {{0, kChangeOpening}}, true));
    EXPECT_STREQ(Last().secCode.data(), "SBER");
    EXPECT_STREQ(Last().settlement.data(), "C");
    EXPECT_EQ(Last().money, 0);
    EXPECT_EQ(Last().newQuantity, 40);

    s.events.ClearQueue();
    ASSERT_TRUE(PutInitPos(s, 1, kFuture, 5, false, 0.0));
    ASSERT_EQ(s.events.GetQueuedEventCount(), 2u);
    // The bit follows the security's market 4, not the client's own market 1.
    EXPECT_EQ(Last().marketBit, 16u);
    EXPECT_EQ(Last().oldQuantity, 0);
    EXPECT_EQ(Last().newQuantity, 5);
    ASSERT_TRUE(PutInitPos(s, 1, kFuture, 5, false, 0.0));  // unchanged
    EXPECT_EQ(s.events.GetQueuedEventCount(), 2u);

    s.events.ClearQueue();
    // The value 12345 reaches the event as 123.45 under settlement "FR". Client 2 has no
    // subscriber of its own, hence the single event.
    ASSERT_TRUE(PutFortsValues(s, 2, 1, 12345, 0, 0));
    ASSERT_EQ(s.events.GetQueuedEventCount(), 1u);
    EXPECT_STREQ(Last().settlement.data(), "FR");
    EXPECT_EQ(Last().marketBit, 16u);
    EXPECT_DOUBLE_EQ(Last().newMoney, 123.45);
}

TEST_F(PositionEvents, UnknownRecordsAndNoSubscriberQueueNothing) {
    // The result tells whether both the client and the security were found: 77 is no client and
    // 999 no security.
    EXPECT_FALSE(QueuePositionEventById(s, 77, kShare, 1, 0, 1));
    EXPECT_FALSE(QueuePositionEventById(s, 1, 999, 1, 0, 1));
    EXPECT_TRUE(QueuePositionEventById(s, 1, kShare, 1, 0, 1));
    // The queue is not cleared by hand in this test, so the final count of 0 also covers anything
    // the successful call above queued.
    s.events.UnsubscribeEvents(1);
    s.events.UnsubscribeEvents(2);
    // Storing does not depend on a subscriber: both calls still succeed with nobody listening.
    ASSERT_TRUE(PutClientAsset(s, 1, CAssetId::Security(kShare), Opening(1, 9), {{1, kChangeOpening}}, true));
    ASSERT_TRUE(PutFortsValues(s, 1, 1, 5, 0, 0));
    EXPECT_EQ(s.events.GetQueuedEventCount(), 0u);
}

}  // namespace
}  // namespace qxa::test
