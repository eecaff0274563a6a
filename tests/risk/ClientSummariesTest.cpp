// The clients' portfolio summaries from the cache's positions, the mct
// clients' margin summaries, and their snapshots timed by a clock the test
// drives.
#include <gtest/gtest.h>

#include "risk/ClientSummaries.h"
#include "risk/MarginAmounts.h"
#include "risk/Snapshots.h"
#include "risk/SummaryFixtures.h"

using namespace qxa;
using namespace summarytest;

namespace {

class ClientSummaries : public ::testing::Test {
protected:
    void SetUp() override {
        FillSummaries(stores);
        FillTemplates(templates);
    }
    CacheStores stores;
    CRiskTemplateStore templates;
};

}  // namespace

// The spot client's share under the template, its money; the position whose
// security the cache does not hold and the one of market 4 are left out.
TEST_F(ClientSummaries, EntriesOfTheSecuritiesAndTheMoney) {
    SummaryEntries entries;
    ASSERT_TRUE(BuildClientSummaries(stores, templates, kSpot, entries));
    ASSERT_EQ(entries.size(), 2u);
    const CPortfolioSummaryEntry& share = entries.at(CMarketIdKey(kRur, kShare));
    EXPECT_EQ(share.GetBalance(), 10);
    EXPECT_EQ(share.GetOpening(), 8);
    EXPECT_EQ(share.GetPendingBuy(), 2);
    EXPECT_EQ(share.curPrice, 1000u);
    EXPECT_DOUBLE_EQ(share.longFactor, 0.8);
    EXPECT_DOUBLE_EQ(share.coefLong, 0.5);
    EXPECT_EQ(share.tradeable, 1);
    EXPECT_EQ(share.longable, 1);
    const CPortfolioSummaryEntry& money = entries.at(CMarketIdKey(kRur, kSummaryMoneyEntryId));
    EXPECT_EQ(money.GetBalance(), 90000);  // 100000 - 10000, recomputed

    EXPECT_FALSE(BuildClientSummaries(stores, templates, kNoPositions, entries));
    EXPECT_FALSE(BuildClientSummaries(stores, templates, 77, entries));
}

// The summary row of the spot client, worked by hand: V = 100, d 0.8, u 1.
TEST_F(ClientSummaries, TheRowOfAClient) {
    std::map<uint32_t, CPortfolioSummaryRow> rows;
    ASSERT_TRUE(BuildClientSummaryRecord(stores, templates, rows, kSpot));
    const CPortfolioSummaryRow& row = rows.at(kSpot);
    EXPECT_EQ(FixedCharsView(row.code), "C1");
    EXPECT_EQ(row.currency, kRur);
    EXPECT_EQ(row.figures[2], 100720);  // 8 x 90 + 100000 at the start
    EXPECT_EQ(row.figures[3], 91000);   // 10 x 100 + 90000
    EXPECT_EQ(row.figures[4], 90000);
    EXPECT_EQ(row.figures[6], 90800);   // 10 x 0.8 x 100 + 90000
    EXPECT_EQ(row.figures[7], 90760);   // (8 - 2 x 0.2) x 100 + 90000
    EXPECT_EQ(row.figures[13], 90280);  // less the worst risk, 12 x 0.8 x 0.5 x 100
    EXPECT_EQ(row.figures[19], 50);     // (1000 - 950) x 0.1 x 10

    // A client without positions has a row of zero figures; an unknown one none.
    ASSERT_TRUE(BuildClientSummaryRecord(stores, templates, rows, kNoPositions));
    EXPECT_EQ(rows.at(kNoPositions).figures[3], 0);
    EXPECT_FALSE(BuildClientSummaryRecord(stores, templates, rows, 77));
    EXPECT_EQ(rows.count(77), 0u);
}

// The mct client's margin summary: 100 at 150.00 from 140.00, point cost 1,
// rates 1, long rate 0.5.
TEST_F(ClientSummaries, TheMarginSummaryOfAnMctClient) {
    std::map<uint32_t, CMarginSummary> rows;
    BuildMctSnapshot(stores, templates, rows);
    ASSERT_EQ(rows.size(), 1u);
    const CMarginSummary& m = rows.at(kMctClient);
    EXPECT_DOUBLE_EQ(m.openingVariation, 100000);  // 100 x (15000 - 14000)
    EXPECT_DOUBLE_EQ(m.equity, 10100000);
    EXPECT_DOUBLE_EQ(m.requirement, 750000);  // 100 x 15000 x 0.5
    EXPECT_DOUBLE_EQ(m.requirementShare, 750000.0 / 10100000 * 100);
    EXPECT_DOUBLE_EQ(m.requirementWithOrders, 750000);  // selling 30 lowers nothing
    EXPECT_DOUBLE_EQ(m.freeMargin, 9350000);
    EXPECT_EQ(m.longOpeningValue, 1400000);
    EXPECT_EQ(m.longPositionValue, 1500000);

    int64_t amount = -1;
    EXPECT_TRUE(GetClientMarginAmount(stores, templates, kMctClient, kMct, amount, true));
    EXPECT_EQ(amount, 70);  // 100 held, 30 offered
    amount = -1;
    EXPECT_TRUE(GetClientMarginAmount(stores, templates, kMctClient, kShare, amount, true));
    EXPECT_EQ(amount, -1);  // no such position: left as it was
    EXPECT_TRUE(GetClientMarginAmount(stores, templates, kMctClient, kShare, amount, false));
    EXPECT_EQ(amount, 10100000);  // 10000000 - 0 + the variation 100000
    EXPECT_FALSE(GetClientMarginAmount(stores, templates, kSpot, kMct, amount, false));
}

namespace {

class Snapshots : public ::testing::Test {
protected:
    void SetUp() override {
        cache.Write([](CacheStores& s) { FillSummaries(s); });
        FillTemplates(templates);
    }
    int64_t SpotMoney() {
        std::map<uint32_t, CPortfolioSummaryRow> rows;
        EXPECT_TRUE(GetSummarySnapshot(cache, templates, rows, clock));
        return rows.count(kSpot) ? rows.at(kSpot).figures[4] : -1;
    }
    void SetSpotMoney(int64_t amount) {
        cache.Write([amount](CacheStores& s) {
            s.assets.Store(kSpot, CAssetId::Money(CurrencyIndex(kRur)), AssetWith(0, Figures(amount, 0, 0, amount)));
        });
    }

    CTSCache cache{nullptr};
    CRiskTemplateStore templates;
    uint32_t now = 1000;
    SnapshotClock clock = [this] { return now; };
};

}  // namespace

TEST_F(Snapshots, TheSummariesAreReusedFor5000MsThenRebuilt) {
    std::map<uint32_t, CPortfolioSummaryRow> rows;
    ASSERT_TRUE(GetSummarySnapshot(cache, templates, rows, clock));
    EXPECT_EQ(rows.count(kSpot), 1u);
    EXPECT_EQ(rows.count(kMember3), 1u);
    EXPECT_EQ(rows.count(kMctClient), 0u);  // mct clients have margin summaries
    EXPECT_EQ(rows.at(kSpot).figures[4], 90000);

    SetSpotMoney(50000);
    now = 1000 + 4999;
    EXPECT_EQ(SpotMoney(), 90000);  // the map of the last build
    now = 1000 + 5000;
    EXPECT_EQ(SpotMoney(), 50000);
    // The new build's tick counts from then on.
    SetSpotMoney(70000);
    now = 6000 + 4999;
    EXPECT_EQ(SpotMoney(), 50000);
}

// The first call builds, whatever the tick: a tick of 0 is not taken for a
// build at 0. Across the counter's wrap the age is still the difference.
TEST_F(Snapshots, TheFirstCallBuildsAndTheTickWraps) {
    now = 0;
    EXPECT_EQ(SpotMoney(), 90000);
    cache.Clear(false);
    cache.Write([](CacheStores& s) { FillSummaries(s); });
    SetSpotMoney(20000);
    now = 0xFFFFF000u;
    EXPECT_EQ(SpotMoney(), 20000);
    SetSpotMoney(30000);
    now = 0x00000010u;  // 4112 ms later
    EXPECT_EQ(SpotMoney(), 20000);
    now = 0x00000400u;  // 5120 ms later
    EXPECT_EQ(SpotMoney(), 30000);
}

// The cache's Clear empties a snapshot with the session: the next call builds
// from what the cache holds now, even within 5000 ms.
TEST_F(Snapshots, TheCachesClearEmptiesThem) {
    EXPECT_EQ(SpotMoney(), 90000);
    std::map<uint32_t, CMarginSummary> margins;
    ASSERT_TRUE(GetMctSnapshot(cache, templates, margins, clock));
    EXPECT_EQ(margins.size(), 1u);

    cache.Clear(false);
    std::map<uint32_t, CPortfolioSummaryRow> rows;
    EXPECT_FALSE(GetSummarySnapshot(cache, templates, rows, clock));
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(GetMctSnapshot(cache, templates, margins, clock));
    EXPECT_TRUE(margins.empty());
}

TEST_F(Snapshots, TheMctSummariesAreReusedFor5000MsThenRebuilt) {
    std::map<uint32_t, CMarginSummary> margins;
    ASSERT_TRUE(GetMctSnapshot(cache, templates, margins, clock));
    EXPECT_DOUBLE_EQ(margins.at(kMctClient).openingMoney, 10000000);
    cache.Write([](CacheStores& s) { s.margins.SetMoney(kMctClient, kMarginOpeningMoney, 20000000, 0, 0, 0, false); });
    now += 4999;
    GetMctSnapshot(cache, templates, margins, clock);
    EXPECT_DOUBLE_EQ(margins.at(kMctClient).openingMoney, 10000000);
    now += 1;
    GetMctSnapshot(cache, templates, margins, clock);
    EXPECT_DOUBLE_EQ(margins.at(kMctClient).openingMoney, 20000000);
}
