// What the test server streams after RQ_SUBSCRIBE, per kind and per board, and
// how it answers the history, ticks and deals requests, through a raw client.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/RequestCodes.h"
#include "testserver/BookView.h"
#include "testserver/MarketEvents.h"
#include "testserver/MarketFile.h"
#include "testserver/RawClient.h"
#include "testserver/TestServer.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

using rawclient::Bytes;
using rawclient::Client;

const char* const kHead = R"(<test-market>
  <markets><market id="1" code="M"/></markets>
  <board-types><board-type id="1" code="T"/></board-types>
  <boards><board id="1" market="1" code="B1" type="1"/><board id="2" market="1" code="B2" type="1"/></boards>
  <security-types><security-type id="0" code="S"/></security-types>
  <candle-kinds><candle-kind id="1" name="1m" period="60"/></candle-kinds>
  <columns><column id="4" caption="Last"/><column id="6" caption="Bid"/><column id="9" caption="Vol"/></columns>
  <securities>
    <security id="1" code="A" type="0" boards="1 2"/>
    <security id="2" code="F" type="0" boards="2"/>
  </securities>
  <market-data>
)";
const char* const kData = R"(
    <book security="1" board="1"><bid price="100" quantity="5"/><ask price="101" quantity="3"/></book>
    <book security="1" board="2"><bid price="99" quantity="1"/></book>
    <book security="2" board="2" form="lines"><bid price="50" quantity="2" source="S"/><ask price="51" quantity="2"/></book>
    <quotations security="1" board="1" values="4:100 9:10"/>
    <quotations security="1" board="2" values="4:99"/>
    <trade security="1" board="1" no="10" time="1000" price="100" quantity="1"/>
    <trade security="1" board="1" no="11" time="1001" price="101" quantity="2" side="B"/>
    <trade security="1" board="2" no="20" time="1002" price="99" quantity="1"/>
    <trade security="1" board="2" no="30" time="1003" price="99" quantity="7" deal="2"/>
    <candle security="1" board="1" kind="1" time="600" open="1"/>
    <candle security="1" board="1" kind="1" time="660" open="2"/>
    <candle security="1" board="1" kind="1" time="720" open="3"/>
    <attribute security="1" event="13" value="3"/>
    <attribute security="1" event="78" value="5" second="6" wrapped="1"/>
    <sec-param security="1" min-price="90" max-price="110"/>
  </market-data>
</test-market>)";

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

BookLevel Level(bool ask, int32_t price, int32_t quantity) {
    BookLevel l;
    l.ask = ask;
    l.price = price;
    l.quantity = quantity;
    return l;
}

TradeRecord Trade(uint16_t board, int64_t number, int32_t time, int32_t price, int32_t quantity, char side = 0) {
    TradeRecord t;
    t.security = 1;
    t.board = board;
    t.number = number;
    t.time = time;
    t.price = price;
    t.quantity = quantity;
    t.side = side;
    return t;
}

class MarketServer : public ::testing::Test {
protected:
    void Serve(const std::string& ticker = "") {
        std::string error;
        ASSERT_TRUE(ParseMarket(std::string(kHead) + ticker + kData, m_model, error)) << error;
        m_server.SetMarket(m_model);
        ASSERT_TRUE(m_server.Start());
        ASSERT_TRUE(m_server.AddUser("alice", "secret"));
        ASSERT_TRUE(m_server.AddUser("bob", "secret"));
    }

    // Logged in, past the snapshot.
    void LogIn(Client& c, const char* user = "alice") {
        ASSERT_EQ(rawclient::LogIn(c, user, "secret").result, 0);
        ASSERT_GE(c.Empty(RQ_MAIN), 0);
        ASSERT_FALSE(c.Body().empty());
        ASSERT_EQ(c.Body().back(), 5);  // the snapshot's end
    }

    Bytes Poll(Client& c) {
        EXPECT_GE(c.Empty(RQ_MAIN), 0);
        EXPECT_EQ(c.Code(), RQ_MAIN);
        return c.Body();
    }

    void Request(Client& c, uint8_t code, const Bytes& body) {
        ASSERT_GE(c.Raw(code, body), 0);
        ASSERT_EQ(c.Code(), code);
    }

    // One RQ_SUBSCRIBE entry: security, board, the whole new mask.
    static Bytes Entry(uint16_t security, uint16_t board, uint8_t mask) {
        return {uint8_t(security >> 8), uint8_t(security), uint8_t(board >> 8), uint8_t(board), mask};
    }

    MarketModel m_model;
    TestServer m_server;
};

TEST_F(MarketServer, EachKindStartsWithWhatTheBoardHoldsAndStopsWhenSwitchedOff) {
    Serve();
    Client c(m_server.Port());
    LogIn(c);
    EXPECT_TRUE(Poll(c).empty());  // nothing subscribed, nothing streamed

    const Bytes book =
        Cat({EncodeClearBook(1, 1), EncodeBook(1, 1, {Level(false, 100, 5), Level(true, 101, 3)}, false)});
    Request(c, RQ_SUBSCRIBE, Entry(1, 1, kSubscribeQuotes));
    EXPECT_TRUE(c.Body().empty());  // the reply carries nothing
    EXPECT_EQ(Poll(c), book);
    EXPECT_TRUE(Poll(c).empty());  // without a ticker the market stands still

    // All trades added: the board's tape, not the book again; the deal is not in it.
    Request(c, RQ_SUBSCRIBE, Entry(1, 1, kSubscribeQuotes | kSubscribeAllTrades));
    EXPECT_EQ(Poll(c),
              Cat({EncodeAllTrade(Trade(1, 10, 1000, 100, 1)), EncodeAllTrade(Trade(1, 11, 1001, 101, 2, 'B'))}));

    // Off, then on again: the book comes whole once more.
    Request(c, RQ_SUBSCRIBE, Entry(1, 1, 0));
    EXPECT_TRUE(Poll(c).empty());
    Request(c, RQ_SUBSCRIBE, Entry(1, 1, kSubscribeQuotes));
    EXPECT_EQ(Poll(c), book);

    ASSERT_EQ(m_server.MarketData().Requests().size(), 4u);
    EXPECT_EQ(m_server.MarketData().Requests()[1].bytes, Entry(1, 1, 6));
}

TEST_F(MarketServer, SubscriptionsArePerBoard) {
    Serve();
    Client c(m_server.Port());
    LogIn(c);
    // Board 2 of security 1 and the primary board (65280) of security 2, in one request.
    Request(c, RQ_SUBSCRIBE,
            Cat({Entry(1, 2, kSubscribeAllTrades | kSubscribeQuotes), Entry(2, 65280, kSubscribeQuotes)}));
    BookLineEvent clear, bid, ask;
    clear.clear = true;
    bid.price = 50;
    bid.quantity = 2;
    bid.source = "S";
    ask.ask = true;
    ask.price = 51;
    ask.quantity = 2;
    EXPECT_EQ(Poll(c), Cat({EncodeClearBook(1, 2), EncodeBook(1, 2, {Level(false, 99, 1)}, false),
                            EncodeAllTrade(Trade(2, 20, 1002, 99, 1)), EncodeAmBook(2, {clear, bid, ask})}));
    // An unknown security, a board the security is not on and a cut entry change nothing.
    Request(c, RQ_SUBSCRIBE, Cat({Entry(9, 1, 7), Entry(2, 1, 7), Bytes{0x00, 0x01}}));
    EXPECT_TRUE(Poll(c).empty());
}

TEST_F(MarketServer, QuotationsBringTheStatisticsAndOnceTheSecuritysAttributes) {
    Serve();
    Client c(m_server.Port());
    LogIn(c);
    Request(c, RQ_SUBSCRIBE, Entry(1, 1, kSubscribeQuotations));
    AttributeRecord onOff, deposits;
    onOff.security = deposits.security = 1;
    onOff.event = 13;
    onOff.value = 3;
    deposits.event = 78;
    deposits.value = 5;
    deposits.second = 6;
    SecParamRecord limits;
    limits.security = 1;
    limits.minPrice = 90;
    limits.maxPrice = 110;
    EXPECT_EQ(Poll(c), Cat({EncodeStatLine(1, 1, {{4, 100}, {9, 10}}), EncodeAttribute(onOff),
                            Wrap(EncodeAttribute(deposits)), EncodeSecParam(limits)}));
    // A second board of the same security: its statistics only.
    Request(c, RQ_SUBSCRIBE, Entry(1, 2, kSubscribeQuotations));
    EXPECT_EQ(Poll(c), EncodeStatLine(1, 2, {{4, 99}}));
}

// The all trades of a poll, one event each.
std::vector<Bytes> AllTrades(const Bytes& poll) {
    std::vector<Bytes> trades;
    for (size_t at = 0; at + 3 <= poll.size();) {
        EXPECT_EQ(poll[at], kEventAllTrade);
        const size_t end = at + 3 + ((size_t(poll[at + 1]) << 8) | poll[at + 2]);
        trades.emplace_back(poll.begin() + std::ptrdiff_t(at),
                            poll.begin() + std::ptrdiff_t(std::min(end, poll.size())));
        at = end;
    }
    return trades;
}

TEST_F(MarketServer, TheTickerMovesSubscribedBoardsOnlyAndEverySessionSeesOneMarket) {
    Serve(R"(<ticker seed="5" every-polls="2" last="4" volume="9"/>)");
    Client a(m_server.Port()), b(m_server.Port());
    LogIn(a, "alice");
    LogIn(b, "bob");
    EXPECT_TRUE(Poll(a).empty());  // the ticker moves nothing nobody is subscribed to
    EXPECT_TRUE(m_server.Trading().Fills().empty());
    for (Client* c : {&a, &b}) Request(*c, RQ_SUBSCRIBE, Entry(1, 1, kSubscribeAllTrades));
    std::vector<Bytes> seenA, seenB;
    for (int i = 0; i < 6; ++i) {
        for (const Bytes& t : AllTrades(Poll(a))) seenA.push_back(t);
        for (const Bytes& t : AllTrades(Poll(b))) seenB.push_back(t);
    }
    for (const Bytes& t : AllTrades(Poll(a))) seenA.push_back(t);  // the trade of b's last poll
    // One market: each session's every second poll made a trade of the book, and both were sent all of them.
    const std::vector<TradeFill> fills = m_server.Trading().Fills();
    ASSERT_EQ(fills.size(), 6u);
    EXPECT_EQ(seenA, seenB);
    // First the tape, then the trades of the book, numbered on from the file's tapes (the highest is 20).
    const std::vector<Bytes> tape = {EncodeAllTrade(Trade(1, 10, 1000, 100, 1)),
                                     EncodeAllTrade(Trade(1, 11, 1001, 101, 2, 'B'))};
    ASSERT_EQ(seenA.size(), tape.size() + fills.size());
    EXPECT_EQ(std::vector<Bytes>(seenA.begin(), seenA.begin() + 2), tape);
    for (size_t i = 0; i < fills.size(); ++i) {
        EXPECT_EQ(fills[i].tradeNo, int64_t(21 + i));
        EXPECT_EQ(fills[i].security, 1);
        EXPECT_EQ(fills[i].board, 1);  // security 1 on board 1 only
        EXPECT_EQ(seenA[2 + i], EncodeAllTrade(Trade(1, fills[i].tradeNo, fills[i].time, fills[i].price,
                                                     int32_t(fills[i].quantity), fills[i].aggressorSide)));
    }

    // Switched off: nothing more, also when the ticker's turn comes.
    Request(a, RQ_SUBSCRIBE, Entry(1, 1, 0));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Poll(a).empty()) << i;
    EXPECT_EQ(m_server.Trading().Fills().size(), 6u);
}

TEST_F(MarketServer, TheSameSeedAndTheSamePollsGiveTheSameMarket) {
    std::string error;
    ASSERT_TRUE(
        ParseMarket(std::string(kHead) + R"(<ticker seed="5" last="4" bid="6" volume="9"/>)" + kData, m_model, error))
        << error;
    std::vector<Bytes> runs[2];
    for (std::vector<Bytes>& run : runs) {
        TestServer server;
        server.SetMarket(m_model);
        ClockOptions clock;
        clock.fixedTime = 5000;
        server.SetClock(clock);
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(server.AddUser("alice", "secret"));
        Client c(server.Port());
        LogIn(c);
        Request(c, RQ_SUBSCRIBE, Entry(1, 1, kSubscribeQuotations | kSubscribeQuotes | kSubscribeAllTrades));
        for (int i = 0; i < 10; ++i) run.push_back(Poll(c));
    }
    EXPECT_EQ(runs[0], runs[1]);
    for (const Bytes& poll : runs[0]) EXPECT_FALSE(poll.empty());
}

TEST_F(MarketServer, TheTickerMovesTheBookAndTheStatistics) {
    Serve(R"(<ticker seed="5" last="4" bid="6" volume="9"/>)");
    Client c(m_server.Port());
    LogIn(c);
    Request(c, RQ_SUBSCRIBE, Entry(1, 1, kSubscribeQuotations | kSubscribeQuotes));
    // The poll's trade comes first; then the statistics, the attributes and the book as they stand after it.
    const Bytes first = Poll(c);
    ASSERT_EQ(m_server.Trading().Fills().size(), 1u);
    EXPECT_EQ(first.front(), kEventStatLine);
    std::vector<BookLevel> levels;
    for (const BookLevelSum& l : m_server.Trading().Levels(1, 1))
        levels.push_back(Level(l.side == 'S', l.price, int32_t(l.quantity)));
    const Bytes book = Cat({EncodeClearBook(1, 1), EncodeBook(1, 1, levels, false)});
    EXPECT_NE(std::search(first.begin(), first.end(), book.begin(), book.end()), first.end());
    for (int i = 0; i < 5; ++i) {
        const Bytes moved = Poll(c);
        ASSERT_FALSE(moved.empty()) << i;
        // The volume moves with every trade; the book with what the trade took.
        EXPECT_EQ(moved.front(), kEventStatLine) << i;
        EXPECT_NE(std::find(moved.begin(), moved.end(), kEventBook), moved.end()) << i;
    }
}

TEST_F(MarketServer, HistoryAnswersTheNewestCandlesThenOlderOnesOnContinuation) {
    Serve();
    Client c(m_server.Port());
    LogIn(c);
    // Entry: version 1, security, board, kind, count, position (p32), third value (p32).
    auto entry = [](uint16_t count, uint8_t position) {
        return Bytes{1, 0, 1, 0, 1, 1, uint8_t(count >> 8), uint8_t(count), position, 0x00};
    };
    HistoryEvent h;
    h.security = 1;
    h.board = 1;
    h.kind = 1;
    h.period = 60;
    auto candle = [](int32_t time, int32_t open) {
        CandleRecord k;
        k.security = 1;
        k.board = 1;
        k.kind = 1;
        k.time = time;
        k.open = k.high = k.low = k.close = open;
        return k;
    };
    Request(c, RQ_HISTORY_EXT, entry(2, 0x18));  // afresh (-1): the two newest
    h.candles = {candle(720, 3), candle(660, 2)};
    EXPECT_EQ(Poll(c), EncodeHistory(h));
    Request(c, RQ_HISTORY_EXT, entry(2, 0x00));  // continue: the one older candle left
    h.candles = {candle(600, 1)};
    EXPECT_EQ(Poll(c), EncodeHistory(h));
    Request(c, RQ_HISTORY_EXT, entry(2, 0x00));  // nothing older: state 2
    h.candles.clear();
    h.state = 2;
    EXPECT_EQ(Poll(c), EncodeHistory(h));
    Request(c, RQ_HISTORY_EXT, entry(0, 0x18));  // count 0 ends the subscription: no answer
    EXPECT_TRUE(Poll(c).empty());
}

TEST_F(MarketServer, TicksFromTheGivenTradeNumber) {
    Serve();
    Client c(m_server.Port());
    LogIn(c);
    // Filter byte, then security 1, board 1, p64 trade number 11 (B0).
    Request(c, RQ_SUBSCRIBE_TICKS, Bytes{0x00, 0x00, 0x01, 0x00, 0x01, 0xB0});
    TickEvent tick;
    tick.secid = 1;
    tick.board = 1;
    tick.tradeNo = 11;
    tick.time = 1001;
    tick.price = 101;
    tick.quantity = 2;
    tick.period = 0;  // the trade has none
    EXPECT_EQ(Poll(c), EncodeTicks({tick}));
    ASSERT_EQ(m_server.MarketData().Requests().size(), 1u);
    EXPECT_EQ(m_server.MarketData().Requests()[0].code, RQ_SUBSCRIBE_TICKS);
}

TEST_F(MarketServer, DealsRequestAnswersTheDealsOfItsModeThenTheEndMark) {
    Serve();
    Client c(m_server.Port());
    LogIn(c);
    Request(c, RQ_GET_RPSREPO, Bytes{0x02});
    const Bytes deal = AllTradeBody(Trade(2, 30, 1003, 99, 7));
    EXPECT_EQ(c.Body(), Cat({Bytes{0x00, uint8_t(deal.size())}, deal, Bytes{0xFF, 0xFF}}));
    Request(c, RQ_GET_RPSREPO, Bytes{0x01});  // no negotiated deal in the file
    EXPECT_EQ(c.Body(), (Bytes{0xFF, 0xFF}));
    Request(c, RQ_RPSREPO_SUBSCR, Bytes{0x03});
    EXPECT_TRUE(c.Body().empty());
    EXPECT_TRUE(Poll(c).empty());
}

TEST_F(MarketServer, ASessionResumedOnANewConnectionIsStreamedOnlyWhatItSubscribesAgain) {
    Serve(R"(<ticker seed="5" start-time="2000"/>)");
    rawclient::Login login;
    {
        Client c(m_server.Port());
        login = rawclient::LogIn(c, "alice", "secret");
        ASSERT_EQ(login.result, 0);
        ASSERT_GE(c.Empty(RQ_MAIN), 0);                              // request 3: the snapshot
        Request(c, RQ_SUBSCRIBE, Entry(1, 1, kSubscribeAllTrades));  // 4
        ASSERT_FALSE(Poll(c).empty());                               // 5: the tape
    }
    const uint32_t before = m_server.Processed().back().connection;
    EXPECT_EQ(m_server.MarketData().Subscribed(before, 1, 1), kSubscribeAllTrades);
    Client c(m_server.Port());
    ASSERT_GE(c.Raw(RQ_RELOGIN, Bytes{'a', 'l', 'i', 'c', 'e', 0}), 0);
    uint8_t n = 0;
    ASSERT_TRUE(c.Stream().ReadByte(n));
    Bytes data(n);
    ASSERT_TRUE(c.Stream().ReadBytes(n, data.data(), false));
    c.UseKeys(login.synchro, login.key);
    data.push_back(0x60);  // the packed counter 6: nothing to replay
    ASSERT_GE(c.Raw(RQ_RECOVER, data), 0);
    ASSERT_EQ(c.Code(), RQ_RECOVER);
    EXPECT_TRUE(Poll(c).empty());  // the ticker moves nothing: no subscription came on this connection
    EXPECT_EQ(m_server.MarketData().Subscribed(before, 1, 1), 0);
    Request(c, RQ_SUBSCRIBE, Entry(1, 1, kSubscribeAllTrades));
    EXPECT_EQ(m_server.MarketData().Subscribed(m_server.Processed().back().connection, 1, 1), kSubscribeAllTrades);
    const Bytes tape = Poll(c);  // the tape from its start, and the session's trades on it
    const Bytes first = EncodeAllTrade(Trade(1, 10, 1000, 100, 1));
    ASSERT_GT(tape.size(), first.size());
    EXPECT_EQ(Bytes(tape.begin(), tape.begin() + std::ptrdiff_t(first.size())), first);
}

TEST_F(MarketServer, WhatDoesNotFitAPollWaitsForTheNext) {
    Serve();
    Client c(m_server.Port());
    LogIn(c);
    const Bytes queued(64990, 0);  // a reply of the queue leaves no room for the book
    m_server.QueueMainReply(queued);
    Request(c, RQ_SUBSCRIBE, Entry(1, 1, kSubscribeQuotes));
    EXPECT_EQ(Poll(c), queued);
    EXPECT_EQ(Poll(c),
              Cat({EncodeClearBook(1, 1), EncodeBook(1, 1, {Level(false, 100, 5), Level(true, 101, 3)}, false)}));
}

// The sample market sends every attribute event once as it is and once in a
// wrapper, with the first quotations of securities 1 and 4 (and 7, whose
// rate and close come the same way).
TEST(SampleMarket, SendsEachAttributeEventInAndOutsideAWrapper) {
    MarketModel model;
    std::string error;
    ASSERT_TRUE(LoadMarketFile(QXA_SOURCE_DIR "/testserver/market.xml", model, error)) << error;
    TestServer server;
    server.SetMarket(model);
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.AddUser("alice", "secret"));
    Client c(server.Port());
    ASSERT_EQ(rawclient::LogIn(c, "alice", "secret").result, 0);
    ASSERT_GE(c.Empty(RQ_MAIN), 0);
    ASSERT_GE(c.Raw(RQ_SUBSCRIBE, Bytes{0, 1, 0, 1, kSubscribeQuotations, 0, 4, 0, 4, kSubscribeQuotations, 0, 7, 0, 6,
                                        kSubscribeQuotations}),
              0);
    ASSERT_GE(c.Empty(RQ_MAIN), 0);
    const Bytes body = c.Body();
    auto holds = [&](const Bytes& event) {
        return std::search(body.begin(), body.end(), event.begin(), event.end()) != body.end();
    };
    std::map<uint8_t, std::set<bool>> sent;
    for (const AttributeRecord& a : model.marketData.attributes) {
        const Bytes event = EncodeAttribute(a);
        EXPECT_TRUE(holds(a.wrapped ? Wrap(event) : event)) << int(a.event);
        sent[a.event].insert(a.wrapped);
    }
    for (const uint8_t event : {10, 11, 12, 13, 14, 56, 67, 78})
        EXPECT_EQ(sent[event], (std::set<bool>{false, true})) << int(event);
    for (const SecParamRecord& p : model.marketData.secParams)
        EXPECT_TRUE(holds(p.wrapped ? Wrap(EncodeSecParam(p)) : EncodeSecParam(p)));
}

}  // namespace

namespace {

BookLevelSum Sum(char side, int32_t price, int64_t quantity, const char* source = "") {
    BookLevelSum l;
    l.side = side;
    l.price = price;
    l.quantity = quantity;
    l.source = source;
    return l;
}

// Levels: a level that leaves goes out with the quantity -1 (packed: sign bit
// and magnitude 1, the byte 0x18), first in the event; then those new or changed.
TEST(BookViewChanges, ALevelThatLeavesGoesOutWithMinusOneAndOnlyChangesFollow) {
    BookView view(1, 2, BookForm::Levels, false);
    EXPECT_EQ(view.Snapshot({Sum('B', 100, 1), Sum('S', 110, 1)}),
              Cat({EncodeClearBook(1, 2), EncodeBook(1, 2, {Level(false, 100, 1), Level(true, 110, 1)}, false)}));
    EXPECT_TRUE(view.Changes({Sum('B', 100, 1), Sum('S', 110, 1)}).empty());
    const Bytes bidGone = {7, 0x00, 0x01, 0x00, 0x02, 'B', 0x41, 0x06, 0x18};
    const Bytes changes = view.Changes({Sum('B', 90, 4), Sum('S', 110, 3)});
    EXPECT_EQ(changes, EncodeBook(1, 2, {Level(false, 100, -1), Level(false, 90, 4), Level(true, 110, 3)}, false));
    ASSERT_GE(changes.size(), bidGone.size());
    EXPECT_EQ(Bytes(changes.begin(), changes.begin() + std::ptrdiff_t(bidGone.size())), bidGone);
}

// Lines: line 0 holds a side's best price; a price that leaves empties the
// last line (quantity 0), and the lines after it are sent again.
TEST(BookViewChanges, LinesFollowThePricesOfEachSide) {
    BookView view(2, 2, BookForm::Lines, false);
    BookLineEvent clear, bid, ask;
    clear.clear = true;
    bid.line = 0;
    bid.price = 50;
    bid.quantity = 2;
    bid.source = "S";
    ask.ask = true;
    ask.price = 51;
    ask.quantity = 2;
    EXPECT_EQ(view.Snapshot({Sum('B', 50, 2, "S"), Sum('S', 51, 2)}), EncodeAmBook(2, {clear, bid, ask}));
    // A better bid: it takes line 0, the old best moves to line 1.
    BookLineEvent first, second;
    first.price = 52;
    first.quantity = 1;
    first.source = "";
    second.line = 1;
    second.price = 50;
    second.quantity = 2;
    second.source = "S";
    EXPECT_EQ(view.Changes({Sum('B', 52, 1), Sum('B', 50, 2, "S"), Sum('S', 51, 2)}), EncodeAmBook(2, {first, second}));
    // It leaves again: line 0 back to 50, line 1 no longer live.
    BookLineEvent back, gone;
    back.price = 50;
    back.quantity = 2;
    back.source = "S";
    gone.line = 1;
    gone.quantity = 0;
    EXPECT_EQ(view.Changes({Sum('B', 50, 2, "S"), Sum('S', 51, 2)}), EncodeAmBook(2, {back, gone}));
    EXPECT_TRUE(view.Changes({Sum('B', 50, 2, "S"), Sum('S', 51, 2)}).empty());
}

}  // namespace
