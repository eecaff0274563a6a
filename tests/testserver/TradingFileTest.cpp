// The market file's resting orders: they land in file order, the sample's
// books are its trading books, and a bad order is refused with its line and fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "testserver/MarketFile.h"
#include "testserver/TestServer.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

std::string Market(const std::string& orders) {
    return R"(<test-market>
  <markets><market id="1" code="M"/></markets>
  <board-types><board-type id="1" code="T"/></board-types>
  <boards><board id="1" market="1" code="B1" type="1"/><board id="2" market="1" code="B2" type="1"/></boards>
  <security-types><security-type id="0" code="S"/></security-types>
  <orders>)" +
           orders + R"(</orders>
  <securities><security id="1" code="A" type="0" step="5" boards="1"/></securities>
</test-market>)";
}

// Parses three orders and then hands the model to a server. The first half checks the order of the
// parsed list, the second the order in the book.
TEST(TradingFile, OrdersLandInFileOrderAndRestInTheirBooks) {
    MarketModel m;
    std::string error;
    // The section may stand before the securities it names.
    ASSERT_TRUE(ParseMarket(Market(R"(
    <order security="1" board="1" side="S" price="105" quantity="10"/>
    <order security="1" board="1" side="B" price="-5" quantity="1"/>
    <order security="1" board="1" side="S" price="105" quantity="2"/>)"),
                            m, error))
        << error;
    // Stops the test here if the count is wrong, as the lines below index the list directly.
    ASSERT_EQ(m.orders.size(), 3u);
    EXPECT_EQ(m.orders[1].side, 'B');
    // A price may be negative as long as it is on the step: -5 is one step of 5 below zero.
    EXPECT_EQ(m.orders[1].price, -5);
    EXPECT_EQ(m.orders[2].quantity, 2);

    // The server is not started: SetMarket alone fills the books, and they are read in process
    // without a connection.
    TestServer server;
    server.SetMarket(m);
    // Both sells stand at 105, so price cannot order them and the file's order decides: 10 first,
    // then 2.
    const auto asks = server.Trading().Book(1, 1, 'S');
    ASSERT_EQ(asks.size(), 2u);
    EXPECT_EQ(asks[0].balance, 10);  // first in the file, first at its price
    EXPECT_EQ(asks[1].balance, 2);
    EXPECT_EQ(server.Trading().Book(1, 1, 'B').size(), 1u);
}

// A trader's US-form trades and reports: their fields as written, a status a letter or a number.
TEST(TradingFile, UsTradesAndReportsOfATrader) {
    MarketModel m;
    std::string error;
    ASSERT_TRUE(ParseMarket(Market(R"(
    <us-trade login="alice" security="1" board="1" client="3" number="5" date="20000" settle-date="20001"
              side="S" price="15030" quantity="12" volume="180360" settle-code="Y0" firm="F1"
              counterparty="CP" third-firm="T" linked="7" linked2="8" status="M" ref="R" match-time="36000"
              kind="T" commission="9" accrued="3" order="42"/>
    <report login="bob" id="7" security="1" board="1" number="5" time="1000" firm="F1" in-out="1"
            counterparty="CP" third-firm="T" quantity="12" volume="180360" status="9" author="bob"
            commission="1" withdraw-time="2" value="3" type="A" kind="K"/>)"),
                            m, error))
        << error;
    ASSERT_EQ(m.usTrades.size(), 1u);
    const UsTradeEvent& t = m.usTrades[0].trade;
    EXPECT_EQ(m.usTrades[0].login, "alice");
    // The fields are compared in groups as tuples, so one failure shows the whole group. The
    // literals carry the width and sign of the fields they are compared with.
    EXPECT_EQ(std::make_tuple(t.client, t.tradeNo, t.tradeDate, t.settleDate, t.side, t.price, t.quantity, t.volume),
              std::make_tuple(3u, int64_t{5}, 20000, 20001, 'S', 15030, int64_t{12}, int64_t{180360}));
    EXPECT_EQ(std::make_tuple(t.settleCode, t.firm, t.counterparty, t.thirdFirm, t.brokerRef),
              std::make_tuple("Y0", "F1", "CP", "T", "R"));
    // The letter in status="M" is stored as its character code in a byte.
    EXPECT_EQ(std::make_tuple(t.linked, t.secondLinked, t.status, t.matchTime, t.tradeKind),
              std::make_tuple(int64_t{7}, int64_t{8}, uint8_t{'M'}, 36000, 'T'));
    EXPECT_EQ(std::make_tuple(t.commission, t.accruedInterest, t.orderNo),
              std::make_tuple(int64_t{9}, int64_t{3}, int64_t{42}));
    ASSERT_EQ(m.reports.size(), 1u);
    const ReportEvent& r = m.reports[0].report;
    EXPECT_EQ(m.reports[0].login, "bob");
    // Here status="9" is read as the number 9 and not as the character '9', whose code is 57.
    // Together with the trade's 'M' this covers both ways of writing a status.
    EXPECT_EQ(std::make_tuple(r.transactionId, r.reportNo, r.time, r.inOut, r.quantity, r.volume, r.status),
              std::make_tuple(7u, int64_t{5}, 1000, uint8_t{1}, int64_t{12}, int64_t{180360}, uint8_t{9}));
    EXPECT_EQ(std::make_tuple(r.firm, r.counterparty, r.thirdFirm, r.author), std::make_tuple("F1", "CP", "T", "bob"));
    EXPECT_EQ(std::make_tuple(r.commission, r.withdrawTime, r.value, r.type, r.kind),
              std::make_tuple(1, 2, 3, 'A', 'K'));
}

// The sample's books are the books orders trade against: each level of its
// market data rests as an order of the market's, and nothing else rests there.
TEST(TradingFile, TheSamplesBooksAreTheTradingBooks) {
    MarketModel m;
    std::string error;
    ASSERT_TRUE(LoadMarketFile(QXA_SOURCE_DIR "/testserver/market.xml", m, error)) << error;
    TestServer server;
    server.SetMarket(m);
    // Without this check a sample with no books would pass the loop below without comparing
    // anything.
    ASSERT_FALSE(m.marketData.books.empty());
    for (const BookRecord& book : m.marketData.books) {
        // Each level becomes side, price and quantity, so comparing the two lists checks the
        // sequence of the levels as well as their figures. An extra order resting in the trading
        // book would show as a longer list or a larger quantity.
        std::vector<std::tuple<char, int32_t, int64_t>> file, trading;
        for (const BookLevel& l : book.levels) file.emplace_back(l.ask ? 'S' : 'B', l.price, l.quantity);
        for (const BookLevelSum& l : server.Trading().Levels(book.security, book.board))
            trading.emplace_back(l.side, l.price, l.quantity);
        EXPECT_EQ(trading, file) << book.security;  // the file lists each side from its best
    }
}

TEST(TradingFile, BadOrdersRefusedWithTheirLineAndFault) {
    // Each case has one fault in an otherwise acceptable element. Several sit just past a limit: a
    // firm of 13 characters where 12 are allowed, a status of 256 where a byte ends at 255, a
    // quantity of 0 where 1 is the least. The price 7 leaves 2 over the step of 5.
    const struct {
        const char* order;
        const char* message;
    } cases[] = {
        {R"(<order security="9" board="1" side="S" price="5" quantity="1"/>)",
         "attribute 'security' names no security 9"},
        {R"(<order security="1" board="2" side="S" price="5" quantity="1"/>)",
         "attribute 'board': security 1 has no board 2"},
        {R"(<order security="1" board="1" side="X" price="5" quantity="1"/>)", "attribute 'side' must be B or S"},
        {R"(<order security="1" board="1" side="S" price="7" quantity="1"/>)",
         "attribute 'price' is not a multiple of the security's step 5"},
        {R"(<order security="1" board="1" side="S" price="5" quantity="0"/>)",
         "attribute 'quantity': '0' is not a number from 1 to 2147483647"},
        {R"(<order security="1" board="1" side="S" price="5"/>)", "attribute 'quantity' is required"},
        {R"(<order security="1" board="1" side="S" price="5" quantity="1" client="1"/>)", "unknown attribute 'client'"},
        {R"(<bid price="5" quantity="1"/>)",
         "unexpected element (<order>, <us-trade>, <report>, <multileg-order> or <multileg-trade> expected)"},
        {R"(<us-trade security="1" board="1" client="1" number="1" side="B" price="5" quantity="1"/>)",
         "attribute 'login' is required"},
        {R"(<us-trade login="a" security="1" board="2" client="1" number="1" side="B" price="5" quantity="1"/>)",
         "attribute 'board': security 1 has no board 2"},
        {R"(<us-trade login="a" security="1" board="1" client="1" number="1" side="B" price="5" quantity="1"
             firm="ABCDEFGHIJKLM"/>)",
         "attribute 'firm' is longer than 12 characters"},
        {R"(<report login="a" security="1" board="1"/>)", "attribute 'id' is required"},
        {R"(<report login="a" id="1" security="1" board="1" status="256"/>)",
         "attribute 'status': '256' is not a number from 0 to 255"},
    };
    // Model and error are new for each case, so a message left by one case cannot satisfy the
    // next.
    for (const auto& c : cases) {
        MarketModel m;
        std::string error;
        EXPECT_FALSE(ParseMarket(Market(c.order), m, error)) << c.order;
        EXPECT_NE(error.find("line 6: <"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
