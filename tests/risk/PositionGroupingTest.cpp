#include <gtest/gtest.h>

#include <vector>

#include "cache/securities/SecurityStore.h"
#include "risk/PositionGrouping.h"
#include "risk/RiskFixtures.h"

using namespace qxa;

namespace {

// Strategy types of the grouped portfolio used below.
constexpr uint32_t kCoveredCall = 1;
constexpr uint32_t kCallSpread = 2;
constexpr uint32_t kShortCall = 8;

struct Grouping : ::testing::Test {
    CSecurityStore store;
    const CSecurity* underlying = nullptr;
    const CSecurity* call = nullptr;
    const CSecurity* longCall = nullptr;

    void SetUp() override {
        bool added = false;
        underlying = &store.Put(risktest::Security(10, 14, "SBER"), 0, &added);
        call = &store.Put(risktest::Security(11, 14, "SBER C300"), 0, &added);
        longCall = &store.Put(risktest::Security(12, 14, "SBER C320"), 0, &added);
    }

    // A group of `units` with a requirement and a legs' value.
    static PositionGroup Group(uint32_t kind, uint64_t requirement, uint64_t value, uint32_t units,
                               std::vector<PositionGroupMember> members) {
        PositionGroup g(kind, requirement, value, units, 0);
        for (const auto& m : members) g.AddMember(m);
        return g;
    }
};

}  // namespace

TEST_F(Grouping, GroupRecord) {
    PositionGroup g(kCoveredCall, 500, 800, 3, 7);
    EXPECT_EQ(g.Kind, kCoveredCall);
    EXPECT_EQ(g.BaseAmount, 500u);
    EXPECT_EQ(g.SumAmount, 800u);
    EXPECT_EQ(g.Count, 3u);
    EXPECT_EQ(g.Number, 7u);
    EXPECT_TRUE(g.Members.empty());
    g.AddMember({call, -1});
    g.AddMember({underlying, 100});
    ASSERT_EQ(g.Members.size(), 2u);
    EXPECT_EQ(g.Members[1].security, underlying);
    EXPECT_EQ(g.Members[1].ratio, 100);
    EXPECT_EQ(g.Saving(), 300);
    EXPECT_EQ(PositionGroup(kShortCall, 900, 100, 1, 0).Saving(), -800);  // signed
    g.Reset();
    EXPECT_EQ(g.Kind, 0u);
    EXPECT_EQ(g.Count, 0u);
    EXPECT_TRUE(g.Members.empty());
}

TEST_F(Grouping, AssignNumbersPerKind) {
    PositionGrouping grouping;
    grouping.AddPosition(10);
    grouping.AddPosition(10);  // once only
    ASSERT_EQ(grouping.Entries.size(), 1u);
    grouping.AssignGroup(10, Group(kShortCall, 100, 0, 1, {{call, -1}}));
    grouping.AssignGroup(10, Group(kCoveredCall, 100, 0, 1, {{call, -1}}));
    grouping.AssignGroup(10, Group(kShortCall, 100, 0, 1, {{call, -1}}));
    const auto& groups = grouping.Entries[0].Groups;
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].Number, 1u);
    EXPECT_EQ(groups[1].Number, 1u);
    EXPECT_EQ(groups[2].Number, 2u);
    EXPECT_EQ(grouping.MaxGroupNumber(10, kShortCall), 2u);
    EXPECT_EQ(grouping.MaxGroupNumber(10, kCallSpread), 0u);
    EXPECT_EQ(grouping.MaxGroupNumber(99, kShortCall), 0u);
    // Without an entry the group is numbered but kept nowhere; so is a remainder.
    grouping.AssignGroup(99, Group(kShortCall, 1, 0, 1, {}));
    grouping.AddRemainder(99, {call, 5});
    EXPECT_EQ(grouping.Entries.size(), 1u);
    EXPECT_TRUE(grouping.Entries[0].Remainders.empty());
    grouping.ClientId = 4;
    grouping.Amounts[5] = 9;
    grouping.Reset();
    EXPECT_EQ(grouping.ClientId, 0u);
    EXPECT_EQ(grouping.Amounts[5], 0);
    EXPECT_TRUE(grouping.Entries.empty());
}

// Three short calls covered by 500 shares (covered call, 3 units, saving 800 - 500),
// a call spread on the same short call (2 units, saving 400 - 300) and the short
// call alone (3 units, saving 0 - 900): the covered call comes first and takes the
// short call's 3 units from both others, which are left with none and dropped.
TEST_F(Grouping, LargestSavingKeepsSharedLegs) {
    PositionGrouping grouping;
    grouping.AddPosition(10);
    grouping.AssignGroup(10, Group(kShortCall, 900, 0, 3, {{call, -1}}));
    grouping.AssignGroup(10, Group(kCallSpread, 300, 400, 2, {{call, 1}, {longCall, -1}}));
    grouping.AssignGroup(10, Group(kCoveredCall, 500, 800, 3, {{call, -1}, {underlying, 100}}));
    grouping.MergeOverlaps(store);
    const auto& e = grouping.Entries[0];
    ASSERT_EQ(e.Groups.size(), 1u);
    EXPECT_EQ(e.Groups[0].Kind, kCoveredCall);
    EXPECT_EQ(e.Groups[0].Count, 3u);
    EXPECT_EQ(e.Groups[0].Number, 1u);
    // The underlying's quantity taken by the covered call, 3 x 100, is counted once
    // for each later group it was weighed against: 0 - 2 x 300 = -600, kept as the
    // remainder (as an unsigned count) and cleared.
    ASSERT_EQ(e.Remainders.size(), 1u);
    EXPECT_EQ(e.Remainders[0].first, underlying);
    EXPECT_EQ(e.Remainders[0].second, static_cast<uint32_t>(-600));
    EXPECT_EQ(e.Remaining, 0);
}

TEST_F(Grouping, PartlySharedGroupKeepsWhatIsLeft) {
    PositionGrouping grouping;
    grouping.AddPosition(10);
    // 5 short calls alone and a covered call of 2 units: the covered call takes 2, the
    // short call group keeps 3. Two groups of another kind, not sharing, stay.
    grouping.AssignGroup(10, Group(kShortCall, 900, 0, 5, {{call, -1}}));
    grouping.AssignGroup(10, Group(kCoveredCall, 500, 800, 2, {{call, -1}, {underlying, 100}}));
    grouping.AssignGroup(10, Group(kCallSpread, 100, 100, 1, {{longCall, -1}}));
    grouping.AssignGroup(10, Group(kCallSpread, 100, 50, 1, {{longCall, 1}}));
    grouping.Entries[0].Remaining = 200;  // what the builder leaves uncovered
    grouping.MergeOverlaps(store);
    const auto& groups = grouping.Entries[0].Groups;
    // In saving order: covered call 300, spread 0, spread -50, short call -900. The
    // second spread shares the long call with the first and loses its one unit.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].Kind, kCoveredCall);
    EXPECT_EQ(groups[1].Kind, kCallSpread);
    EXPECT_EQ(groups[2].Kind, kShortCall);
    EXPECT_EQ(groups[2].Count, 3u);
    // Renumbered in order, per kind.
    EXPECT_EQ(groups[0].Number, 1u);
    EXPECT_EQ(groups[1].Number, 1u);
    EXPECT_EQ(groups[2].Number, 1u);
    // 200 less the covered call's 2 x 100 for each of the three later groups, then
    // nothing for the spreads' members (other securities): 200 - 600 = -400.
    ASSERT_EQ(grouping.Entries[0].Remainders.size(), 1u);
    EXPECT_EQ(grouping.Entries[0].Remainders[0].second, static_cast<uint32_t>(-400));
}

TEST_F(Grouping, RenumberRunsOneTwoThreePerKind) {
    PositionGrouping grouping;
    grouping.AddPosition(10);
    grouping.AddPosition(11);
    auto& e = grouping.Entries[0];
    for (uint32_t kind : {kShortCall, kCoveredCall, kShortCall, kShortCall, kCoveredCall})
        e.Groups.push_back(Group(kind, 0, 0, 1, {}));
    grouping.Entries[1].Groups.push_back(Group(kShortCall, 0, 0, 1, {}));
    grouping.Renumber();
    std::vector<uint32_t> numbers;
    for (const auto& g : e.Groups) numbers.push_back(g.Number);
    EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 1, 2, 3, 2}));
    EXPECT_EQ(grouping.Entries[1].Groups[0].Number, 1u);
}

TEST_F(Grouping, RemainderOfASecurityTheCacheNoLongerHolds) {
    PositionGrouping grouping;
    grouping.AddPosition(77);
    grouping.Entries[0].Remaining = 5;
    grouping.MergeOverlaps(store);
    ASSERT_EQ(grouping.Entries[0].Remainders.size(), 1u);
    EXPECT_EQ(grouping.Entries[0].Remainders[0].first, nullptr);
    EXPECT_EQ(grouping.Entries[0].Remainders[0].second, 5u);
}
