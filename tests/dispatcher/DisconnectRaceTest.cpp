// A disconnect waits for the end of the connection it ended: a connect on another
// thread that starts the next connection in between does not make it wait for that one.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Support.h"
#include "XmlCommand.h"
#include "dispatcher/SrvDsp.h"
#include "support/WaitFor.h"
#include "testserver/MarketFile.h"
#include "testserver/TestServer.h"

namespace {

class DisconnectRace : public ::testing::Test {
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

    dsptest::XmlCommand ConnectCommand() const {
        return dsptest::XmlCommand::Command("connect",
                                            "<login>alice</login><password>secret</password>"
                                            "<host>127.0.0.1</host><port>" +
                                                std::to_string(server.Port()) + "</port>");
    }

    dsptest::OpenLogs logs;
    qxa::testserver::TestServer server;
    xclog::Logger logger;
    CSrvDsp dsp{logger};
};

TEST_F(DisconnectRace, TheWaitOfADisconnectIsForTheConnectionItEnded) {
    std::string result;
    ASSERT_TRUE(dsp.Connect(ConnectCommand().Element(), result)) << result;
    ASSERT_TRUE(WaitFor([&] { return dsp.IsReady(); }));
    // As the disconnect command does: the request, then (outside the state mutex) the wait.
    ASSERT_TRUE(dsp.Disconnect(result)) << result;
    ASSERT_TRUE(WaitFor([&] { return !dsp.IsConnected(); }));
    // Before this thread waits, another one connects again: it joins the ended thread
    // and starts the next connection's.
    std::thread other([&] {
        std::string answer;
        EXPECT_TRUE(dsp.Connect(ConnectCommand().Element(), answer)) << answer;
    });
    other.join();
    ASSERT_TRUE(dsp.IsConnected());
    // The connection it ended is over: the wait ends at once, with the next one still up.
    EXPECT_TRUE(dsp.WaitWorkUpEnd(std::chrono::milliseconds(10000)));
    EXPECT_TRUE(dsp.IsConnected());
    // And a shutdown's own wait ends the next one.
    EXPECT_TRUE(dsp.EndSession(std::chrono::milliseconds(10000)));
    EXPECT_FALSE(dsp.IsConnected());
    EXPECT_FALSE(dsp.HasWorkUpThread());
}

}  // namespace
