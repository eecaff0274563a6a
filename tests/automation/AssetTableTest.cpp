// A client's asset table and the security-list forwards of the automation
// interface, on a session of the test server whose cache the test fills.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "automation/ClientAssetTable.h"
#include "automation/CodeKeys.h"
#include "automation/Scripted.h"
#include "automation/SecurityQueries.h"
#include "cache/ops/SecurityOps.h"
#include "cache/positions/Asset.h"

using namespace autotest;

namespace {

// The kind decides whether the asset table serves the client: 0 is served, kClientKindMct is
// refused.
CClient Client(uint32_t id, const char* code, uint8_t kind) {
    CClient c;
    c.m_id = id;
    SetFixedChars(c.m_code, code);
    c.m_kind = kind;
    c.m_tradingFlag = 1;
    return c;
}

// The 7 in kFigMoneyOut is the same for each position, so its effect on a sum is easy to spot.
CAsset Position(int64_t opening, int64_t bought, int64_t balance) {
    CAsset a;
    CAssetFigures b;
    b[kFigOpening] = opening;
    b[kFigBought] = bought;
    b[kFigBalance] = balance;
    b[kFigMoneyOut] = 7;
    a.SetFigures(0, b);
    return a;
}

// Positions are stored under the client's id while the tests ask by code, so "C1" has to lead to 5
// before anything is found.
void Fill(CacheStores& s) {
    mdtest::FillMarket(s);
    s.clients.Put(Client(5, "C1", 0));
    s.clients.Put(Client(6, "MCT", kClientKindMct));
    s.assets.Store(5, CAssetId::Money(CurrencyIndexOf(MoneyId(1))), Position(1000, 10, 990));
    // Money 2 has no row of its own in the table.
    s.assets.Store(5, CAssetId::Money(CurrencyIndexOf(MoneyId(2))), Position(500, 0, 500));
    s.assets.Store(5, CAssetId::Security(mdtest::kShare), Position(30, 5, 35));
    // A position with nothing in it gives no row.
    s.assets.Store(5, CAssetId::Security(mdtest::kBond), CAsset());
}

}  // namespace

TEST(AssetTable, MoneyRowsThenSecurityRows) {
    Session t;
    t.Client().GetCache().Write([](CacheStores& s) { Fill(s); });
    automation::CAssetTable table;
    std::string error;
    ASSERT_EQ(automation::GetClientAssetTable(t.Client(), "C1", false, error, table), 0);
    // Four positions are stored but only two give rows: money 1 and the share. Money 2 and the
    // empty bond position are left out.
    ASSERT_EQ(table.Count(), 2u);
    EXPECT_EQ(FixedCharsView(table.rows[0].code), "MoneyFOND_MICEX");
    EXPECT_EQ(table.rows[0].figures[automation::kAssetOpening], 1000);
    EXPECT_EQ(table.rows[0].figures[automation::kAssetBalance], 990);
    EXPECT_EQ(table.rows[0].figures[automation::kAssetBought], 10);
    EXPECT_EQ(FixedCharsView(table.rows[1].code), "SBER");
    EXPECT_EQ(table.rows[1].figures[automation::kAssetBalance], 30);  // a security's opening balance
    // The pending parts count in bought.
    ASSERT_EQ(automation::GetClientAssetTable(t.Client(), "C1", true, error, table), 0);
    // 10 bought plus the 7 of kFigMoneyOut. The table was already filled by the first call, so
    // seeing 17 in row 0 also shows that the rows are replaced, not appended to.
    EXPECT_EQ(table.rows[0].figures[automation::kAssetBought], 17);
}

TEST(AssetTable, RefusedClientsAndAnEndedSession) {
    Session t;
    t.Client().GetCache().Write([](CacheStores& s) { Fill(s); });
    automation::CAssetTable table;
    // MCT is in the cache but of a refused kind, and NOBODY is not there; both get the same code,
    // and the message names the argument.
    for (const char* client : {"MCT", "NOBODY"}) {
        // Declared inside the loop so that the first client's message cannot satisfy the check for
        // the second.
        std::string error;
        EXPECT_EQ(automation::GetClientAssetTable(t.Client(), client, false, error, table), -2005);
        EXPECT_NE(error.find("szClient"), std::string::npos);
    }
    // This ends the session. C1 is served in the test above, so -2009 comes from the session and
    // not from the client.
    t.Client().OnRequestFailure();
    std::string error;
    EXPECT_EQ(automation::GetClientAssetTable(t.Client(), "C1", false, error, table), -2009);
    EXPECT_FALSE(error.empty());
}

TEST(SecurityQueries, ForwardToTheCache) {
    Session t;
    CTSClient& c = t.Client();
    c.GetCache().Write([](CacheStores& s) {
        mdtest::FillMarket(s);
        s.clients.Put(Client(5, "C1", 0));
    });
    std::vector<CDepositEntry> deposits;
    std::string error;
    // A selection has two parts joined by a colon, as in "*:SBER" below. A text without one is
    // refused, and the message quotes it.
    EXPECT_EQ(automation::SelectSecurities(c, "NOCOLON", deposits, error), -2005);
    EXPECT_NE(error.find("NOCOLON"), std::string::npos);
    std::vector<CRightsEntry> rights;
    EXPECT_EQ(automation::GetClientPositionsBySecList(c, "C1", "*:SBER", rights, error), 0);
    ASSERT_EQ(rights.size(), 1u);
    uint8_t decimals = 0;
    int32_t first = 0, second = 0;
    // Cleared so that the check after the next call sees only what that call wrote.
    error.clear();
    EXPECT_EQ(automation::GetSecurityParams(c, "SBER", 0, error, decimals, first, second), -2005);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(automation::GetReserved(c, 1, 2, 3, 4, 5, 6, 7, 8), 0);
}

TEST(CodeKeys, EitherCodeAndTheSortedIds) {
    // Two keys match when their number pairs are equal and at least one of the two codes agrees.
    // The pair alone is not enough, and two empty codes do not count as agreeing.
    const automation::CodeKey a{{1, 2}, "SBER", "Sber"};
    EXPECT_TRUE(automation::SameCodeKey(a, {{1, 2}, "SBER", "other"}));
    EXPECT_TRUE(automation::SameCodeKey(a, {{1, 2}, "OTHER", "Sber"}));
    // Both codes agree here, but 3 against 2 in the pair is enough to tell the keys apart.
    EXPECT_FALSE(automation::SameCodeKey(a, {{1, 3}, "SBER", "Sber"}));
    EXPECT_FALSE(automation::SameCodeKey({{1, 2}, "", ""}, {{1, 2}, "", ""}));  // nothing given matches nothing
    std::vector<uint16_t> ids{5, 3, 5, 1};
    std::set<uint16_t> set;
    // The vector is rewritten in place: the four entries 5, 3, 5, 1 become 1, 3, 5.
    automation::SortUniqueIds(ids, set);
    EXPECT_EQ(ids, (std::vector<uint16_t>{1, 3, 5}));
}
