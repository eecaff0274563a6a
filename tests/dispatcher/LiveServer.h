#pragma once
// A dispatcher against the test server with the sample market and the user
// alice/secret, its logs in a scratch directory; the session ends with the test.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "Support.h"
#include "XmlCommand.h"
#include "dispatcher/SrvDsp.h"
#include "testserver/MarketFile.h"
#include "testserver/TestServer.h"

namespace dsptest {

class LiveServerTest : public ::testing::Test {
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

    // The connect command for the server with the password and what follows the port.
    XmlCommand ConnectCommand(const std::string& password = "secret", const std::string& more = "") const {
        return XmlCommand::Command("connect", "<login>alice</login><password>" + password +
                                                  "</password><host>127.0.0.1</host><port>" +
                                                  std::to_string(server.Port()) + "</port>" + more);
    }

    OpenLogs logs;
    qxa::testserver::TestServer server;
    xclog::Logger logger;
    CSrvDsp dsp{logger};
};

}  // namespace dsptest
