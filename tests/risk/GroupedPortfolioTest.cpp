// A client's holdings grouped by underlying into option strategies: the
// candidates each holding offers, their figures, and the grouping after the
// groups that compete for legs are resolved.
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "cache/margin/MarginRecord.h"
#include "risk/ClientMargin.h"
#include "risk/GroupedPortfolio.h"
#include "risk/StrategyFixtures.h"

namespace {

using namespace qxa;
using namespace strategytest;

constexpr uint16_t kXyz = 100;          // the underlying, at 150.00
constexpr uint16_t kShortCall = 101;    // strike 150.00, premium 5.00
constexpr uint16_t kLongCall = 102;     // strike 150.00, premium 7.00, the same expiry
constexpr uint16_t kShortPut = 103;     // strike 140.00, premium 3.00
constexpr uint16_t kCallLower = 104;    // strike 140.00
constexpr uint16_t kCallHigher = 105;   // strike 160.00
constexpr uint16_t kCallEarlier = 106;  // strike 150.00, expiring a day earlier
constexpr uint16_t kPutLower = 107;     // strike 130.00
constexpr uint16_t kOrphan = 110;       // an option on an underlying the cache does not hold
constexpr uint16_t kNoBase = 111;       // an option naming no underlying
constexpr uint16_t kUnknown = 112;      // not held by the cache
constexpr uint16_t kNoCode = 113;       // a security the server sent without a code

class Grouped : public ::testing::Test {
protected:
    void SetUp() override {
        FillCache(s, templates);
        for (const CSecurityData& security :
             {Market14(kXyz, "XYZ", 15000), Option(kShortCall, "XYZ", true, 15000, 500),
              Option(kLongCall, "XYZ", true, 15000, 700), Option(kShortPut, "XYZ", false, 14000, 300),
              Option(kCallLower, "XYZ", true, 14000, 900), Option(kCallHigher, "XYZ", true, 16000, 200),
              Option(kCallEarlier, "XYZ", true, 15000, 600, 19999), Option(kPutLower, "XYZ", false, 13000, 100),
              Option(kOrphan, "ABC", true, 15000, 500), Option(kNoBase, "", true, 15000, 500),
              Market14(kNoCode, "", 9000)})
            ASSERT_TRUE(PutSecurity(s, security));
    }

    // The client's margin record valued as the margin figures value it.
    CMarginRecord Valued() { return GetClientMargin(s, templates, kClient).value(); }

    const CSecurity* Sec(uint16_t secid) const { return s.securities.Get(secid); }

    CacheStores s;
    CRiskTemplateStore templates;
};

// Kind, requirement, value sum, units and the members by security id.
struct ExpectedGroup {
    uint32_t kind;
    uint64_t requirement;
    uint64_t value;
    uint32_t units;
    std::vector<std::pair<uint16_t, int32_t>> members;
};

void ExpectGroups(const PositionGroupingEntry& entry, const std::vector<ExpectedGroup>& expected) {
    ASSERT_EQ(entry.Groups.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const PositionGroup& g = entry.Groups[i];
        EXPECT_EQ(g.Kind, expected[i].kind);
        EXPECT_EQ(g.BaseAmount, expected[i].requirement);
        EXPECT_EQ(g.SumAmount, expected[i].value);
        EXPECT_EQ(g.Count, expected[i].units);
        std::vector<std::pair<uint16_t, int32_t>> members;
        for (const PositionGroupMember& m : g.Members) members.emplace_back(m.security->m_wSymbol, m.ratio);
        EXPECT_EQ(members, expected[i].members);
    }
}

// With coefficients 0.5 and no underlying price in the options' market data,
// the legs' own values of one unit are: the shares 0.5 x 15000 = 7500; the
// short call its premium 500 (its charge on an underlying price of 0 is 0);
// the long call its premium 700; the short put 300 + 0.1 x 14000 = 1700.
void HoldTheBook(CacheStores& s) {
    Hold(s, kXyz, 500);
    Hold(s, kShortCall, -3);
    Hold(s, kLongCall, 2);
    Hold(s, kShortPut, -1);
}

TEST_F(Grouped, HoldingsAreArrangedByUnderlying) {
    HoldTheBook(s);
    Hold(s, kOrphan, -1);
    Hold(s, kNoBase, -1);
    Hold(s, kUnknown, 10);
    const auto groups = BuildUnderlyingGroups(s, Valued());
    // The orphan, the option without an underlying (never paired with the
    // security without a code) and the unknown security are left out.
    ASSERT_EQ(groups.size(), 1u);
    const UnderlyingGroup& g = groups.at(kXyz);
    EXPECT_EQ(g.underlying.security, Sec(kXyz));
    EXPECT_EQ(g.underlying.quantity, 500);
    EXPECT_EQ(g.underlying.value, 7500);
    ASSERT_EQ(g.calls.size(), 2u);
    EXPECT_EQ(g.calls.at(kShortCall).quantity, -3);
    EXPECT_EQ(g.calls.at(kShortCall).value, 500);
    EXPECT_EQ(g.calls.at(kLongCall).value, 700);
    ASSERT_EQ(g.puts.size(), 1u);
    EXPECT_EQ(g.puts.at(kShortPut).value, 1700);
}

TEST_F(Grouped, EveryCandidateIsPricedWithItsLegs) {
    HoldTheBook(s);
    PositionGrouping grouping;
    const auto groups = BuildUnderlyingGroups(s, Valued());
    ASSERT_TRUE(AddStrategyGroups(s, kXyz, groups.at(kXyz), grouping));
    ASSERT_EQ(grouping.Entries.size(), 1u);
    ExpectGroups(grouping.Entries[0],
                 {
                     // 15000 x 100 x 0.5; min(3, 5); 500 + 7500 with the shares.
                     {kStrategyCoveredCall, 750000, 8000, 3, {{kShortCall, -1}, {kXyz, 100}}},
                     // Equal strikes and expiries: both spreads. 100 x |700 - 500|; min(3, 2).
                     {kStrategyCallSpreadByPremium, 20000, 1200, 2, {{kShortCall, 1}, {kLongCall, -1}}},
                     {kStrategyCallSpreadByStrike, 0, 1200, 2, {{kShortCall, 1}, {kLongCall, -1}}},
                     // 100 x (500 + max(3000 - 0, 1500)).
                     {kStrategyShortCall, 350000, 500, 3, {{kShortCall, -1}}},
                     // The call's 350000 outweighs the put's 100 x (300 + max(3000 - 1000, 1400)):
                     // 350000 + 300 x 100; min(3, 1).
                     {kStrategyShortStraddle, 380000, 2200, 1, {{kShortCall, -1}, {kShortPut, -1}}},
                     {kStrategyLongCall, 70000, 700, 2, {{kLongCall, 1}}},
                     {kStrategyShortPut, 230000, 1700, 1, {{kShortPut, -1}}},
                 });
}

struct CandidateCase {
    const char* name;
    int64_t shares;
    std::vector<std::pair<uint16_t, int64_t>> legs;
    std::vector<uint32_t> kinds;
};

TEST_F(Grouped, WhichCandidatesAHoldingOffers) {
    const std::vector<CandidateCase> cases = {
        {"a long call of equal strike and expiry", 0, {{kShortCall, -1}, {kLongCall, 1}}, {2, 3, 8, 10}},
        {"a long call of a lower strike", 0, {{kShortCall, -1}, {kCallLower, 1}}, {2, 8, 10}},
        {"a long call of a higher strike", 0, {{kShortCall, -1}, {kCallHigher, 1}}, {3, 8, 10}},
        {"a long call expiring earlier", 0, {{kShortCall, -1}, {kCallEarlier, 1}}, {8, 10}},
        {"a lot of shares covers a call", 100, {{kShortCall, -1}}, {1, 8}},
        {"less than a lot covers nothing", 99, {{kShortCall, -1}}, {8}},
        {"a lot of short shares covers a put", -100, {{kShortPut, -1}}, {6, 9}},
        {"less than a short lot covers nothing", -99, {{kShortPut, -1}}, {9}},
        {"a long put of a lower strike", 0, {{kShortPut, -1}, {kPutLower, 1}}, {4, 9, 11}},
        {"a short call and a short put", 0, {{kShortCall, -1}, {kShortPut, -1}}, {8, 7, 9}},
        {"legs of no quantity", 0, {{kShortCall, 0}, {kShortPut, 0}}, {}},
    };
    for (const CandidateCase& c : cases) {
        SCOPED_TRACE(c.name);
        UnderlyingGroup group;
        group.underlying = {Sec(kXyz), c.shares, 0};
        for (const auto& [secid, quantity] : c.legs) {
            const CSecurity* security = Sec(secid);
            (security->IsOccCall() ? group.calls : group.puts)[secid] = {security, quantity, 0};
        }
        PositionGrouping grouping;
        EXPECT_EQ(AddStrategyGroups(s, kXyz, group, grouping), !c.kinds.empty());
        std::vector<uint32_t> kinds;
        for (const PositionGroupingEntry& e : grouping.Entries)
            for (const PositionGroup& g : e.Groups) kinds.push_back(g.Kind);
        EXPECT_EQ(kinds, c.kinds);
        // The underlying is registered when held or grouped, and only then.
        EXPECT_EQ(grouping.Entries.size(), c.shares != 0 || !c.kinds.empty() ? 1u : 0u);
    }
}

TEST_F(Grouped, TheGroupingKeepsTheGroupsThatSaveMost) {
    HoldTheBook(s);
    PositionGrouping grouping;
    grouping.AddPosition(999);  // left from an earlier client
    ASSERT_TRUE(CalcGroupedPortfolio(s, kClient, Valued(), grouping));
    EXPECT_EQ(grouping.ClientId, kClient);
    ASSERT_EQ(grouping.Entries.size(), 1u);
    const PositionGroupingEntry& e = grouping.Entries[0];
    EXPECT_EQ(e.secid, kXyz);
    // Savings (value less requirement): the strike spread 1200 first; it takes
    // both calls' two units from the premium spread, the long call and the
    // straddle (dropped at 0) and leaves one unit each to the short call and
    // the covered call; the short put (-228300) comes next and keeps its unit;
    // the short call (-349500) then takes the covered call's last unit.
    ExpectGroups(e, {
                        {kStrategyCallSpreadByStrike, 0, 1200, 2, {{kShortCall, 1}, {kLongCall, -1}}},
                        {kStrategyShortPut, 230000, 1700, 1, {{kShortPut, -1}}},
                        {kStrategyShortCall, 350000, 500, 1, {{kShortCall, -1}}},
                    });
    EXPECT_TRUE(e.Remainders.empty());
}

TEST_F(Grouped, TheMoneyFiguresComeFromTheRecord) {
    CMarginRecord record;
    record.openingMoney = 1000;
    record.moneyBought = 300;
    record.moneySold = 50;
    record.moneyCommission = 20;
    record.categoryMoney = 5;
    record.categorySoldValue = 7;
    record.longPositionValue = 400;
    record.shortPositionValue = 100;
    record.regTRequirement = 12.5;
    record.openingVariationTotal = -2.5;
    record.tradingVariationTotal = 7.4;
    PositionGrouping grouping;
    // No positions: no group.
    EXPECT_FALSE(CalcGroupedPortfolio(s, kClient, record, grouping));
    // 1000 - 300 + 50 - 20; 5 + 7; 730 + 400 - 100; the figures rounded half away from zero.
    const std::array<int64_t, 6> expected{730, 12, 1030, 13, -3, 7};
    EXPECT_EQ(grouping.Amounts, expected);
    EXPECT_TRUE(grouping.Entries.empty());
}

}  // namespace
