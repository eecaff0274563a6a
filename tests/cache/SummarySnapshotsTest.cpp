// The cache's store of the clients' last summaries: its age by the tick, and
// the cache's Clear, which empties it with the session it describes.
#include <gtest/gtest.h>

#include "cache/stores/CacheStores.h"

using namespace qxa;

TEST(SummarySnapshots, FreshForLessThanTheAgeFromItsBuild) {
    CTimedSnapshot<CPortfolioSummaryRow> snapshot;
    EXPECT_FALSE(snapshot.IsFresh(0, 5000));  // never built, also at tick 0
    snapshot.builtAt = 0xFFFFF000u;
    EXPECT_TRUE(snapshot.IsFresh(0xFFFFF000u, 5000));
    EXPECT_TRUE(snapshot.IsFresh(0x00000387u, 5000));   // 4999 ms later, across the wrap
    EXPECT_FALSE(snapshot.IsFresh(0x00000388u, 5000));  // 5000 ms later
}

TEST(SummarySnapshots, TheStoresClearEmptiesBoth) {
    CacheStores stores;
    stores.snapshots.summaries.rows[1].clientId = 1;
    stores.snapshots.summaries.builtAt = 100;
    stores.snapshots.mct.rows[2].clientId = 2;
    stores.snapshots.mct.builtAt = 200;
    stores.Clear();
    EXPECT_TRUE(stores.snapshots.summaries.rows.empty());
    EXPECT_FALSE(stores.snapshots.summaries.builtAt);
    EXPECT_TRUE(stores.snapshots.mct.rows.empty());
    EXPECT_FALSE(stores.snapshots.mct.builtAt);
}
