// The position operations without a caller in the library: rescaling, money
// rows, roll-over, sums over membership and the walk of market-1 positions.
#include <gtest/gtest.h>

#include <vector>

#include "Securities.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/PositionOps.h"

namespace qxa::test {
namespace {

// Figures are placed by position: the first four are opening, bought, sold and balance. The tests
// expect every place left out of the list to be zero, so the list may be short but must not hold
// more figures than the block.
CAssetFigures Block(std::initializer_list<int64_t> figures) {
    CAssetFigures b;
    std::size_t i = 0;
    for (const int64_t f : figures) b[i++] = f;
    return b;
}

TEST(AssetFigures, RescaleByAHundredthRoundsHalfAwayFromZero) {
    struct Case {
        bool clearTrading;
        bool convert;
        CAssetFigures expected;
    };
    // Expected results differ by figure. With convert, 150 gives 2, but 250 gives -3 and the tenth
    // figure 651 gives -7: bought, sold and the last figure change sign as well as scale. The
    // fifth to ninth figures come out as zero in all four cases, even with both flags off, while
    // clearTrading also zeroes bought, sold and the tenth.
    const CAssetFigures start = Block({150, 250, -350, 49, 1, 2, 3, 4, 5, 651});
    const Case cases[] = {
        {false, true, Block({2, -3, 4, 0, 0, 0, 0, 0, 0, -7})},  // 1.5 -> 2, -2.5 -> -3, 3.5 -> 4, 0.49 -> 0
        {true, true, Block({2, 0, 0, 0})},
        {true, false, Block({150, 0, 0, 49})},
        {false, false, Block({150, 250, -350, 49, 0, 0, 0, 0, 0, 651})},
    };
    for (const Case& c : cases) {
        CAssetFigures f = start;
        f.Rescale(c.clearTrading, c.convert);
        EXPECT_EQ(f, c.expected) << c.clearTrading << c.convert;
    }
    // A position passes the same flags on to its registers. The commission is scaled but keeps its
    // sign: -250 becomes -2.5 and rounds to -3.
    CAsset asset;
    asset.SetFigures(1, start);
    asset.commission = -250;
    asset.Rescale(false, true);
    EXPECT_EQ(asset.GetFigures(1), cases[0].expected);
    EXPECT_EQ(asset.commission, -3);
}

TEST(Asset, RollOverListsTheMovedRegistersAndDropsEmptyOnes) {
    // Each change holds the register, its old opening and the balance that becomes the new
    // opening. Register 0 has 10 + 5 - 3 = 12 and is listed. Register 1 opens and closes at 7, so
    // it is not listed. Register 2 ends at 0, so it is listed and then dropped, because an
    // all-zero block is not stored.
    CAsset asset;
    asset.SetFigures(0, Block({10, 5, 3, 12}));
    asset.SetFigures(1, Block({7, 0, 0, 7}));
    asset.SetFigures(2, Block({4, 0, 4, 0}));
    asset.operationsValue = 9;
    std::vector<CRollOverChange> changes;
    asset.RollOver(&changes);
    EXPECT_EQ(changes, (std::vector<CRollOverChange>{{0, 10, 12}, {2, 4, 0}}));
    EXPECT_EQ(asset.GetFigures(0), Block({12, 0, 0, 12}));
    EXPECT_EQ(asset.Registers().count(2), 0u);
    EXPECT_EQ(asset.operationsValue, 0);
    asset.RollOver(nullptr);  // nothing to list, nothing moves
    EXPECT_EQ(asset.GetFigures(1), Block({7, 0, 0, 7}));
}

TEST(Asset, MoneyRowsAndBoughtSold) {
    CAsset asset;
    // The first number of a row goes to the commission, the other six to the first six figures of
    // register 1. The balance is added as the row gives it and not worked out from the rest: 110 +
    // 1 = 111, although 100 + 10 - 20 would be 90.
    asset.AddMoneyRow({5, 100, 10, 20, 110, 1, 2});
    asset.AddMoneyRow({1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(asset.commission, 6);
    EXPECT_EQ(asset.GetFigures(1), Block({101, 11, 21, 111, 2, 3}));
    // This raises bought or sold alone and leaves the balance at 0, unlike a trade. A zero
    // quantity must not create a register, as the check on register 4 shows.
    asset.AddBoughtSold(3, true, 4);
    asset.AddBoughtSold(3, false, 6);
    asset.AddBoughtSold(4, true, 0);
    EXPECT_EQ(asset.GetFigures(3), Block({0, 4, 6}));
    EXPECT_EQ(asset.Registers().count(4), 0u);
}

class Membership : public ::testing::Test {
protected:
    // Clients 1 and 2 are members of aggregate 10, and client 2 is also in aggregate 11. The
    // openings of 100, 200 and 1000 differ so that a sum shows whose positions went into it.
    void SetUp() override {
        FillLists(s);
        ASSERT_TRUE(PutSecurity(s, Record(kShare, 1, "SBER")));
        ASSERT_TRUE(PutSecurity(s, Record(kFuture, 4, "RIZ6", "Future", {4})));
        for (const auto& [id, type] : std::vector<std::pair<uint32_t, uint8_t>>{{1, 0}, {2, 0}, {10, 3}, {11, 2}}) {
            CClient c;
            c.m_id = id;
            c.m_accountType = type;
            PutClient(s, c);
        }
        for (const uint32_t member : {1u, 2u}) PutClientBelongs(s, member, 10, true);
        PutClientBelongs(s, 2, 11, true);
        for (const uint32_t client : {1u, 2u}) {
            CAsset a;
            a.SetFigures(1, Block({100 * client}));
            s.assets.Store(client, CAssetId::Security(kShare), a);
            s.assets.Store(client, Money1(), a);
            // A second currency, so that the money walk has a row it must pass over.
            s.assets.Store(client, CAssetId::Money(CurrencyIndex(Money1().Id() + 1)), a);
            s.assets.Store(client, CAssetId::Security(kFuture), a);
        }
        CAsset own;
        own.SetFigures(1, Block({1000}));
        s.assets.Store(10, CAssetId::Security(kShare), own);
    }
    static CAssetId Money1() { return CAssetId::Money(CurrencyIndexOf(MoneyId(1))); }
    static constexpr uint16_t kShare = 7;
    static constexpr uint16_t kFuture = 20;
    CacheStores s;
};

TEST_F(Membership, SumsOverMembersAndOwners) {
    CAsset sum;
    // 100 + 200 gives 300. The aggregate's own 1000 is not part of the sum over its members.
    EXPECT_TRUE(SumMemberAssets(s, 10, kShare, sum, true, true));
    EXPECT_EQ(sum.GetOpeningBalance(1), 300);
    CAsset money;
    // The call returns true even though the opening stays 0, so true does not mean that the sum
    // holds anything.
    EXPECT_TRUE(SumMemberAssets(s, 10, Money1().Id(), money, false, true));
    EXPECT_EQ(money.GetOpeningBalance(1), 0);  // money skipped
    // Client 1 has no members, which gives false.
    EXPECT_FALSE(SumMemberAssets(s, 1, kShare, sum, true, false));

    CAsset group;
    // Client 2 is counted once for each aggregate it shares: 100 + 200 through 10 and 200 again
    // through 11.
    EXPECT_TRUE(SumGroupAssets(s, 2, kShare, group, true, false));
    EXPECT_EQ(group.GetOpeningBalance(1), 300 + 200);  // aggregates 10 (1 and 2) and 11 (2)
    CAsset owners;
    EXPECT_TRUE(SumOwnerAssets(s, 1, kShare, owners, true, false));
    EXPECT_EQ(owners.GetOpeningBalance(1), 1000);  // aggregate 10's own position
    EXPECT_FALSE(SumOwnerAssets(s, 10, kShare, owners, true, false));
    CAsset none;
    EXPECT_FALSE(s.assets.AddAssetTo(1, 99, none, true));
}

TEST_F(Membership, OwnersOfASubtypeAndRemovingAnAggregate) {
    struct Case {
        uint32_t client;
        uint8_t mode;
        bool has;
    };
    // Mode 0 accepts either aggregate. Mode 1 accepts aggregate 10, whose account type is 3, and
    // mode 2 does not, so client 1 fails it while client 2 passes through aggregate 11 of type 2.
    // Client 10 is an aggregate without an owner.
    for (const Case c : {Case{1, 0, true}, Case{1, 1, true}, Case{1, 2, false}, Case{2, 2, true}, Case{10, 0, false}}) {
        EXPECT_EQ(HasOwnerOfSubtype(s, c.client, c.mode), c.has) << c.client << " " << int(c.mode);
        EXPECT_EQ(HasAggregateOfKind(s, c.client, c.mode), c.has);
    }
    // Removal has to clear both directions of the link: client 1 loses its owner and aggregate 10
    // its member list, while client 2 stays in 11.
    s.belongs.RemoveAggregate(10);
    EXPECT_FALSE(HasOwnerOfSubtype(s, 1, 0));
    EXPECT_TRUE(s.belongs.GetAggregateMembers(10).empty());
    EXPECT_TRUE(s.belongs.Belongs(2, 11));
    CClient first;
    EXPECT_TRUE(GetFirstMemberClient(s, 11, first));
    EXPECT_EQ(first.m_id, 2u);
    EXPECT_FALSE(GetFirstMemberClient(s, 10, first));
}

TEST_F(Membership, Market1PositionsOnly) {
    // The walk takes its position from client and id, so both are set again before the second
    // walk. Securities start from 65535 and money from 255. Client 2 holds the same share, yet one
    // id is expected: the walk stays within client 1.
    int32_t client = 1;
    uint16_t id = 65535;
    CAsset out;
    std::vector<uint16_t> securities;
    while (GetNextMarket1Asset(s, client, id, out, true)) securities.push_back(id);
    EXPECT_EQ(securities, (std::vector<uint16_t>{kShare}));  // not the future of market 4
    client = 1;
    id = 255;
    std::vector<uint16_t> money;
    while (GetNextMarket1Asset(s, client, id, out, false)) money.push_back(id);
    EXPECT_EQ(money, (std::vector<uint16_t>{Money1().Id()}));  // not the other currency
}

}  // namespace
}  // namespace qxa::test
