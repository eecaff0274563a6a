// The market's one book: what a session's quotes are streamed is the book
// incoming orders trade against, and the ticker's trades are trades of that
// book. A raw client reads the streamed levels; another session trades.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/RequestCodes.h"
#include "model/TradeCodes.h"
#include "testserver/EventWriting.h"
#include "testserver/MarketDataService.h"
#include "testserver/MarketFile.h"
#include "testserver/RawClient.h"
#include "testserver/TestServer.h"
#include "transport/SocketStream.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

using rawclient::Bytes;
using rawclient::Client;

// Security 1 on board 1: a book of levels, the ticker at every poll. Client 1 trades.
const char* const kMarket = R"(<test-market>
  <markets><market id="1" code="M"/></markets>
  <board-types><board-type id="1" code="T"/></board-types>
  <boards><board id="1" market="1" code="B1" type="1"/></boards>
  <security-types><security-type id="0" code="S"/></security-types>
  <columns><column id="4" caption="Last"/></columns>
  <securities><security id="1" code="A" type="0" boards="1"/></securities>
  <clients><client id="1" code="C1"/></clients>
  <market-data>
    <ticker seed="7" last="4"/>
    <book security="1" board="1">
      <bid price="100" quantity="8"/><bid price="99" quantity="6"/>
      <ask price="101" quantity="7"/><ask price="102" quantity="9"/>
    </book>
    <trade security="1" board="1" no="40" time="1000" price="100" quantity="1"/>
  </market-data>
  <orders><order security="1" board="1" side="S" price="102" quantity="3"/></orders>
</test-market>)";

using Book = std::map<std::pair<char, int32_t>, int64_t>;  // (side, price) → quantity

// The levels a poll's events 101 and 7 show, applied to `book` (a session that
// is streamed the quotes of one levels board and nothing else).
void Apply(const Bytes& body, Book& book) {
    CSocketStream s;
    ASSERT_TRUE(body.empty() || s.SetExternalData(body.data(), static_cast<uint32_t>(body.size())));
    uint8_t code = 0;
    while (!body.empty() && s.ReadByte(code)) {
        uint16_t security = 0, board = 0;
        if (code == 101) {
            uint8_t size = 0;
            ASSERT_TRUE(s.ReadByte(size) && s.ReadWord(security) && s.ReadWord(board));
            book.clear();
            continue;
        }
        ASSERT_EQ(code, 7) << "an event other than the book's";
        ASSERT_TRUE(s.ReadWord(security) && s.ReadWord(board));
        int32_t price = 0;
        for (;;) {
            uint8_t side = 0;
            ASSERT_TRUE(s.ReadByte(side));
            if (side == 0xFF) break;
            int32_t step = 0, quantity = 0;
            ASSERT_TRUE(s.ReadPacked32(step) && s.ReadPacked32(quantity));
            price += step;
            if (quantity < 0) {
                book.erase({char(side), price});
            } else {
                book[{char(side), price}] = quantity;
            }
        }
    }
}

Bytes NewOrder(char side, int32_t price, int32_t quantity) {
    return Written([&](CSocketStream& s) {
        return s.WriteByte(TRN_NEWORDER) && s.WritePacked32(1) && s.WriteWord(1) && s.WriteWord(1) &&
               s.WritePacked32(1) && s.WriteChar(side) && s.WriteByte(0) && s.WritePacked32(price) &&
               s.WritePacked32(quantity) && s.WriteString(21, "") && s.WriteByte(0) && s.WritePacked32(0) &&
               s.WritePacked32(0) && s.WriteByte(0) && s.WriteChar(0) && s.WritePacked32(0) && s.WritePacked64(0);
    });
}

class OneBook : public ::testing::Test {
protected:
    void SetUp() override {
        MarketModel model;
        std::string error;
        ASSERT_TRUE(ParseMarket(kMarket, model, error)) << error;
        m_server.SetMarket(model);
        ASSERT_TRUE(m_server.Start());
        ASSERT_TRUE(m_server.AddUser("alice", "secret"));
        ASSERT_TRUE(m_server.AddUser("bob", "secret"));
    }

    static void LogIn(Client& c, const char* user) {
        ASSERT_EQ(rawclient::LogIn(c, user, "secret").result, 0);
        ASSERT_GE(c.Empty(RQ_MAIN), 0);  // the snapshot
    }
    static Bytes Poll(Client& c) {
        EXPECT_GE(c.Empty(RQ_MAIN), 0);
        EXPECT_EQ(c.Code(), RQ_MAIN);
        return c.Body();
    }
    void WatchQuotes(Client& c) {
        LogIn(c, "alice");
        ASSERT_GE(c.Raw(RQ_SUBSCRIBE, Bytes{0, 1, 0, 1, kSubscribeQuotes}), 0);
    }
    // The trading book as the server matches against it, summed by price.
    Book Trading() {
        Book book;
        for (const char side : {'B', 'S'})
            for (const BookEntry& e : m_server.Trading().Book(1, 1, side)) book[{side, e.price}] += e.balance;
        return book;
    }

    TestServer m_server;
};

TEST_F(OneBook, WhatTheQuotesShowIsTheBookTheTickersTradesMove) {
    Client alice(m_server.Port());
    WatchQuotes(alice);
    Book shown;
    // Each poll makes one trade of the ticker before the poll's market data.
    for (int poll = 0; poll < 40; ++poll) {
        Apply(Poll(alice), shown);
        ASSERT_EQ(shown, Trading()) << "after poll " << poll;
    }
    const std::vector<TradeFill> fills = m_server.Trading().Fills();
    ASSERT_EQ(fills.size(), 40u);
    // Trades of the book, numbered on from the file's tape, each at a price the book showed.
    EXPECT_EQ(fills.front().tradeNo, 41);
    for (const TradeFill& f : fills) EXPECT_TRUE(f.price >= 99 && f.price <= 102) << f.price;
    // The levels the trades emptied were quoted again: the book kept its prices.
    for (const auto& level : {std::make_pair('B', 100), std::make_pair('S', 101)}) EXPECT_GT(shown[level], 0);
}

TEST_F(OneBook, AnOrderAtTheShownBestPriceFillsAtIt) {
    Client alice(m_server.Port()), bob(m_server.Port());
    WatchQuotes(alice);
    LogIn(bob, "bob");
    Book shown;
    for (int poll = 0; poll < 25; ++poll) Apply(Poll(alice), shown);
    ASSERT_FALSE(m_server.Trading().Fills().empty());
    // A sell of all the shown best bid, at its price.
    const auto best = std::prev(shown.lower_bound({'B' + 1, 0}))->first;  // the highest bid
    ASSERT_EQ(best.first, 'B');
    const int64_t quantity = shown[best];
    const size_t before = m_server.Trading().Fills().size();
    ASSERT_GE(bob.Raw(RQ_TRANSACT, NewOrder('S', best.second, static_cast<int32_t>(quantity))), 0);
    ASSERT_EQ(bob.Body().front(), 0);  // accepted
    const std::vector<TradeFill> fills = m_server.Trading().Fills();
    int64_t filled = 0;
    for (size_t i = before; i < fills.size(); ++i) {
        EXPECT_EQ(fills[i].price, best.second);
        filled += fills[i].quantity;
    }
    EXPECT_EQ(filled, quantity);
    EXPECT_TRUE(m_server.Trading().Order(fills.back().aggressorTransaction)->body.status == OS_MATCHED);
    // The watcher's next poll shows it, with that poll's trade of the ticker.
    Apply(Poll(alice), shown);
    EXPECT_EQ(shown, Trading());
}

TEST_F(OneBook, TheTickerFillsASessionsRestingOrderAsAnyTrade) {
    Client alice(m_server.Port()), bob(m_server.Port());
    WatchQuotes(alice);
    LogIn(bob, "bob");
    // Bob's buy rests at the best bid, behind the file's.
    ASSERT_GE(bob.Raw(RQ_TRANSACT, NewOrder('B', 100, 2)), 0);
    ASSERT_EQ(bob.Body().front(), 0);
    const std::vector<BookEntry> bids = m_server.Trading().Book(1, 1, 'B');
    ASSERT_EQ(bids.size(), 3u);
    const int64_t bobs = bids[1].orderNo;
    Book shown;
    std::optional<TradeFill> sold;
    for (int poll = 0; poll < 200 && !sold; ++poll) {
        Apply(Poll(alice), shown);
        ASSERT_EQ(shown, Trading()) << "after poll " << poll;
        for (const TradeFill& f : m_server.Trading().Fills())
            if (f.restingOrderNo == bobs) sold = f;
    }
    ASSERT_TRUE(sold) << "the ticker never sold to bob's bid";
    EXPECT_EQ(sold->aggressorTransaction, 0u);  // the market's trader, not a session
    EXPECT_EQ(sold->price, 100);
    // Bob's own trade, as for any fill of his order.
    bool ownTrade = false;
    for (const OwnTradeSent& t : m_server.Trading().Trades())
        if (t.login == "bob" && t.trade.tradeNo == sold->tradeNo) ownTrade = true;
    EXPECT_TRUE(ownTrade);
}

}  // namespace
