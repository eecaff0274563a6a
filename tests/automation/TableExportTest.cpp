// Tables for an automation host: order books as a table, as rows and as text,
// the holdings export and the margin positions export with its list's refusals.
#include <gtest/gtest.h>

#include "Scripted.h"
#include "automation/TableExport.h"
#include "cache/queries/SymbolUpdates.h"
#include "cache/securities/SecurityStore.h"
#include "cache/securities/SymbolMap.h"
#include "platform/CodePage.h"
#include "tradeclient/transactions/TransactionOps.h"

using namespace autotest;
using namespace qxa::automation;

namespace {

// SBER on TQBR (decimals 2): bids 100.10 x 5, 100.20 x 7, 100.30 x 1 and asks
// 100.40 x 4, 100.50 x 6. RIZ6 on FUTS: one level that both buys 10 and sells 20.
// Both books are subscribed already (a new subscription starts its book afresh).
void FillBooks(CacheStores& s) {
    mdtest::FillMarket(s);
    s.securities.UpdateSecurity(mdtest::kShare, [](CSecurityData& d) { d.AddSubscriptions(0, 1, 0, 1); });
    s.securities.UpdateSecurity(mdtest::kFuture, [](CSecurityData& d) { d.AddSubscriptions(0, 1, 0, 4); });
    for (const CQuoteEntry& e :
         {CQuoteEntry{10010, 0, 5, 0}, CQuoteEntry{10020, 0, 7, 0}, CQuoteEntry{10030, 150, 1, 0},
          CQuoteEntry{10040, 0, 0, 4}, CQuoteEntry{10050, 0, 0, 6}})
        s.securities.PutQuote(mdtest::kShare, e, 1);
    s.securities.PutQuote(mdtest::kFuture, CQuoteEntry{12000, 0, 10, 20}, 4);
}

void Touch(CTSClient& c, uint16_t secid, uint16_t board) {
    c.GetCache().Write([&](CacheStores& s) {
        if (const CSecurity* held = s.securities.Get(secid))
            const_cast<CSecurity*>(held)->Symbols().IncBookVersion(board);
    });
}

std::vector<QuoteRequestEntry> Set() {
    return {{"TQBR", "SBER", 0, 65535, 11}, {"TQBR", "NONE", 0, 65535, 12}, {"FUTS", "RIZ6", 0, 65535, 13}};
}

class TableExport : public ::testing::Test {
protected:
    void SetUp() override {
        t.Client().GetCache().Write([](CacheStores& s) { FillBooks(s); });
        Touch(t.Client(), mdtest::kShare, 1);
        Touch(t.Client(), mdtest::kFuture, 4);
    }
    Session t;
};

TEST_F(TableExport, TheTableHoldsTheBidsLowestFirstThenTheAsksAndIsCutToItsRows) {
    std::vector<QuoteRequestEntry> set = Set();
    QuoteTable table;
    int32_t result = 0;
    std::string message;
    ASSERT_TRUE(ExportQuotesArray(t.Client(), 5, false, result, message, table, set));
    EXPECT_EQ(table.allocatedRows, 30);  // 3 entries x depth 5 x 2
    ASSERT_EQ(table.rows.size(), 6u);    // five of SBER, the lone line of RIZ6 once
    EXPECT_DOUBLE_EQ(table.rows[0].price, 100.10);
    EXPECT_DOUBLE_EQ(table.rows[2].price, 100.30);
    EXPECT_DOUBLE_EQ(table.rows[2].yield, 1.5);
    EXPECT_DOUBLE_EQ(table.rows[3].price, 100.40);
    EXPECT_EQ(table.rows[4].sell, 6);
    EXPECT_EQ(table.rows[0].externalId, 11);
    EXPECT_EQ(table.rows[5].externalId, 13);
    EXPECT_EQ(table.rows[5].buy, 10);
    EXPECT_EQ(table.rows[5].sell, 20);
    EXPECT_EQ(set[0].secid, mdtest::kShare);  // found and kept
    EXPECT_EQ(set[1].secid, 65535);           // not known: skipped
    EXPECT_NE(set[0].version, 0u);
    // A depth of 2 keeps the two best of each side.
    QuoteTable shallow;
    std::vector<QuoteRequestEntry> one = {Set()[0]};
    ASSERT_TRUE(ExportQuotesArray(t.Client(), 2, false, result, message, shallow, one));
    ASSERT_EQ(shallow.rows.size(), 4u);
    EXPECT_DOUBLE_EQ(shallow.rows[0].price, 100.20);
    EXPECT_DOUBLE_EQ(shallow.rows[3].price, 100.50);
}

TEST_F(TableExport, ABookNotSubscribedIsSubscribed) {
    std::vector<QuoteRequestEntry> set = {{"TQBR", "BOND", 0, 65535, 1}};
    QuoteTable table;
    int32_t result = 0;
    std::string message;
    ASSERT_TRUE(ExportQuotesArray(t.Client(), 5, false, result, message, table, set));
    EXPECT_EQ(set[0].secid, mdtest::kBond);
    const int32_t quotes = t.Client().GetCache().Read(
        [](const CacheStores& s) { return s.securities.GetSecurityData(mdtest::kBond)->GetQuotesCount(1); });
    EXPECT_EQ(quotes, 1);
}

TEST_F(TableExport, ChangesOnlyGiveNoRowsWhenNoBookChanged) {
    std::vector<QuoteRequestEntry> set = Set();
    QuoteTable table;
    int32_t result = 0;
    std::string message;
    ASSERT_TRUE(ExportQuotesArray(t.Client(), 5, true, result, message, table, set));
    ASSERT_EQ(table.rows.size(), 6u);
    ASSERT_TRUE(ExportQuotesArray(t.Client(), 5, true, result, message, table, set));
    EXPECT_EQ(table.rows.size(), 0u);
    QuoteRows rows;
    EXPECT_TRUE(ExportQuotesRows(t.Client(), 5, true, message, rows, set));
    EXPECT_EQ(rows.count, 0);
    Touch(t.Client(), mdtest::kFuture, 4);
    ASSERT_TRUE(ExportQuotesRows(t.Client(), 5, true, message, rows, set));
    // The plain form writes the lone line as a bid and as an ask.
    ASSERT_EQ(rows.count, 2);
    EXPECT_EQ(rows.rows[0].price, rows.rows[1].price);
    EXPECT_STREQ(rows.rows[0].board.data(), "FUTS");
    EXPECT_EQ(rows.rows[0].externalId, 13);
    std::vector<QuoteRequestEntry> none;
    EXPECT_FALSE(ExportQuotesRows(t.Client(), 5, false, message, rows, none));
}

// A depth deeper than any book is refused with the parameter's text before
// anything is reserved or asked; the deepest book any board holds is not.
TEST_F(TableExport, TheRowsRefuseADepthNoBookHas) {
    const auto deepest = static_cast<int32_t>(CSymbolData::kMaxQuoteLevels);
    for (const int32_t depth : {deepest + 1, INT32_MAX}) {
        SCOPED_TRACE(depth);
        std::vector<QuoteRequestEntry> set = Set();
        QuoteRows rows;
        std::string message;
        EXPECT_FALSE(ExportQuotesRows(t.Client(), depth, false, message, rows, set));
        EXPECT_NE(message.find("'nDepth'"), std::string::npos) << message;
        EXPECT_EQ(rows.count, 0);
        EXPECT_TRUE(rows.rows.empty());
        EXPECT_EQ(set[0].secid, 65535);  // not even resolved
    }
    std::vector<QuoteRequestEntry> set = Set();
    QuoteRows rows;
    std::string message;
    ASSERT_TRUE(ExportQuotesRows(t.Client(), deepest, false, message, rows, set)) << message;
    EXPECT_EQ(rows.count, 7);  // SBER's three bids and two asks, RIZ6's lone line twice
}

// A session that is ending gives no rows: the call fails with the lost
// connection's text, whatever the books hold.
TEST_F(TableExport, TheRowsOfAnEndingSessionAreRefused) {
    std::vector<QuoteRequestEntry> set = Set();
    QuoteRows rows;
    std::string message;
    t.Client().Owner().abortEvent.Set();
    EXPECT_FALSE(ExportQuotesRows(t.Client(), 5, false, message, rows, set));
    t.Client().Owner().abortEvent.Reset();
    EXPECT_EQ(message, ClientResultText(-2009));  // the lost connection's text
    EXPECT_EQ(rows.count, 0);
    EXPECT_TRUE(rows.rows.empty());
}

TEST_F(TableExport, TheTextFormWritesKeyedFieldsPerRow) {
    std::vector<QuoteRequestEntry> set = {Set()[2]};
    std::u16string text;
    ASSERT_TRUE(ExportQuotesText(t.Client(), 5, false, text, set));
    EXPECT_EQ(platform::Utf16ToUtf8(text), "extid@13;board@FUTS;seccode@RIZ6;price@120;yield@0;buy@10;sell@20~");
}

TEST(SymbolUpdates, ABookIsCopiedOnceUntilItChangesAgain) {
    CacheStores s;
    FillBooks(s);
    std::vector<CQuoteEntry> lines;
    uint32_t version = 0;
    uint8_t decimals = 9;
    const_cast<CSecurity*>(s.securities.Get(mdtest::kShare))->Symbols().IncBookVersion(1);
    EXPECT_EQ(GetSymbolUpdate(s, mdtest::kShare, lines, version, decimals, 1, kSymbolBook), 5);
    EXPECT_EQ(decimals, 2);
    EXPECT_EQ(lines.front().price, 10010u);
    EXPECT_FALSE(IsBookChanged(s, mdtest::kShare, version, 1));
    EXPECT_EQ(GetSymbolUpdate(s, mdtest::kShare, lines, version, decimals, 1, kSymbolBook), 0);
    EXPECT_TRUE(IsSymbolChanged(s, mdtest::kShare, version - 1, 1));
    EXPECT_EQ(GetSymbolUpdate(s, mdtest::kUnknown, lines, version, decimals, 1, kSymbolBook), 0);
}

TEST_F(TableExport, TheMarginListRefusesAnItemWithoutColonAndKeepsSixteen) {
    int32_t result = 0;
    std::string message;
    std::string list = "TQBR:SBER,SBERTQBR";
    EXPECT_FALSE(ExportMarginPositions(t.Client(), "C1", list, 0, result, message));
    EXPECT_EQ(result, -2000 - 5);
    t.Client().GetCache().Write([](CacheStores& s) {
        CClient client;
        client.m_id = 300;
        SetFixedChars(client.m_code, "C1");
        s.clients.Put(client);
        for (uint16_t id = 20; id < 40; ++id) PutSecurity(s, test::Record(id, 1, ("S" + std::to_string(id)).c_str()));
    });
    EXPECT_FALSE(ExportMarginPositions(t.Client(), "C1", list, 0, result, message));
    EXPECT_EQ(result, -2005);
    EXPECT_EQ(platform::Cp1251ToUtf8(message), "Неверное значение параметра 'bstrSecList'(SBERTQBR).");
    list = "TQBR:NONE";
    EXPECT_FALSE(ExportMarginPositions(t.Client(), "C1", list, 0, result, message));
    EXPECT_EQ(platform::Cp1251ToUtf8(message), "Неверное значение параметра 'bstrSecList'(...TQBR:NONE...).");
    EXPECT_TRUE(t.Sent(RQ_MARGIN_POS_LIST).empty());

    // A future (market 4) is passed over; of twenty shares the first sixteen go.
    list = "FUTS:RIZ6";
    for (int id = 20; id < 40; ++id) list += ",TQBR:S" + std::to_string(id);
    t.Reply(RQ_MARGIN_POS_LIST, {Bytes{}});
    const auto positions = ExportMarginPositions(t.Client(), "C1", list, 3, result, message);
    ASSERT_TRUE(positions) << platform::Cp1251ToUtf8(message);
    ASSERT_EQ(positions->size(), 16u);
    EXPECT_EQ((*positions)[0].secid, 20);
    EXPECT_STREQ((*positions)[0].secCode.data(), "S20");
    EXPECT_EQ((*positions)[15].secid, 35);
    EXPECT_EQ(t.Sent(RQ_MARGIN_POS_LIST).size(), 1u);
}

// One holdings record of the client without the extras: the six quantities,
// the variation margin and every part (an expiration position of -1 has no
// second field).
Bytes HoldingsRecord(uint32_t client, uint16_t secid, int64_t base, int64_t expiration) {
    return J({P(client),
              W(secid),
              P(base + 1),
              P(base + 2),
              P(base + 3),
              P(base + 4),
              P(base + 5),
              P(base + 6),
              P(base + 7),
              {0x0F},
              P(expiration),
              expiration >= 0 ? P(3) : Bytes{},
              P(base + 8),
              P(base + 9),
              P(base + 10),
              P(base + 11),
              P(base + 12),
              P(base + 13)});
}

// The first request asks with the leading byte 0 for every security and its
// reply brings the money block; a reply without the end of the list is
// followed by a request from the last record's security.
TEST(TableExportHoldings, TwoPagesFromTheLeadingByteZero) {
    Session t;
    t.Script(RQ_CLIENT_HOLDINGS);
    t.Client().GetCache().Write([](CacheStores& s) {
        mdtest::FillMarket(s);
        CClient client;
        client.m_id = 300;
        SetFixedChars(client.m_code, "C1");
        s.clients.Put(client);
    });
    const Bytes money = J({P(1), P(2), P(3), P(4), P(5), P(6), P(7), P(8)});
    t.Reply(RQ_CLIENT_HOLDINGS,
            {J({money, HoldingsRecord(300, mdtest::kShare, 100, -1), HoldingsRecord(300, mdtest::kFuture, 200, 9)}),
             J({HoldingsRecord(300, mdtest::kBond, 300, 4), {0x18}})});
    int32_t result = 0;
    std::string message = "untouched";
    const auto rows = ExportClientHoldings(t.Client(), "C1", result, message);
    ASSERT_TRUE(rows) << platform::Cp1251ToUtf8(message);
    EXPECT_EQ(t.Sent(RQ_CLIENT_HOLDINGS),
              (std::vector<Bytes>{{0x00, 0xC1, 0x12, 0xFF, 0xFF}, {0x00, 0xC1, 0x12, 0x00, 0x02}}));
    EXPECT_TRUE(message.empty());
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_STREQ((*rows)[0].secCode.data(), "SBER");
    EXPECT_EQ((*rows)[0].values, (std::array<int64_t, 10>{101, 104, 105, 106, 107, 0, 109, 110, 111, 112}));
    EXPECT_STREQ((*rows)[1].secCode.data(), "RIZ6");
    EXPECT_EQ((*rows)[1].values, (std::array<int64_t, 10>{201, 204, 205, 206, 207, 9, 209, 210, 211, 212}));
    EXPECT_STREQ((*rows)[2].secCode.data(), "BOND");
    EXPECT_EQ((*rows)[2].values, (std::array<int64_t, 10>{301, 304, 305, 306, 307, 4, 309, 310, 311, 312}));
    EXPECT_TRUE(t.Client().IsSessionEstablished());
}

TEST(TableExportGates, AnUnknownClientIsRefusedWithItsCode) {
    Session t;
    int32_t result = 0;
    std::string message;
    EXPECT_FALSE(ExportClientHoldings(t.Client(), "NOSUCH", result, message));
    EXPECT_EQ(result, -2005);
    EXPECT_EQ(platform::Cp1251ToUtf8(message), "Неверное значение параметра 'bstrClient'(NOSUCH).");
}

TEST(TableExportGates, ClosedGatesAnswerNoConnection) {
    Session t(false, false);
    int32_t result = 0;
    std::string message;
    std::string list = "TQBR:SBER";
    EXPECT_FALSE(ExportMarginPositions(t.Client(), "C1", list, 0, result, message));
    EXPECT_EQ(result, -2007);
    EXPECT_FALSE(ExportClientHoldings(t.Client(), "C1", result, message));
    EXPECT_EQ(result, -2007);
    EXPECT_TRUE(t.Sent(RQ_MARGIN_POS_LIST).empty());
}

}  // namespace
