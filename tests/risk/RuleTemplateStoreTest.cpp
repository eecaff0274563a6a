/*
 * Covers rule sets, the template that holds them by market, security, name and pending code, and
 * the store that keeps templates by id. Permissions are resolved from the security to the market,
 * and a missing set means not allowed. The store tests follow a template through Put, MarkStale
 * and EraseStale, then check that callbacks run while other threads can still write.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <vector>

#include "model/FixedChars.h"
#include "risk/RuleTemplateStore.h"

using namespace qxa;

namespace {

// Only the permission bit is set in the mask, so the permission is taken as passed. The twelve
// values are 0 and therefore count as set rates of 0.0.
CRuleSecEntry Entry(uint8_t permission, uint16_t secid = kNoSecurity) {
    CRuleSecEntry e;
    e.m_secid = secid;
    std::array<int32_t, kRuleRateCount> values{};
    e.m_rules = CRuleSet(values, kRulePermissionBit, permission);
    return e;
}

// Leaves everything but the code at its default, since the tests look entries up by code and id.
CRuleNamedEntry Named(const char* code) {
    CRuleNamedEntry e;
    SetFixedChars(e.m_code, code);
    return e;
}

}  // namespace

// The twelve rates of a rule set: from ten-thousandths, -1.0 for not set.
TEST(RuleSet, TheTwelveRates) {
    struct Case {
        const char* name;
        std::array<int32_t, kRuleRateCount> values;
        uint16_t mask;
        uint8_t permission;
        std::array<double, kRuleRateCount> rates;
        uint8_t expectedPermission;
    };
    constexpr double u = -1.0;  // not set
    // Bit i of the mask belongs to rate i. A value of zero or more is taken without its bit, a
    // negative one only with it: with mask 2, the -1 at index 1 becomes -0.0001, while the -7 at
    // index 3 stays not set. The permission has its own bit, and without it reads 255.
    const Case cases[] = {
        {"masked negative and unmasked values",
         {1500, -1, 0, -7, 10000, 1, 2, 3, 4, 5, 6, 7},
         2,
         9,
         {0.15, -0.0001, 0.0, u, 1.0, 0.0001, 0.0002, 0.0003, 0.0004, 0.0005, 0.0006, 0.0007},
         255},
        {"every bit and the permission",
         {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12},
         0x1FFF,
         0,
         {-0.0001, -0.0002, -0.0003, -0.0004, -0.0005, -0.0006, -0.0007, -0.0008, -0.0009, -0.001, -0.0011, -0.0012},
         0},
        {"nothing set",
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         0,
         7,
         {u, u, u, u, u, u, u, u, u, u, u, u},
         255},
        {"rate 11 by its bit",
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -50},
         0x800,
         3,
         {u, u, u, u, u, u, u, u, u, u, u, -0.005},
         255},
    };
    for (const Case& c : cases) {
        const CRuleSet set(c.values, c.mask, c.permission);
        for (std::size_t i = 0; i < kRuleRateCount; ++i) EXPECT_DOUBLE_EQ(set.m_rates[i], c.rates[i]) << c.name << i;
        EXPECT_EQ(set.m_permission, c.expectedPermission) << c.name;
    }
    const CRuleSet none;
    for (const double rate : none.m_rates) EXPECT_EQ(rate, -1.0);
    EXPECT_EQ(none.m_permission, kRuleNotSet);
    const CRuleSet unit = CRuleSet::WithUnitRates();
    // Rates 4 to 7 start at 0.0 and the others at 1.0.
    for (std::size_t i = 0; i < kRuleRateCount; ++i) EXPECT_EQ(unit.m_rates[i], (i >= 4 && i <= 7) ? 0.0 : 1.0) << i;
    EXPECT_EQ(unit.m_permission, kRuleNotSet);
}

TEST(RuleTemplate, PermissionsNamedEntriesAndPending) {
    CRuleTemplate t;
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_FALSE(t.IsAllowed(1, 5));  // no set at all
    t.PutMarket(1, Entry(0).m_rules);
    t.PutSecurity(5, Entry(255, 5));
    t.PutSecurity(6, Entry(7, 6));
    // Permission 0 allows, 255 defers to the market and other values forbid. Security 9 has no
    // entry and also falls back to market 1, but market 2 has no set, so nothing is allowed there.
    EXPECT_TRUE(t.IsAllowed(1, 5));   // the security's permission is not set: the market's
    EXPECT_FALSE(t.IsAllowed(1, 6));  // forbidden whatever the market says
    EXPECT_TRUE(t.IsAllowed(1, 9));
    EXPECT_FALSE(t.IsAllowed(2, 9));

    t.m_named[1] = Named("A");
    t.m_named[2] = Named("B");
    t.m_named[5] = Named("C");
    // A new code takes the lowest free id, so D gets 3 and E gets 4, and F skips the used 5 and
    // gets 6. B is already there and keeps id 2. Id 0 means not found, and codes are compared with
    // case.
    EXPECT_EQ(t.AddNamed(Named("D")), 3u);
    EXPECT_EQ(t.AddNamed(Named("B")), 2u);
    EXPECT_EQ(t.AddNamed(Named("E")), 4u);
    EXPECT_EQ(t.AddNamed(Named("F")), 6u);
    EXPECT_EQ(t.FindIdByCode("C"), 5u);
    EXPECT_EQ(t.FindIdByCode("c"), 0u);
    CRuleNamedEntry named;
    EXPECT_TRUE(t.GetNamed(3, named));
    EXPECT_EQ(FixedCharsView(named.m_code), "D");

    // A null code is filed as the empty one. Longer codes are cut to 25 characters, and the lookup
    // below receives the cut form.
    t.PutPending(4, nullptr, Entry(0));
    t.PutPending(4, "RIZ6-LONGER-THAN-TWENTY-FIVE", Entry(1));
    CRuleSecEntry pending;
    EXPECT_TRUE(t.GetPending(4, "", pending));
    EXPECT_TRUE(t.GetPending(4, "RIZ6-LONGER-THAN-TWENTY-F", pending));
    EXPECT_EQ(pending.m_rules.m_permission, 1);
    const SecurityIdLookup lookup = [](uint8_t market, std::string_view code) -> std::optional<uint16_t> {
        if (market == 4 && code == "RIZ6-LONGER-THAN-TWENTY-F") return 40;
        return std::nullopt;
    };
    // The return value tells whether anything moved, so a second call with the same lookup is
    // false. The entry with the empty code matches nothing and stays pending.
    EXPECT_TRUE(t.ResolvePending(lookup));
    EXPECT_FALSE(t.ResolvePending(lookup));
    CRuleSecEntry moved;
    ASSERT_TRUE(t.GetSecurity(40, moved));
    // The entry was made with kNoSecurity; the move writes the resolved secid into it.
    EXPECT_EQ(moved.m_secid, 40);
    EXPECT_FALSE(t.IsAllowed(4, 40));
    EXPECT_EQ(t.m_pending.size(), 1u);
}

// Stale marking (255 = all), erasing what stayed stale, and readers' copies.
TEST(RuleTemplateStore, StaleTemplatesAreErased) {
    CRuleTemplateStore store;
    CRuleTemplate t;
    t.PutMarket(1, Entry(0).m_rules);
    store.Put(1, t);
    store.Put(2, t);
    store.Put(3, t);
    // An id that is not in the store reads as stale, and Put leaves its template not stale.
    EXPECT_EQ(store.GetStale(9), 1);
    EXPECT_EQ(store.GetStale(1), 0);
    store.MarkStale(2);
    store.MarkStale(9);
    EXPECT_EQ(store.GetStale(2), 1);
    store.EraseStale();
    EXPECT_TRUE(store.Has(1));
    EXPECT_FALSE(store.Has(2));
    store.MarkStale(255);
    EXPECT_EQ(store.GetStale(1), 1);
    EXPECT_EQ(store.GetStale(3), 1);
    // Putting a template again clears its mark, so 3 outlives the next EraseStale while 1 is
    // removed.
    store.Put(3, t);
    store.EraseStale();
    EXPECT_FALSE(store.Has(1));
    // Security 77 has no entry, so market 1's permission 0 decides. The same question for an
    // erased template is answered with false.
    EXPECT_TRUE(store.IsAllowed(3, 1, 77));
    EXPECT_FALSE(store.IsAllowed(1, 1, 77));
    CRuleSet set;
    EXPECT_TRUE(store.GetMarket(3, 1, set));
    EXPECT_FALSE(store.GetMarket(3, 2, set));
    store.Erase(3);
    EXPECT_FALSE(store.Get(3));
    store.Put(4, t);
    store.Clear();
    EXPECT_FALSE(store.Has(4));
}

TEST(RuleTemplateStore, LookupsAndQueueingRunWithTheLockReleased) {
    // Declared before writers, so the futures are destroyed first and no writer thread can outlive
    // the store.
    CRuleTemplateStore store;
    CRuleTemplate t;
    t.PutPending(1, "SBER", Entry(0));
    store.Put(1, t);
    store.Put(5, t);
    // A writer that waits past the deadline is kept until the call returns, so
    // that a lock held wrongly fails the test instead of hanging it.
    std::vector<std::future<void>> writers;
    const auto writerGetsThrough = [&store, &writers] {
        // The destructor of a future from std::async waits for its task. Dropping it inside the
        // callback would block for good if the store still held its lock, so it goes into the
        // vector.
        writers.push_back(std::async(std::launch::async, [&store] { store.MarkStale(255); }));
        return writers.back().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    };
    bool free = false;
    EXPECT_TRUE(store.ResolvePending([&](uint8_t, std::string_view) -> std::optional<uint16_t> {
        free = writerGetsThrough();
        return 12;
    }));
    EXPECT_TRUE(free);
    CRuleSecEntry entry;
    // Both templates received the pending entry, so the move must show in 5 as well as in 1.
    EXPECT_TRUE(store.GetSecurity(5, 12, entry));
    EXPECT_FALSE(store.GetPending(5, 1, "SBER", entry));
    std::vector<uint8_t> ids;
    store.QueueTemplateEvents([&](uint8_t id) {
        ids.push_back(id);
        EXPECT_TRUE(writerGetsThrough());
    });
    // Ids arrive in ascending order, and the stale marks set by the writers do not keep a template
    // out.
    EXPECT_EQ(ids, (std::vector<uint8_t>{1, 5}));
}
