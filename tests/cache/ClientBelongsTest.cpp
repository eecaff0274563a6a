// Membership pairs and the per-security maxima.
#include <gtest/gtest.h>

#include <set>

#include "cache/stores/ClientBelongs.h"

namespace qxa {
namespace {

// Checks the pairs of client and aggregate, which can be read from either end, and the table of
// maxima per client and security. A change to a pair has to show in both directions, and removing
// a client has to clear it in both roles.
TEST(ClientBelongs, PairsBothWays) {
    CClientBelongs b;
    b.Add(5, 9);
    b.Add(5, 9);
    EXPECT_EQ(b.GetAggregates(5), (std::set<uint32_t>{9}));
    EXPECT_EQ(b.GetAggregateMembers(9), (std::set<uint32_t>{5}));
    // The pair was added twice but held once, so one removal ends it, and the emptied entries no
    // longer count.
    b.Remove(5, 9);
    EXPECT_EQ(b.MembershipCount(), 0u);
    EXPECT_EQ(b.AggregateCount(), 0u);
    EXPECT_FALSE(b.Belongs(5, 9));
}

TEST(ClientBelongs, WalkingTheAggregates) {
    CClientBelongs b;
    b.Add(5, 9);
    b.Add(5, 4);
    // kNone asks for the first aggregate. The walk goes in ascending order, 4 before 9 whatever
    // the order of adding, and ends by setting kNone again.
    uint32_t aggregate = CClientBelongs::kNone;
    EXPECT_TRUE(b.GetNext(5, aggregate));
    EXPECT_EQ(aggregate, 4u);
    EXPECT_TRUE(b.GetNext(5, aggregate));
    EXPECT_EQ(aggregate, 9u);
    EXPECT_FALSE(b.GetNext(5, aggregate));
    EXPECT_EQ(aggregate, CClientBelongs::kNone);
    aggregate = 6;  // not one of them: no next one
    EXPECT_FALSE(b.GetNext(5, aggregate));
    aggregate = 6;
    EXPECT_FALSE(b.GetNext(7, aggregate));  // a client of no aggregate leaves it alone
    EXPECT_EQ(aggregate, 6u);
}

TEST(ClientBelongs, RemovedClientLeavesNoTrace) {
    CClientBelongs b;
    b.Add(5, 9);
    b.Add(5, 4);
    b.Add(6, 9);
    b.Add(7, 4);
    b.Add(8, 5);  // 5 is an aggregate too
    // Client 5 leaves aggregates 9 and 4, whose other members stay, and as an aggregate it also
    // disappears from client 8.
    b.RemoveClient(5);
    EXPECT_TRUE(b.GetAggregates(5).empty());
    EXPECT_TRUE(b.GetAggregateMembers(5).empty());
    EXPECT_TRUE(b.GetAggregates(8).empty());
    EXPECT_EQ(b.GetAggregateMembers(9), (std::set<uint32_t>{6}));
    EXPECT_EQ(b.GetAggregateMembers(4), (std::set<uint32_t>{7}));
}

TEST(ClientSecMaxTable, KeepsTheLargest) {
    CClientSecMaxTable t;
    int64_t out = 77;
    EXPECT_FALSE(t.Get(1, 2, out));
    EXPECT_EQ(out, 77);
    // The first value is stored even when negative, so a missing entry is not treated as a maximum
    // of 0.
    t.PutMax(1, 3, -5);
    EXPECT_TRUE(t.Get(1, 3, out));
    EXPECT_EQ(out, -5);
    // 7 does not lower the 10 held by then, and 12 replaces it.
    for (const int64_t v : {10, 7, 12}) t.PutMax(1, 2, v);
    EXPECT_TRUE(t.Get(1, 2, out));
    EXPECT_EQ(out, 12);
    t.PutMax(2, 2, 1);
    t.RemoveClient(1);
    EXPECT_FALSE(t.Get(1, 2, out));
    EXPECT_FALSE(t.Get(1, 3, out));
    EXPECT_TRUE(t.Get(2, 2, out));
}

}  // namespace
}  // namespace qxa
