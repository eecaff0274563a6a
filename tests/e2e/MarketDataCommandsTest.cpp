// The market-data commands through the exported functions against the test
// server: each answers success once its request went out, and refuses what it
// cannot send as asked.
#include "Session.h"
#include "model/RequestCodes.h"

using namespace e2e;

namespace {

const char* const kSubscribeAlfa =
    "<command id=\"subscribe\"><quotes><security><board>TQBR</board><seccode>ALFA</seccode></security></quotes>"
    "<alltrades><security><board>TQBR</board><seccode>ALFA</seccode></security></alltrades></command>";

}  // namespace

TEST_F(SessionTest, TheMarketDataCommandsSendTheirRequests) {
    ConnectReady();
    EXPECT_EQ(Send(kSubscribeAlfa), kSuccess);
    EXPECT_EQ(server.ProcessedCount(qxa::RQ_SUBSCRIBE), 1u);
    EXPECT_EQ(Send("<command id=\"unsubscribe\"><quotes><secid>1</secid></quotes></command>"), kSuccess);
    EXPECT_EQ(server.ProcessedCount(qxa::RQ_SUBSCRIBE), 2u);
    EXPECT_EQ(Send("<command id=\"subscribe_ticks\" filter=\"true\"><security secid=\"2\" tradeno=\"0\"/></command>"),
              kSuccess);
    EXPECT_EQ(server.ProcessedCount(qxa::RQ_SUBSCRIBE_TICKS), 1u);
    EXPECT_EQ(Send("<command id=\"gethistorydata\" secid=\"1\" period=\"2\" count=\"50\" reset=\"true\"/>"), kSuccess);
    EXPECT_EQ(server.ProcessedCount(qxa::RQ_HISTORY_EXT), 1u);
    EXPECT_EQ(Send("<command id=\"gethistorydata\" secid=\"1\" period=\"258\" count=\"50\" reset=\"true\"/>"),
              "<result success=\"false\"><message>&apos;period&apos; is out of range (0 to 255).</message></result>");
    EXPECT_EQ(server.ProcessedCount(qxa::RQ_HISTORY_EXT), 1u);
    // An unknown security costs an error message; the command still succeeds.
    EXPECT_EQ(Send("<command id=\"subscribe\"><quotations><secid>77</secid></quotations></command>"), kSuccess);
    EXPECT_GE(messages.WaitFor({"<error>", "secid=77"}), 0) << Dump();
}
