// The cache's server messages, EDP rates, per-client change counts and
// password results.
#include <gtest/gtest.h>

#include "cache/TSCache.h"
#include "model/FixedChars.h"

using namespace qxa;

namespace {

TEST(CacheMessages, NoMessageOutsideTheList) {
    CTSCache cache(nullptr);
    CServerMessage m;
    m.text = "kept";
    EXPECT_EQ(cache.AddMessage(m), 0);
    EXPECT_EQ(cache.AddMessage(m), 1);
    CServerMessage out;
    out.text = "untouched";
    EXPECT_FALSE(cache.GetMessageAt(-1, &out));
    EXPECT_FALSE(cache.GetMessageAt(2, &out));
    EXPECT_EQ(out.text, "untouched");
    EXPECT_TRUE(cache.GetMessageAt(1, &out));
    EXPECT_EQ(out.text, "kept");
    cache.Clear(false);
    EXPECT_EQ(cache.GetMessageCount(), 0u);
}

CEdpRate Rate(const char* code, int32_t value) {
    CEdpRate r;
    SetFixedChars(r.code, code);
    r.rate = value;
    return r;
}

TEST(CacheEdpRates, OneRecordPerCodeOfAnyLetterCase) {
    CTSCache cache(nullptr);
    cache.PutEdpRate(Rate("USD", 1));
    cache.PutEdpRate(Rate("usd", 2));
    cache.PutEdpRate(Rate("EUR", 3));
    EXPECT_EQ(cache.GetEdpRecord("Usd")->rate, 2);
    EXPECT_EQ(cache.GetEdpRecord("EUR")->rate, 3);
    EXPECT_FALSE(cache.GetEdpRecord("US"));
    EXPECT_FALSE(cache.GetEdpRecord(nullptr));
    EXPECT_EQ(cache.GetUnresolvedEdpRateCount(), 2u);
    cache.Clear(false);
    EXPECT_FALSE(cache.GetEdpRecord("EUR"));
}

TEST(CacheCounters, CountChangesPerClientAndQueuePasswordResults) {
    CTSCache cache(nullptr);
    EXPECT_EQ(cache.GetIdCounter(5), 0u);
    EXPECT_EQ(cache.IncIdCounter(5), 1u);
    EXPECT_EQ(cache.IncIdCounter(5), 2u);
    EXPECT_EQ(cache.IncIdCounter(6), 1u);
    EXPECT_TRUE(cache.PutPasswordResultEvent(3, "done", 256));
    EXPECT_EQ(cache.GetQueuedEventCount(), 1u);
    cache.Clear(false);
    EXPECT_EQ(cache.GetIdCounter(5), 0u);
}

}  // namespace
