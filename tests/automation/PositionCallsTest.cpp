// The holdings table and the limits record from replies written out by hand,
// the position list and the securities of a set of markets from the cache, the
// security initialisation call and the obsolete calls.
#include <gtest/gtest.h>

#include "Scripted.h"
#include "automation/HoldingsTables.h"
#include "automation/ObsoleteCalls.h"
#include "automation/PositionList.h"
#include "automation/SecInitCall.h"
#include "automation/SecuritiesByMarkets.h"
#include "cache/positions/Asset.h"
#include "cache/securities/SecurityStore.h"
#include "common/CurrencyDict.h"
#include "common/ProcessSwitches.h"
#include "model/FixedChars.h"
#include "model/MarketBits.h"
#include "tradeclient/requests/HoldingsRequests.h"
#include "tradeclient/transactions/TransactionOps.h"

using namespace autotest;
using namespace qxa::automation;

namespace {

// Runs the position, security and initialisation calls against a logged-in test session, then
// compares the result code, the error text and the records handed back. The fixture fills the
// cache with a market and two clients before each test. Tests of requests set the replies before
// the call and read back afterwards what was sent; tests of cached data store assets or use the
// filled market instead. Several tests set the abort event, which must be reset before a later
// call on the same session can get through.
constexpr uint32_t kClient = 300;

// Opening and balance get the same number, so a test that uses this helper cannot tell which of
// the two a call reads.
CAsset Registers(std::initializer_list<std::pair<uint32_t, int64_t>> openings) {
    CAsset a;
    for (const auto& [reg, opening] : openings) {
        CAssetFigures f;
        f[kFigOpening] = opening;
        f[kFigBalance] = opening;
        a.SetFigures(reg, f);
    }
    return a;
}

class PositionCalls : public ::testing::Test {
protected:
    // The session member is built before this runs, so the login is already done and the cache can
    // be written at once.
    void SetUp() override {
        LanguageSwitch = 1;
        CurrencyDictionary().LoadPredefined();
        // The replies carry the extras and the limits.
        t.Client().SetStartupFlags(kStartupFlagExtras | kStartupFlagLimits);
        // Client 300 is C1 and client 301 is M1, of the kind that the holdings and limits calls
        // refuse but the position list accepts. One object serves for both, so a field set for C1
        // and not set again carries over to M1.
        t.Client().GetCache().Write([](CacheStores& s) {
            mdtest::FillMarket(s);
            CClient client;
            client.m_id = kClient;
            SetFixedChars(client.m_code, "C1");
            s.clients.Put(client);
            client.m_id = 301;
            client.m_kind = kClientKindMct;
            SetFixedChars(client.m_code, "M1");
            s.clients.Put(client);
        });
    }
    // The switch is global and outlives the fixture, so it is put back for tests that run later in
    // the same process.
    void TearDown() override { LanguageSwitch = 0; }
    Session t;
    std::string error;
};

}  // namespace

// The money block, a record of SBER with every part, one of a security the
// cache does not know (left out), and the end of the list.
TEST_F(PositionCalls, TheHoldingsTableFromARepliedList) {
    t.Script(RQ_CLIENT_HOLDINGS);
    // Eight amounts in hundredths: 100000 becomes 1000.0 and 50 becomes 0.5.
    const Bytes money = J({P(100000), P(2000), P(300), P(4000), P(50), P(600), P(7000), P(80)});
    // The scales differ within the record: 1050 is a margin of 10.50 in hundredths, while 12345 is
    // a rate of 0.12345, divided by 100000. Eight more values follow the byte 0x0F; the record
    // below has 0 in that place and ends there.
    const Bytes sber =
        J({P(kClient), W(mdtest::kShare), P(1),   P(2), P(3), P(4), P(5),   P(6),  P(7),  P(8),  P(1050), P(0),
           P(0),       P(12345),          {0x0F}, P(3), P(0), P(9), P(250), P(11), P(12), P(13), P(500)});
    // Though it yields no row, this record must be read to its last byte, or the end marker behind
    // it would not be found.
    const Bytes unknown = J(
        {P(kClient), W(mdtest::kUnknown), P(1), P(2), P(3), P(4), P(5), P(6), P(7), P(8), P(9), P(0), P(0), P(0), {0}});
    t.Reply(RQ_CLIENT_HOLDINGS, {J({money, sber, unknown, {0x18}})});
    HoldingsTable table;
    ASSERT_EQ(GetClientHoldingsTable(t.Client(), "C1", false, error, table), 0) << error;
    // Kind 0, client 300, all securities.
    const std::vector<Bytes> asked = t.Sent(RQ_CLIENT_HOLDINGS);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], J({{0}, P(kClient), W(65535)}));
    EXPECT_EQ(table.clientCode, "C1");
    EXPECT_EQ(table.money, (std::array<double, 8>{1000.0, 20.0, 3.0, 40.0, 0.5, 6.0, 70.0, 0.8}));
    ASSERT_EQ(table.rows.size(), 1u);
    const HoldingsTableRow& row = table.rows[0];
    EXPECT_EQ(row.secCode, "SBER");
    EXPECT_EQ(row.shortName, "Sber");
    // The record holds eight counts, 1 to 8, and the first six land here.
    EXPECT_EQ(row.quantities, (std::array<int64_t, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_DOUBLE_EQ(row.varMargin, 10.50);
    EXPECT_EQ(row.expirationPos, 3);
    EXPECT_EQ(row.extra6, 9);
    EXPECT_DOUBLE_EQ(row.optMargin, 2.50);
    EXPECT_EQ(row.netto, 11);
    EXPECT_EQ(row.sellSpotLimit, 12);
    EXPECT_EQ(row.usedSellSpotLimit, 13);
    EXPECT_DOUBLE_EQ(row.kgo, 5.00);
    EXPECT_DOUBLE_EQ(row.rate, 0.12345);

    // With the cache flag the open buys and sells are the cached bought and sold of T0.
    t.Client().GetCache().Write([](CacheStores& s) {
        // Bought and sold differ from the 5 and 6 of the reply, so the result shows which source
        // was used.
        CAsset a;
        CAssetFigures f;
        f[kFigBought] = 50;
        f[kFigSold] = 60;
        a.SetFigures(kRegisterT0, f);
        s.assets.Store(kClient, CAssetId::Security(mdtest::kShare), a);
    });
    ASSERT_EQ(GetClientHoldingsTable(t.Client(), "C1", true, error, table), 0) << error;
    ASSERT_EQ(table.rows.size(), 1u);
    // The first four quantities still come from the reply; 50 and 60 have taken the places of 5
    // and 6.
    EXPECT_EQ(table.rows[0].quantities, (std::array<int64_t, 6>{1, 2, 3, 4, 50, 60}));
}

TEST_F(PositionCalls, TheLimitsRecordIsTheFirstRecordScaled) {
    t.Script(RQ_CLIENT_LIMITS);
    // Coverage is in tenths, so 125 gives 12.5, and liquidity is divided by 100000, so 250000
    // gives 2.5.
    Bytes record = J({P(kClient), P(1), P(2), P(3), P(4), W(125), P(250000)});
    // Fifteen amounts in hundredths, 100 to 1500, which come out as 1 to 15. Each one differs, so
    // a swapped or skipped field would show.
    for (int64_t i = 1; i <= 15; ++i) record = J({record, P(i * 100)});
    t.Reply(RQ_CLIENT_LIMITS, {J({record, {0x18}})});
    ClientLimitsRecord out;
    ASSERT_EQ(GetClientLimitsRecord(t.Client(), "C1", error, out), 0) << error;
    EXPECT_EQ(t.Sent(RQ_CLIENT_LIMITS).at(0), P(kClient));
    EXPECT_EQ(out.clientCode, "C1");
    EXPECT_DOUBLE_EQ(out.coverage, 12.5);
    EXPECT_DOUBLE_EQ(out.liquidityC, 2.5);
    for (std::size_t i = 0; i < 15; ++i) EXPECT_DOUBLE_EQ(out.amounts[i], double(i + 1)) << i;
}

TEST_F(PositionCalls, HoldingsAndLimitsRefuseUnknownAndMultiCurrencyClients) {
    t.Script(RQ_CLIENT_HOLDINGS);
    t.Script(RQ_CLIENT_LIMITS);
    HoldingsTable table;
    ClientLimitsRecord record;
    // An unknown code, a multi-currency client and an empty code get the same answer, which names
    // the parameter and not the reason.
    for (const char* client : {"NOSUCH", "M1", ""}) {
        EXPECT_EQ(GetClientHoldingsTable(t.Client(), client, false, error, table), -2005);
        EXPECT_EQ(error, "{8} Invalid parameter 'szClient'.");
        EXPECT_EQ(GetClientLimitsRecord(t.Client(), client, error, record), -2005);
        EXPECT_EQ(error, "{8} Invalid parameter 'szClient'.");
    }
    // C1 is a valid client, so -2009 here can come only from the abort event.
    t.Client().Owner().abortEvent.Set();
    EXPECT_EQ(GetClientHoldingsTable(t.Client(), "C1", false, error, table), -2009);
    EXPECT_EQ(GetClientLimitsRecord(t.Client(), "C1", error, record), -2009);
    t.Client().Owner().abortEvent.Reset();
    // Eight calls were refused above, and none of them reached the server.
    EXPECT_TRUE(t.Sent(RQ_CLIENT_HOLDINGS).empty());
    EXPECT_TRUE(t.Sent(RQ_CLIENT_LIMITS).empty());
}

// A reply that cannot be read ends the session: -2000, not a table.
TEST_F(PositionCalls, ABrokenHoldingsReplyEndsTheSession) {
    t.Script(RQ_CLIENT_HOLDINGS);
    t.Reply(RQ_CLIENT_HOLDINGS, {J({P(1), P(2)})});  // the money block cut short
    HoldingsTable table;
    EXPECT_EQ(GetClientHoldingsTable(t.Client(), "C1", false, error, table), -2000);
    EXPECT_FALSE(t.Client().IsSessionEstablished());
    EXPECT_TRUE(table.rows.empty());
}

TEST_F(PositionCalls, ThePositionListHasARowPerRegisterInUse) {
    t.Client().GetCache().Write([](CacheStores& s) {
        // Register 1 holds zero and gives no row, so the money adds one row. With two registers of
        // SBER and one of the unknown security, C1 has four.
        s.assets.Store(kClient, CAssetId::Money(CurrencyIndex(0)), Registers({{0, 1000}, {1, 0}}));
        s.assets.Store(kClient, CAssetId::Security(mdtest::kShare), Registers({{1, 10}, {7, 5}}));
        s.assets.Store(kClient, CAssetId::Security(mdtest::kUnknown), Registers({{0, 3}}));
        s.assets.Store(301, CAssetId::Security(mdtest::kShare), Registers({{0, 4}}));
    });
    std::vector<PositionListRow> rows;
    // The unknown code in the list is passed over without failing the call.
    ASSERT_EQ(GetClientsPositionList(t.Client(), "C1, NOSUCH", error, rows), 0);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0].money);
    EXPECT_EQ(rows[0].code, "RUB");
    EXPECT_EQ(rows[0].reg, "C");
    EXPECT_EQ(rows[0].figure, 1000);
    EXPECT_EQ(rows[0].marketBit, 0u);
    EXPECT_EQ(rows[0].trailing, 255);
    EXPECT_FALSE(rows[1].money);
    EXPECT_EQ(rows[1].code, "SBER");
    EXPECT_EQ(rows[1].marketBit, MarketToBit(1, 0));
    EXPECT_EQ(rows[1].reg, "T0");
    EXPECT_EQ(rows[1].figure, 10);
    EXPECT_EQ(rows[2].reg, "W");
    // A security missing from the cache keeps its row under a placeholder code, unlike in the
    // holdings table, where it is dropped.
    EXPECT_EQ(rows[3].code, "???");
    EXPECT_EQ(rows[3].clientCode, "C1");
    // Rows follow the order of the codes asked for: one of M1 first, then the four of C1.
    ASSERT_EQ(GetClientsPositionList(t.Client(), "M1,C1", error, rows), 0);
    EXPECT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].clientCode, "M1");
    EXPECT_EQ(GetClientsPositionList(t.Client(), "", error, rows), -2000);
    EXPECT_EQ(GetClientsPositionList(t.Client(), nullptr, error, rows), -2000);
    // The list held five rows before the two refused calls, so a refusal also clears old results.
    EXPECT_TRUE(rows.empty());
}

TEST_F(PositionCalls, SecuritiesByMarketsTakeTheMarketBits) {
    std::vector<CSecurityBase> found;
    ASSERT_EQ(GetSecuritiesByMarkets(t.Client(), MarketToBit(1, 0), error, found), 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].m_wSymbol, mdtest::kShare);
    // Bits of several markets can be joined with OR; the share of market 1 then comes before the
    // bond of market 14.
    ASSERT_EQ(GetSecuritiesByMarkets(t.Client(), MarketToBit(1, 0) | MarketToBit(14, 0), error, found), 0);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].m_wSymbol, mdtest::kBond);
    // No bits is a valid question with an empty answer, not an error.
    EXPECT_EQ(GetSecuritiesByMarkets(t.Client(), 0, error, found), 0);
    EXPECT_TRUE(found.empty());

    // Logged in, but with neither static data nor a snapshot: the call is refused even with all
    // bits set.
    Session closed(false, false);
    EXPECT_EQ(GetSecuritiesByMarkets(closed.Client(), ~0u, error, found), -2007);
    EXPECT_EQ(error, ClientResultText(-2007));
}

TEST_F(PositionCalls, SecInitVerifyCallSendsTheRequestOfItsKind) {
    // The last argument picks the request: true sends RQ_SEC_INIT, false RQ_SEC_VERIFY. The kind
    // letter is the first byte of the body in both.
    EXPECT_EQ(SecInitVerifyCall(t.Client(), 'A', "SBER", "TEXT", kClient, error, true), 0);
    EXPECT_EQ(SecInitVerifyCall(t.Client(), 'B', "GAZP", "", kClient, error, false), 0);
    ASSERT_EQ(t.Sent(RQ_SEC_INIT).size(), 1u);
    ASSERT_EQ(t.Sent(RQ_SEC_VERIFY).size(), 1u);
    EXPECT_EQ(t.Sent(RQ_SEC_INIT)[0].at(0), 'A');
    EXPECT_EQ(t.Sent(RQ_SEC_VERIFY)[0].at(0), 'B');
    t.Client().Owner().abortEvent.Set();
    EXPECT_EQ(SecInitVerifyCall(t.Client(), 'A', "SBER", "", kClient, error, true), -2009);
    EXPECT_EQ(error, ClientResultText(-2009));
    t.Client().Owner().abortEvent.Reset();
    // Before the first snapshot nothing is sent: -2000 without a text.
    Session early(false);
    // A fresh string is needed, as the shared one still holds the abort text and could not show
    // that nothing was written.
    std::string none;
    EXPECT_EQ(SecInitVerifyCall(early.Client(), 'A', "SBER", "", kClient, none, true), -2000);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(early.Sent(RQ_SEC_INIT).empty());
}

TEST_F(PositionCalls, TheObsoleteCallsAlwaysAnswerObsolete) {
    EXPECT_EQ(ObsoleteCall1(1, 2, 3, true, error), -2015);
    EXPECT_EQ(error, ClientResultText(-2015));
    // Cleared so that the text checked next must come from the second call.
    error.clear();
    EXPECT_EQ(ObsoleteCall2(0, 0, 0, false, error), -2015);
    EXPECT_EQ(error, ClientResultText(-2015));
}
