// The passwords of a connection are kept only as long as they are needed: the login's
// until the login has used it, the proxy's until the connection ends (a reconnection
// goes through the proxy again).
#include <gtest/gtest.h>

#include <chrono>

#include "LiveServer.h"
#include "platform/CriticalSection.h"
#include "support/RelayProxy.h"
#include "support/WaitFor.h"

namespace {

class SessionSecrets : public dsptest::LiveServerTest {
protected:
    // Looked at under the state mutex, as a command would.
    bool KeepsLoginPassword() {
        platform::CriticalSectionLock lock(dsp.StateMutex());
        return !dsp.ConnectionSetup().settings.password.empty();
    }

    dsptest::XmlCommand Connect(const std::string& password) const {
        return ConnectCommand(password, "<proxy type=\"SOCKS5\" addr=\"127.0.0.1\" port=\"" +
                                            std::to_string(proxy.Port()) + "\" login=\"pu\" password=\"pp\"/>");
    }

    looptest::RelayProxy proxy{looptest::RelayProxy::Kind::Socks5, "pu", "pp"};
};

TEST_F(SessionSecrets, TheLoginPasswordGoesWithTheLoginAndTheProxyPasswordWithTheConnection) {
    std::string result;
    ASSERT_TRUE(dsp.Connect(Connect("secret").Element(), result)) << result;
    ASSERT_TRUE(WaitFor([&] { return dsp.IsReady(); })) << testing::PrintToString(logs.Dsp());
    EXPECT_GE(proxy.Tunnels(), 1);
    EXPECT_FALSE(KeepsLoginPassword());
    EXPECT_EQ(dsp.SessionRecord().proxy.password, "pp");

    ASSERT_TRUE(dsp.Disconnect(result)) << result;
    ASSERT_TRUE(dsp.WaitWorkUpEnd(std::chrono::milliseconds(-1)));
    EXPECT_TRUE(dsp.SessionRecord().proxy.password.empty());
}

TEST_F(SessionSecrets, AFailedLoginKeepsNeitherPassword) {
    std::string result;
    ASSERT_TRUE(dsp.Connect(Connect("wrong").Element(), result)) << result;
    ASSERT_TRUE(WaitFor([&] { return !dsp.IsConnected(); }));
    ASSERT_TRUE(dsp.WaitWorkUpEnd(std::chrono::milliseconds(-1)));
    EXPECT_FALSE(KeepsLoginPassword());
    EXPECT_TRUE(dsp.SessionRecord().proxy.password.empty());
    for (const std::string& line : logs.Dsp()) {
        EXPECT_EQ(line.find("wrong"), std::string::npos) << line;
        EXPECT_EQ(line.find("\"pp\""), std::string::npos) << line;
    }
}

}  // namespace
