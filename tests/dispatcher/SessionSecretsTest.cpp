// The passwords of a connection are kept only as long as they are needed: the login's
// until the login has used it, the proxy's until the connection ends (a reconnection
// goes through the proxy again).
#include <gtest/gtest.h>

#include <chrono>

#include "Support.h"
#include "XmlCommand.h"
#include "dispatcher/SrvDsp.h"
#include "platform/CriticalSection.h"
#include "support/RelayProxy.h"
#include "support/WaitFor.h"
#include "testserver/MarketFile.h"
#include "testserver/TestServer.h"

namespace {

class SessionSecrets : public ::testing::Test {
protected:
    void SetUp() override {
        qxa::testserver::MarketModel model;
        std::string error;
        ASSERT_TRUE(qxa::testserver::LoadMarketFile(QXA_SOURCE_DIR "/testserver/market.xml", model, error)) << error;
        server.SetMarket(model);
        ASSERT_TRUE(server.AddUser("alice", "secret"));
        ASSERT_TRUE(server.Start());
        dsp.SetLogDirectory(logs.dir.str());
    }
    void TearDown() override { dsp.EndSession(std::chrono::milliseconds(-1)); }

    // Looked at under the state mutex, as a command would.
    bool KeepsLoginPassword() {
        platform::CriticalSectionLock lock(dsp.StateMutex());
        return !dsp.ConnectionSetup().settings.password.empty();
    }

    dsptest::XmlCommand Connect(const std::string& password) const {
        return dsptest::XmlCommand::Command(
            "connect", "<login>alice</login><password>" + password + "</password><host>127.0.0.1</host><port>" +
                           std::to_string(server.Port()) + "</port><proxy type=\"SOCKS5\" addr=\"127.0.0.1\" port=\"" +
                           std::to_string(proxy.Port()) + "\" login=\"pu\" password=\"pp\"/>");
    }

    dsptest::OpenLogs logs;
    qxa::testserver::TestServer server;
    looptest::RelayProxy proxy{looptest::RelayProxy::Kind::Socks5, "pu", "pp"};
    xclog::Logger logger;
    CSrvDsp dsp{logger};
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
