// The service commands through the exported functions on a ready connection to the
// test server: the posted ones bring their message from the WorkUp thread, the
// others answer at once.
#include <regex>

#include "Session.h"

using namespace e2e;

namespace {

// The id attribute of the first message from `from` on that holds `part`, or "".
std::string IdOf(Messages& messages, const std::string& part, size_t from) {
    const int at = messages.WaitFor({part}, from);
    if (at < 0) return "";
    std::smatch m;
    const std::string text = messages.All()[static_cast<size_t>(at)];
    return std::regex_search(text, m, std::regex(" id=\"([0-9]+)\"")) ? m[1].str() : "";
}

TEST_F(SessionTest, ServerStatusCommandSendsAFreshStatus) {
    ConnectReady();
    const size_t before = messages.Count();
    EXPECT_EQ(Send("<command id=\"server_status\"/>"), kSuccess);
    EXPECT_GE(messages.WaitFor({"<server_status", kConnectedTrue}, before), 0) << Dump();
}

TEST_F(SessionTest, GetMarketsSendsTheMarketsAgain) {
    ConnectReady();
    const size_t before = messages.Count();
    EXPECT_EQ(Send("<command id=\"get_markets\"/>"), kSuccess);
    const int at = messages.WaitFor({"<markets>"}, before);
    ASSERT_GE(at, 0) << Dump();
    EXPECT_EQ(messages.All()[static_cast<size_t>(at)],
              "<markets><market id=\"1\">Equities</market><market id=\"2\">Derivatives</market>"
              "<market id=\"4\">Futures and options</market><market id=\"14\">Multi-currency</market></markets>");
}

TEST_F(SessionTest, GetServerIdAnswersTheIdOfTheServerStatus) {
    ConnectReady();
    const std::string statusId = IdOf(messages, "<server_status", 0);
    ASSERT_NE(statusId, "") << Dump();
    const size_t before = messages.Count();
    EXPECT_EQ(Send("<command id=\"get_server_id\"/>"), kSuccess);
    EXPECT_GE(messages.WaitFor({"<current_server id=\"" + statusId + "\"/>"}, before), 0) << Dump();
}

// Each command measures again: a clock that moved after the login shows at once.
TEST_F(SessionTest, GetServerTimeDifferenceMeasuresTheServersClockAgain) {
    testserver::ClockOptions clock;
    clock.offsetSeconds = 100;
    server.SetClock(clock);
    ConnectReady();
    clock.offsetSeconds = -250;
    server.SetClock(clock);
    const std::string answer = Send("<command id=\"get_servtime_difference\"/>");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(answer, m, std::regex("<result success=\"true\" diff=\"(-?[0-9]+)\"/>"))) << answer;
    // The server reports its local time as UTC seconds: ahead of ours by its offset
    // plus the zone of this machine, whatever it is.
    const int diff = std::stoi(m[1].str());
    clock.offsetSeconds = 100;
    server.SetClock(clock);
    const std::string again = Send("<command id=\"get_servtime_difference\"/>");
    ASSERT_TRUE(std::regex_match(again, m, std::regex("<result success=\"true\" diff=\"(-?[0-9]+)\"/>"))) << again;
    EXPECT_NEAR(std::stoi(m[1].str()) - diff, 350, 1);
}

}  // namespace
