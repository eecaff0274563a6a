// The extended risk parameters: board overrides over the record's own, and
// the table by client with its deleted marks; the tick-subscription entry.
#include "cache/margin/SecRiskParamsEx.h"

#include <gtest/gtest.h>

#include "cache/securities/TickSubscription.h"

using namespace qxa;

TEST(SecRiskParamsEx, ABoardWithoutItsOwnRuleHasTheRecords) {
    CSecRiskParamsEx ex(CSecRiskParams(0.3));
    ex.PutBoard(2, CSecRiskParams(0.5));
    EXPECT_DOUBLE_EQ(ex.GetBoard(2).longRate, 0.5);
    EXPECT_DOUBLE_EQ(ex.GetBoard(9).longRate, 0.3);
    // The fallback hands out the address of the record's own parameters, not of a copy.
    EXPECT_EQ(ex.GetBoardPtr(9), &ex.Own());
    EXPECT_FALSE(ex.IsEmpty());
    ex.Reset();
    EXPECT_TRUE(ex.IsEmpty());
    // Reset drops the board rules and the record's own values together: board 2 gives neither its
    // 0.5 nor the fallback 0.3.
    EXPECT_DOUBLE_EQ(ex.GetBoard(2).longRate, 0.0);

    // The integer form sets the four coefficients and no flag.
    const CSecRiskParams whole(int32_t{2});
    EXPECT_DOUBLE_EQ(whole.reserveShortRate, 2.0);
    EXPECT_EQ(whole.tradeable, CSecRiskParams::kNotSet);
}

TEST(SecRiskParamsMap, DeletedMarksAndPurge) {
    CSecRiskParamsMap map;
    // A client that was never put counts as deleted, so a true answer alone does not show that a
    // mark was set.
    EXPECT_TRUE(map.IsDeleted(7));  // absent
    CSecRiskParams out;
    EXPECT_FALSE(map.Get(7, 1, out));
    EXPECT_EQ(map.GetPtr(7, 1), nullptr);
    CSecRiskParamsEx ex(CSecRiskParams(0.1));
    ex.PutBoard(4, CSecRiskParams(0.4));
    for (const uint32_t client : {7u, 8u, 9u}) map.PutClient(client, ex);
    EXPECT_FALSE(map.IsDeleted(7));
    ASSERT_TRUE(map.Get(7, 4, out));
    // Client 7 has a rule for board 4, hence 0.4; board 5 has none and falls back to the 0.1 of
    // the client's own record.
    EXPECT_DOUBLE_EQ(out.longRate, 0.4);
    ASSERT_TRUE(map.Get(7, 5, out));
    EXPECT_DOUBLE_EQ(out.longRate, 0.1);
    EXPECT_TRUE(map.GetClient(8).has_value());

    // Purge removes the marked client and leaves the others: 7 goes, 8 and 9 stay. EraseClient
    // below needs neither a mark nor a purge.
    map.MarkDeleted(7);
    map.Purge();
    EXPECT_EQ(map.Count(), 2u);
    map.EraseClient(8);
    EXPECT_EQ(map.FindClient(8), nullptr);
    // This id stands for every client in the table; by now 9 is the one left.
    map.MarkDeleted(CSecRiskParamsMap::kAllClientIds);
    EXPECT_TRUE(map.IsDeleted(9));
    map.Purge();
    EXPECT_EQ(map.Count(), 0u);
}

TEST(TickSubscription, CountsAndTheLastTrade) {
    // The argument is the last trade number, and the entry starts with one subscriber counted.
    CTickSubscription entry(100);
    EXPECT_EQ(entry.count, 1u);
    EXPECT_EQ(entry.Increment(), 2u);
    EXPECT_EQ(entry.Decrement(), 1u);
    EXPECT_EQ(entry.Decrement(), 0u);
    EXPECT_EQ(entry.Decrement(), 0u);  // not below 0
    // Advance takes strictly larger numbers: 100 again and the older 99 are refused, 101 is
    // stored.
    EXPECT_FALSE(entry.Advance(100));
    EXPECT_FALSE(entry.Advance(99));
    EXPECT_TRUE(entry.Advance(101));
    EXPECT_EQ(entry.lastTradeNo, 101u);
}
