// A security the cache does not hold, once a reader marks it pending, is
// inquired in the next poll and reaches the client as its own `securities`
// message: the whole way from the command surface to the test server and back.
// It runs through the application object, the one behind the exported
// functions, because the test marks the id in that object's cache.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Support.h"
#include "api/QXmlAccessDLLApp.h"
#include "dispatcher/SrvDsp.h"
#include "support/WaitFor.h"
#include "testserver/MarketFile.h"
#include "testserver/TestServer.h"
#include "support/TakeText.h"

using namespace qxa;

namespace {

std::mutex g_mutex;
std::vector<std::string> g_messages;

void OnMessage(const char* message) {
    const std::string text = message;
    CQXmlAccessDLLApp::FreeMemory(const_cast<char*>(message));
    std::lock_guard<std::mutex> lock(g_mutex);
    g_messages.push_back(text);
}

// The index of the first message from `from` on holding every text, or -1.
int Find(std::initializer_list<const char*> texts, size_t from = 0) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (size_t i = from; i < g_messages.size(); ++i) {
        bool all = true;
        for (const char* t : texts) all = all && g_messages[i].find(t) != std::string::npos;
        if (all) return int(i);
    }
    return -1;
}

std::string Take(char* text) { return support::TakeText(text, CQXmlAccessDLLApp::FreeMemory); }

TEST(PendingSecurity, IsInquiredInTheNextPollAndReachesTheClient) {
    testserver::MarketModel model;
    std::string error;
    ASSERT_TRUE(testserver::LoadMarketFile(QXA_SOURCE_DIR "/testserver/market.xml", model, error)) << error;
    // A security only the inquiry brings: not in the snapshot.
    testserver::SecurityRecord hidden = model.securities[0];
    hidden.id = 70;
    hidden.code = "HIDN";
    hidden.inSnapshot = false;
    model.securities.push_back(hidden);
    testserver::TestServer server;
    server.SetMarket(model);
    ASSERT_TRUE(server.AddUser("alice", "secret"));
    ASSERT_TRUE(server.Start());

    apitest::TempDir dir;
    CQXmlAccessDLLApp& app = GetApp();
    ASSERT_EQ(Take(app.Initialize(dir.str().c_str(), 1)), "<null>");
    ASSERT_TRUE(app.SetCallback(&OnMessage));
    const std::string connect =
        "<command id=\"connect\"><login>alice</login><password>secret</password>"
        "<host>127.0.0.1</host><port>" +
        std::to_string(server.Port()) + "</port><rqdelay>10</rqdelay></command>";
    ASSERT_EQ(Take(app.SendCommand(connect.c_str())), "<result success=\"true\"/>");
    ASSERT_TRUE(WaitFor([] { return Find({"<server_status", "connected=\"true\""}) >= 0; }));
    const int snapshot = Find({"<securities>", "ALFA"});
    ASSERT_GE(snapshot, 0);
    EXPECT_EQ(Find({"secid=\"70\""}), -1);

    // What a reader does when an event names a security the cache does not hold.
    ASSERT_TRUE(
        app.Dispatcher().Cache().Write([&](CacheStores& s) { return s.securities.AddPendingSecurity(70, false); }));
    ASSERT_TRUE(WaitFor([] { return Find({"<securities>", "secid=\"70\"", "<seccode>HIDN</seccode>"}) >= 0; }));
    const int inquired = Find({"<securities>", "secid=\"70\""});
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        EXPECT_EQ(g_messages[size_t(inquired)].find("ALFA"), std::string::npos) << "only the inquired one";
    }
    EXPECT_TRUE(app.Dispatcher().Cache().Read([&](const CacheStores& s) { return s.securities.HasSecurity(70); }));
    EXPECT_EQ(server.Inquiry().Requests(), (std::vector<std::vector<uint16_t>>{{70}}));

    Take(app.UnInitialize());
    app.SetCallback(nullptr);
    server.Stop();
}

}  // namespace
