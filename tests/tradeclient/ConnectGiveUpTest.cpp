// A shutdown asked before the connection is opened: the connect does not start,
// so neither the connect's time-out nor a login's follows it.
#include <gtest/gtest.h>

#include "tradeclient/Harness.h"
#include "transport/NetConnect.h"

using namespace qxa;
using namespace tstest;

namespace {

TEST(ConnectGiveUp, AGiveUpAskedBeforeTheConnectEndsItUnopened) {
    Server s;
    Harness h;
    h.client->GiveUp().Ask();
    EXPECT_EQ(h.client->Connect("127.0.0.1", s.Port(), 0, h.LogPath().c_str()), kConnectServerFailed);
    h.client->Close(0, nullptr);
    EXPECT_NE(h.LogText().find("Connection error #8."), std::string::npos) << h.LogText();
    EXPECT_EQ(s.server.RequestsServed(), 0u);

    // The close cleared the give-up: the next connection opens.
    EXPECT_EQ(h.Login(s.Port()), 0);
}

}  // namespace
