// The older subscription forms through the dispatcher's command context, against
// the test server: the whole market at once, and the all-trades of one security
// by id and by code, each reaching the server as the subscription it asks for.
#include <gtest/gtest.h>

#include <string>

#include "commands/OlderSubscriptionForms.h"
#include "dispatcher/LiveServer.h"
#include "model/RequestCodes.h"
#include "support/WaitFor.h"
#include "testserver/MarketDataService.h"
#include "tradeclient/requests/SubscriptionRequests.h"

using namespace qxa;

namespace {

using testserver::kSubscribeAllTrades;
using testserver::kSubscribeQuotations;
using testserver::kSubscribeQuotes;

// The sample market's boards: ALFA (1) on TQBR (1, its main board) and PSEQ (3),
// BETA (2) on TQBR, OFZ1 (3) on TQOB (2), the futures IDXF (4) and RTSF (5) on
// boards 4 and 5, DELT (7) on MCTS (6).
class OlderSubscriptionFormsLive : public dsptest::LiveServerTest {
protected:
    void SetUp() override {
        dsptest::LiveServerTest::SetUp();
        std::string result;
        ASSERT_TRUE(dsp.Connect(ConnectCommand().Element(), result)) << result;
        ASSERT_TRUE(WaitFor([&] { return dsp.IsReady(); }));
        connection = server.Processed().back().connection;
    }
    uint8_t Subscribed(uint16_t secid, uint16_t board) {
        return server.MarketData().Subscribed(connection, secid, board);
    }
    // What the next send takes to the server.
    void Send() { ASSERT_EQ(Subscribe(dsp.TradeClient(), false), 0); }

    uint32_t connection = 0;
};

TEST_F(OlderSubscriptionFormsLive, TheWholeMarketAtOnceIsSentForEveryBoard) {
    const uint32_t before = server.ProcessedCount(RQ_SUBSCRIBE);
    std::string out;
    ASSERT_TRUE(SubscribeAll(dsp, dsptest::XmlCommand(R"(<command quotation="false"/>)").Element(), out)) << out;
    EXPECT_GT(server.ProcessedCount(RQ_SUBSCRIBE), before);  // sent by the form itself
    for (const auto& [secid, board] :
         {std::pair<uint16_t, uint16_t>{1, 1}, {1, 3}, {2, 1}, {3, 2}, {4, 4}, {5, 5}, {7, 6}}) {
        EXPECT_EQ(Subscribed(secid, board), kSubscribeQuotes | kSubscribeAllTrades) << secid << "/" << board;
    }
    // A board subscribed already is left as it is: nothing more goes.
    const uint32_t sent = server.ProcessedCount(RQ_SUBSCRIBE);
    ASSERT_TRUE(
        SubscribeAll(dsp, dsptest::XmlCommand(R"(<command quotes="false" alltrades="false"/>)").Element(), out));
    EXPECT_EQ(server.ProcessedCount(RQ_SUBSCRIBE), sent);
    EXPECT_EQ(Subscribed(1, 1), kSubscribeQuotes | kSubscribeAllTrades);
    EXPECT_EQ(Subscribed(1, 1) & kSubscribeQuotations, 0);

    EXPECT_FALSE(SubscribeAll(dsp, dsptest::XmlCommand(R"(<command quotes="no"/>)").Element(), out));
    EXPECT_EQ(out, "Failed to read 'quotes' attribute");
}

TEST_F(OlderSubscriptionFormsLive, TheAllTradesOfOneSecurityByIdAndByCodeOnItsMainBoard) {
    std::string error;
    ASSERT_TRUE(ChangeAllTradesBySecId(dsp, dsptest::XmlCommand("<secid>2</secid>").Element(), error, true)) << error;
    ASSERT_TRUE(ChangeAllTradesByCode(
        dsp, dsptest::XmlCommand("<security><board>PSEQ</board><seccode>ALFA</seccode></security>").Element(), error,
        true))
        << error;
    EXPECT_EQ(Subscribed(2, 1), 0);  // recorded: it goes with the next send
    Send();
    EXPECT_EQ(Subscribed(2, 1), kSubscribeAllTrades);
    EXPECT_EQ(Subscribed(1, 1), kSubscribeAllTrades);  // the main board, whichever board was named
    EXPECT_EQ(Subscribed(1, 3), 0);

    ASSERT_TRUE(ChangeAllTradesBySecId(dsp, dsptest::XmlCommand("<secid>2</secid>").Element(), error, false));
    ASSERT_TRUE(ChangeAllTradesByCode(
        dsp, dsptest::XmlCommand("<security><board>TQBR</board><seccode>ALFA</seccode></security>").Element(), error,
        false));
    Send();
    EXPECT_EQ(Subscribed(2, 1), 0);
    EXPECT_EQ(Subscribed(1, 1), 0);

    EXPECT_FALSE(ChangeAllTradesBySecId(dsp, dsptest::XmlCommand("<secid>99</secid>").Element(), error, true));
    EXPECT_EQ(error, "Cannot find security (secid=99)");
}

}  // namespace
