// A connection the server drops: it comes back by itself while the server is there,
// and ends cleanly when the server stays away.
#include "Session.h"
#include "support/WaitFor.h"
#include "model/RequestCodes.h"

using namespace e2e;
using qxa::testserver::Fault;
using qxa::testserver::Misbehaviour;

namespace {

TEST_F(SessionTest, ADroppedConnectionComesBackAndTheClientSeesTheRecovery) {
    ConnectReady();
    const uint32_t sessions = server.ConnectionsAccepted();
    // The next poll loses its reply; the relogin that follows is held until the client
    // has been told of the recovery.
    server.Script(Fault{Misbehaviour::Stall, qxa::RQ_RELOGIN, 1, 1, 0});
    server.Script(Fault{Misbehaviour::DropAfterProcessing, qxa::RQ_MAIN});
    const int recovering = messages.WaitFor({"<server_status", "recover=\"true\""});
    ASSERT_GE(recovering, 0) << Dump();
    // A fresh status once the connection is back, without the recovery mark. The
    // relogin may reach the server only after the client has heard of the recovery:
    // it is released until the connection is back.
    int fresh = -1;
    ASSERT_TRUE(::WaitFor(
        [&] {
            server.ReleaseStalled();
            fresh = messages.WaitFor({"<server_status", kConnectedTrue}, recovering + 1, std::chrono::milliseconds(0));
            return fresh >= 0 && messages.All()[fresh].find("recover=") == std::string::npos;
        },
        std::chrono::seconds(20)))
        << Dump();
    EXPECT_GT(server.ConnectionsAccepted(), sessions);
    // Still Ready: polling goes on and the connection ends as usual.
    const uint32_t polls = server.MainPolls();
    EXPECT_TRUE(::WaitFor([&] { return server.MainPolls() > polls + 2; }));
    EXPECT_EQ(Send(ConnectXml()),
              "<result success=\"false\"><message>Соединение уже установлено...</message></result>");
    EXPECT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
}

TEST_F(SessionTest, AServerThatStaysDownEndsTheConnectionAndTheLibraryStaysUsable) {
    ConnectReady("<session_timeout>20</session_timeout><request_timeout>5</request_timeout>");
    const int ready = messages.WaitFor({"<server_status", kConnectedTrue});
    server.Stop();
    ASSERT_GE(messages.WaitFor({"<server_status", kConnectedFalse}, ready + 1, std::chrono::seconds(90)), 0) << Dump();
    // Down for good: the library answers, nothing is connected, and the log tells why.
    EXPECT_EQ(Send("<command id=\"disconnect\"/>"),
              "<result success=\"false\"><message>Соединение не установлено...</message></result>");
    EXPECT_EQ(Send("<command id=\"get_connector_version\"/>"), kSuccess);
    const std::vector<std::string> lines = TailsHaving(DspLog(dir.path()), "Main thread exception: CacheException");
    EXPECT_TRUE(testsupport::Contains(lines, "Main thread exception: CacheException")) << Dump();
    // A server that is back takes a new connection.
    ASSERT_TRUE(server.Start());
    ConnectReady();
}

}  // namespace
