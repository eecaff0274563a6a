// Market data end to end against the sample market: what a subscription brings
// (the book, the trades, the quotations, the ticks and the candles with the
// server's values), what ends it, and how it lives through a dropped connection
// and a new one.
#include <ctime>

#include "Session.h"
#include "model/RequestCodes.h"
#include "support/WaitFor.h"

using namespace e2e;
using qxa::testserver::Fault;
using qxa::testserver::Misbehaviour;

namespace {

std::string Alfa(const char* section) {
    return std::string("<") + section + "><security><board>TQBR</board><seccode>ALFA</seccode></security></" + section +
           ">";
}

const std::string kAllKinds = Alfa("alltrades") + Alfa("quotations") + Alfa("quotes");

bool IsMarketData(const std::string& m) {
    return m.rfind("<quotes>", 0) == 0 || m.rfind("<alltrades>", 0) == 0 || m.rfind("<quotations>", 0) == 0;
}

class MarketDataTest : public SessionTest {
protected:
    // The session's trade date as the messages write it: the day of the server
    // clock when the session's market data began, on which the scripted market
    // is served.
    std::string TradeDate() {
        EXPECT_TRUE(::WaitFor([&] { return server.MarketData().LastTradeDay().has_value(); }));
        const std::time_t t = std::time_t{server.MarketData().LastTradeDay().value_or(0)} * 86400;
        std::tm day{};
        gmtime_r(&t, &day);
        char text[16];
        std::strftime(text, sizeof text, "%d.%m.%Y", &day);
        return text;
    }
    // A message that comes after everything the polls up to now gave: the polls
    // and the posted status answer run on the same thread, in order. Waits for a
    // few polls first, so that what they bring lies before it.
    int Marker(size_t from) {
        const uint32_t polls = server.MainPolls();
        EXPECT_TRUE(::WaitFor([&] { return server.MainPolls() > polls + 3; }));
        EXPECT_EQ(Send("<command id=\"server_status\"/>"), kSuccess);
        return messages.WaitFor({"<server_status"}, from);
    }
    // Market-data messages from index `from` up to `to`, not included.
    std::vector<std::string> MarketDataBetween(int from, int to) {
        std::vector<std::string> found;
        const std::vector<std::string> all = messages.All();
        for (int i = from; i < to && i < static_cast<int>(all.size()); ++i)
            if (IsMarketData(all[i])) found.push_back(all[i]);
        return found;
    }
};

TEST_F(MarketDataTest, ASubscriptionBringsTheServersBookTradesAndQuotationsUntilItIsEnded) {
    ConnectReady();
    ASSERT_EQ(Send("<command id=\"subscribe\">" + kAllKinds + "</command>"), kSuccess);
    // The resting book as the market file holds it, both sides.
    EXPECT_GE(messages.WaitFor({"<quotes>",
                                "<quote secid=\"1\"><board>TQBR</board><seccode>ALFA</seccode><price>150.2</price>"
                                "<yield>0</yield><buy>30</buy></quote>",
                                "<price>150.3</price><yield>0</yield><sell>12</sell>"}),
              0)
        << Dump();
    // The tape, each field as the server sent it.
    EXPECT_GE(messages.WaitFor({"<alltrades>",
                                "<trade secid=\"1\"><tradeno>1002</tradeno><board>TQBR</board>"
                                "<time>" +
                                    TradeDate() +
                                    " 10:01:02</time><price>150.2</price><quantity>12</quantity>"
                                    "<buysell>S</buysell><seccode>ALFA</seccode><period/></trade>",
                                "<tradeno>1003</tradeno>", "<period>N</period>"}),
              0)
        << Dump();
    // The first quotation after the subscription starts also shows the point cost.
    const int quotation = messages.WaitFor(
        {"<quotations><quotation secid=\"1\"><board>TQBR</board><seccode>ALFA</seccode><point_cost>1</point_cost>\n",
         "<change>1.25</change>", "<bid>150.2</bid><offer>150.3</offer>",
         "<closeprice>149.0</closeprice><high>150.6</high><low>148.8</low>"});
    ASSERT_GE(quotation, 0) << Dump();
    const int next = messages.WaitFor({"<quotations>"}, quotation + 1);
    ASSERT_GE(next, 0) << Dump();
    EXPECT_EQ(messages.All()[next].find("point_cost"), std::string::npos) << messages.All()[next];
    // The security's attributes come with its quotations; the market-order permit at once.
    EXPECT_GE(messages.WaitFor({"<marketord secid=\"1\" permit=\"yes\" seccode=\"ALFA\"/>"}), 0) << Dump();
    // The market moves while subscribed: the trades the server makes up go on.
    const int live = messages.WaitFor({"<alltrades>", "<tradeno>1006</tradeno>"});
    ASSERT_GE(live, 0) << Dump();

    ASSERT_EQ(Send("<command id=\"unsubscribe\">" + kAllKinds + "</command>"), kSuccess);
    const int first = Marker(live + 1);
    ASSERT_GE(first, 0) << Dump();
    const int second = Marker(first + 1);
    ASSERT_GE(second, 0) << Dump();
    EXPECT_EQ(MarketDataBetween(first, second), std::vector<std::string>{}) << Dump();
}

TEST_F(MarketDataTest, TicksComeFromTheTradeNumberAsked) {
    ConnectReady();
    ASSERT_EQ(Send("<command id=\"subscribe_ticks\"><security secid=\"1\" tradeno=\"1003\"/></command>"), kSuccess);
    const int at = messages.WaitFor({"<ticks>"});
    ASSERT_GE(at, 0) << Dump();
    const std::string ticks = messages.All()[at];
    EXPECT_EQ(ticks.rfind("<ticks><tick><secid>1</secid><board>TQBR</board><seccode>ALFA</seccode>"
                          "<tradeno>1003</tradeno><tradetime>" +
                              TradeDate() +
                              " 10:02:10</tradetime><price>150.25</price>"
                              "<quantity>3</quantity><period>N</period><buysell>B</buysell></tick>"
                              "<tick><secid>1</secid><board>TQBR</board><seccode>ALFA</seccode><tradeno>1004</tradeno>",
                          0),
              0u)
        << ticks;
    EXPECT_EQ(ticks.find("<tradeno>1002</tradeno>"), std::string::npos) << ticks;
}

// The server forgets a connection's tick lists with the connection: after a
// dropped connection the library asks for them again from the trade after the
// last one received, so that the ticks go on and none comes twice.
TEST_F(MarketDataTest, TicksAreAskedForAgainAfterADroppedConnection) {
    ConnectReady();
    ASSERT_EQ(Send("<command id=\"subscribe_ticks\"><security secid=\"1\" tradeno=\"1003\"/></command>"), kSuccess);
    ASSERT_GE(messages.WaitFor({"<ticks>", "<tradeno>1004</tradeno>"}), 0) << Dump();
    const uint32_t connections = server.ConnectionsAccepted();
    server.Script(Fault{Misbehaviour::DropBeforeProcessing, qxa::RQ_MAIN});
    ASSERT_TRUE(::WaitFor([&] { return server.ProcessedCount(qxa::RQ_SUBSCRIBE_TICKS) >= 2u; })) << Dump();
    EXPECT_EQ(server.ConnectionsAccepted(), connections + 1);
    // The market moves on the ticks asked for: they come on the new connection too.
    const uint32_t polls = server.MainPolls();
    ASSERT_TRUE(::WaitFor([&] { return server.MainPolls() > polls + 3; })) << Dump();
    const size_t resent = messages.Count();
    ASSERT_GE(messages.WaitFor({"<ticks>", "<tradeno>"}, resent), 0) << Dump();

    std::vector<int64_t> numbers;
    for (const std::string& m : messages.All()) {
        if (m.rfind("<ticks>", 0) != 0) continue;
        const std::string open = "<tradeno>";
        for (size_t at = m.find(open); at != std::string::npos; at = m.find(open, at + 1))
            numbers.push_back(std::stoll(m.substr(at + open.size())));
    }
    ASSERT_GE(numbers.size(), 3u) << Dump();
    EXPECT_EQ(numbers.front(), 1003);
    for (size_t i = 1; i < numbers.size(); ++i) EXPECT_LT(numbers[i - 1], numbers[i]) << i << "\n" << Dump();
}

TEST_F(MarketDataTest, HistoryGivesTheCandlesOldestFirst) {
    ConnectReady();
    ASSERT_EQ(Send("<command id=\"gethistorydata\" secid=\"1\" period=\"1\" count=\"10\" reset=\"true\"/>"), kSuccess);
    const int at = messages.WaitFor({"<candles"});
    ASSERT_GE(at, 0) << Dump();
    const std::string day = TradeDate();
    EXPECT_EQ(messages.All()[at],
              "<candles secid=\"1\" board=\"TQBR\" seccode=\"ALFA\" period=\"1\" status=\"0\">\n"
              "<candle date=\"" +
                  day +
                  " 10:00:00\" open=\"150.1\" close=\"150.2\" high=\"150.2\" low=\"150.05\" "
                  "volume=\"17\"/>\n"
                  "<candle date=\"" +
                  day +
                  " 10:01:00\" open=\"150.2\" close=\"150.2\" high=\"150.25\" low=\"150.15\" "
                  "volume=\"12\"/>\n"
                  "<candle date=\"" +
                  day +
                  " 10:02:00\" open=\"150.25\" close=\"150.25\" high=\"150.25\" low=\"150.25\" "
                  "volume=\"3\"/>\n"
                  "<candle date=\"" +
                  day +
                  " 10:04:00\" open=\"150.25\" close=\"150.25\" high=\"150.3\" low=\"150.2\" "
                  "volume=\"7\"/>\n"
                  "</candles>");
}

TEST_F(MarketDataTest, ASubscriptionSurvivesADroppedConnectionAndEndsWithDisconnect) {
    ConnectReady();
    ASSERT_EQ(Send("<command id=\"subscribe\">" + Alfa("quotes") + "</command>"), kSuccess);
    ASSERT_GE(messages.WaitFor({"<quotes>", "<buy>30</buy>"}), 0) << Dump();

    // The server forgets a connection's subscriptions with the connection: a book
    // after the recovery is one the client asked for again.
    const size_t dropped = messages.Count();
    server.Script(Fault{Misbehaviour::DropAfterProcessing, qxa::RQ_MAIN});
    // The server's record shows the subscription asked for again; the recovery's
    // own status is not waited for, as a quick recovery can end before it is told.
    ASSERT_TRUE(::WaitFor([&] { return server.ProcessedCount(qxa::RQ_SUBSCRIBE) >= 2u; })) << Dump();
    EXPECT_GE(messages.WaitFor({"<quotes>", "<buy>30</buy>"}, dropped), 0) << Dump();

    ASSERT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
    ASSERT_GE(messages.WaitFor({"<server_status", kConnectedFalse}, dropped), 0) << Dump();
    const uint32_t subscribes = server.ProcessedCount(qxa::RQ_SUBSCRIBE);
    const size_t before = messages.Count();
    ConnectReady();
    const int ready = messages.WaitFor({"<server_status", kConnectedTrue}, before);
    const int marker = Marker(ready + 1);
    ASSERT_GE(marker, 0) << Dump();
    EXPECT_EQ(MarketDataBetween(ready, marker), std::vector<std::string>{}) << Dump();
    EXPECT_EQ(server.ProcessedCount(qxa::RQ_SUBSCRIBE), subscribes);
}

}  // namespace
