// The cache's server messages, EDP rates, per-client change counts, order
// counters and password results.
#include <gtest/gtest.h>

#include "cache/CacheStores.h"
#include "model/FixedChars.h"

using namespace qxa;

namespace {

TEST(CacheMessages, NoMessageOutsideTheList) {
    CacheStores cache;
    CServerMessage m;
    m.text = "kept";
    EXPECT_EQ(cache.messages.AddMessage(m), 0);
    EXPECT_EQ(cache.messages.AddMessage(m), 1);
    CServerMessage out;
    out.text = "untouched";
    EXPECT_FALSE(cache.messages.GetMessageAt(-1, &out));
    EXPECT_FALSE(cache.messages.GetMessageAt(2, &out));
    EXPECT_EQ(out.text, "untouched");
    EXPECT_TRUE(cache.messages.GetMessageAt(1, &out));
    EXPECT_EQ(out.text, "kept");
    cache.Clear();
    EXPECT_EQ(cache.messages.GetMessageCount(), 0u);
}

CEdpRate Rate(const char* code, int32_t value) {
    CEdpRate r;
    SetFixedChars(r.code, code);
    r.rate = value;
    return r;
}

TEST(CacheEdpRates, OneRecordPerCodeOfAnyLetterCase) {
    CacheStores cache;
    cache.edpRates.PutEdpRate(Rate("USD", 1));
    cache.edpRates.PutEdpRate(Rate("usd", 2));
    cache.edpRates.PutEdpRate(Rate("EUR", 3));
    EXPECT_EQ(cache.edpRates.GetEdpRecord("Usd")->rate, 2);
    EXPECT_EQ(cache.edpRates.GetEdpRecord("EUR")->rate, 3);
    EXPECT_FALSE(cache.edpRates.GetEdpRecord("US"));
    EXPECT_FALSE(cache.edpRates.GetEdpRecord(nullptr));
    EXPECT_EQ(cache.edpRates.GetUnresolvedEdpRateCount(), 2u);
    cache.Clear();
    EXPECT_FALSE(cache.edpRates.GetEdpRecord("EUR"));
}

TEST(CacheCounters, CountChangesPerClientAndQueuePasswordResults) {
    CacheStores cache;
    EXPECT_EQ(cache.idCounters.GetIdCounter(5), 0u);
    EXPECT_EQ(cache.idCounters.IncIdCounter(5), 1u);
    EXPECT_EQ(cache.idCounters.IncIdCounter(5), 2u);
    EXPECT_EQ(cache.idCounters.IncIdCounter(6), 1u);
    EXPECT_TRUE(cache.events.PutPasswordResultEvent(3, "done", 256));
    EXPECT_EQ(cache.events.GetQueuedEventCount(), 1u);
    cache.Clear();
    EXPECT_EQ(cache.idCounters.GetIdCounter(5), 0u);
}

TEST(CacheCounters, OrderCountersByKindGroup) {
    struct Case {
        uint8_t stored;
        uint8_t sameGroup;
    } cases[] = {{1, 26}, {10, 1}, {4, 4}, {5, 27}, {14, 15}, {7, 18}, {16, 17}, {20, 20}, {21, 21}};
    for (const Case& k : cases) {
        COrderCounters c;
        c.AddOrderKindCount(k.stored, 1);
        c.AddOrderKindCount(k.stored, 1);
        EXPECT_EQ(c.GetOrderCount(k.sameGroup), 2u) << int(k.stored);
        c.AddOrderKindCount(k.sameGroup, static_cast<uint32_t>(-1));
        EXPECT_EQ(c.GetOrderCount(k.stored), 1u) << int(k.stored);
    }
    COrderCounters c;
    c.AddOrderKindCount(2, 1);  // not counted
    c.AddOrderKindCount(1, 1);
    EXPECT_EQ(c.GetOrderCount(2), 0u);
    EXPECT_EQ(c.GetOrderCount(4), 0u);
    EXPECT_EQ(c.GetOrderCount(26), 1u);
}

}  // namespace
