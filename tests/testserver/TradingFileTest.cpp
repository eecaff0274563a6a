// The market file's resting orders: they land in file order, the sample's
// mirror its books, and a bad order is refused with its line and fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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
    ASSERT_EQ(m.orders.size(), 3u);
    EXPECT_EQ(m.orders[1].side, 'B');
    EXPECT_EQ(m.orders[1].price, -5);
    EXPECT_EQ(m.orders[2].quantity, 2);

    TestServer server;
    server.SetMarket(m);
    const auto asks = server.Trading().Book(1, 1, 'S');
    ASSERT_EQ(asks.size(), 2u);
    EXPECT_EQ(asks[0].balance, 10);  // first in the file, first at its price
    EXPECT_EQ(asks[1].balance, 2);
    EXPECT_EQ(server.Trading().Book(1, 1, 'B').size(), 1u);
}

TEST(TradingFile, TheSamplesOrdersMirrorItsBooks) {
    MarketModel m;
    std::string error;
    ASSERT_TRUE(LoadMarketFile(QXA_SOURCE_DIR "/testserver/market.xml", m, error)) << error;
    for (const BookRecord& book : m.marketData.books) {
        size_t resting = 0;
        for (const RestingOrderRecord& o : m.orders) {
            if (o.security != book.security || o.board != book.board) continue;
            ++resting;
            const bool listed = std::any_of(book.levels.begin(), book.levels.end(), [&](const BookLevel& l) {
                return l.price == o.price && l.quantity == o.quantity && (l.ask ? 'S' : 'B') == o.side;
            });
            EXPECT_TRUE(listed) << o.security << " " << o.price;
        }
        EXPECT_EQ(resting, book.levels.size()) << book.security;
    }
}

TEST(TradingFile, BadOrdersRefusedWithTheirLineAndFault) {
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
        {R"(<bid price="5" quantity="1"/>)", "unexpected element (<order> expected)"},
    };
    for (const auto& c : cases) {
        MarketModel m;
        std::string error;
        EXPECT_FALSE(ParseMarket(Market(c.order), m, error)) << c.order;
        EXPECT_NE(error.find("line 6: <"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
