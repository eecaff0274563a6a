// get_forts_positions and get_client_limits through the exported functions on a
// ready connection to the test server: the clients they refuse and the requests
// they accept.
#include "Session.h"

using namespace e2e;

namespace {

std::string Refused(const std::string& message) {
    return "<result success=\"false\"><message>" + message + "</message></result>";
}

TEST_F(SessionTest, PositionCommandsRefuseClientsTheConnectionDoesNotHave) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<client id=\"C001\""}), 0) << Dump();
    EXPECT_EQ(Send("<command id=\"get_forts_positions\" client=\"NOPE\"/>"), Refused("Unknown client specified."));
    EXPECT_EQ(Send("<command id=\"get_forts_positions\" client=\"\"/>"), Refused("Unknown client specified."));
    EXPECT_EQ(Send("<command id=\"get_client_limits\"/>"), Refused("Client not specified."));
    EXPECT_EQ(Send("<command id=\"get_client_limits\" client=\"NOPE\"/>"), Refused("Wrong client specified"));
    EXPECT_EQ(Send("<command id=\"get_forts_positions\" client=\"C001\"/>"), kSuccess);
    EXPECT_EQ(Send("<command id=\"get_forts_positions\"/>"), kSuccess);
    EXPECT_EQ(Send("<command id=\"get_client_limits\" client=\"C001\"/>"), kSuccess);
}

}  // namespace
