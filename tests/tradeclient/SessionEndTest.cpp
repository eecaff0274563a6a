// The session's data end with the session: its cache and its risk templates
// are emptied when it closes, not kept until the next connection.
#include <gtest/gtest.h>

#include "cache/OrderOps.h"
#include "model/TradeCodes.h"
#include "risk/RiskTemplate.h"
#include "tradeclient/Harness.h"

using namespace qxa;
using namespace tstest;

namespace {

TEST(SessionEnd, TheCacheAndTheTemplatesAreEmptiedWhenTheSessionCloses) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    CTradeOrder order;
    order.transactionId = 7;
    order.kind = TRN_NEWORDER;
    order.body.secId = 1;
    h.client->GetCache().Write([&](CacheStores& c) { SetOrder(c, order, nullptr, 0, "x", false); });
    h.client->Templates().Put(3, CRiskTemplate());
    ASSERT_EQ(h.client->GetCache().Read([](const CacheStores& c) { return c.orders.All().size(); }), 1u);
    ASSERT_TRUE(h.client->Templates().Has(3));

    h.client->Close(0, nullptr);
    EXPECT_EQ(h.client->GetCache().Read([](const CacheStores& c) { return c.orders.All().size(); }), 0u);
    EXPECT_FALSE(h.client->Templates().Has(3));
}

}  // namespace
