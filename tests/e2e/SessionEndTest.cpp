// The connection's last server status: why the session ended when the host did
// not end it (a malformed event, a second answer to one poll), nothing added
// when the host ended it, and the session's own server values in it, not a
// zone the server never gave.
#include <string>

#include "Session.h"
#include "model/RequestCodes.h"
#include "support/WaitFor.h"
#include "testserver/EventEncoders.h"

using namespace e2e;
using qxa::testserver::Fault;
using qxa::testserver::Misbehaviour;

namespace {

class SessionEndTest : public SessionTest {
protected:
    // The first status from `from` on that ends the connection.
    std::string LastStatus(size_t from) {
        const int at = messages.WaitFor({"<server_status", kConnectedFalse}, from);
        if (at < 0) {
            ADD_FAILURE() << "no last status\n" << Dump();
            return {};
        }
        return messages.All()[static_cast<size_t>(at)];
    }
    // The ready status, the first after `from`.
    std::string ReadyStatus(size_t from = 0) {
        const int at = messages.WaitFor({"<server_status", kConnectedTrue}, from);
        if (at < 0) {
            ADD_FAILURE() << "no ready status\n" << Dump();
            return {};
        }
        return messages.All()[static_cast<size_t>(at)];
    }
};

// What a status holds from its first attribute up to its connected attribute.
std::string ServerPart(const std::string& status) {
    const size_t connected = status.find(" connected=");
    return connected == std::string::npos ? status : status.substr(0, connected);
}

std::string EndedWith(const std::string& reason) {
    return " connected=\"false\">Session ended: " + reason + "</server_status>";
}

TEST_F(SessionEndTest, AMalformedEventEndsTheSessionAndTheLastStatusSaysSo) {
    ConnectReady();
    const size_t before = messages.Count();
    server.QueueMainReply({96});  // no event has this code
    const std::string last = LastStatus(before);
    EXPECT_NE(last.find(EndedWith("RQ_MAIN Invalid Event ID")), std::string::npos) << last;
    ASSERT_TRUE(WaitUntilNotConnected());
}

TEST_F(SessionEndTest, ASecondAnswerToOnePollEndsTheSessionAndTheLastStatusSaysSo) {
    // The first poll after the snapshot carries a message, and its reply comes
    // again once released. Room between the polls lets the copy arrive alone:
    // one read never takes it with the next answer.
    server.Script(Fault{Misbehaviour::RepeatReply, qxa::RQ_MAIN, 2});
    server.QueueMainReply(testserver::EncodeServerMessage({0, "ops", 45000, "before the copy"}));
    pollDelayMs = 1000;
    ConnectReady();
    const size_t before = messages.Count();
    // The client has taken the reply: only now does the copy leave.
    ASSERT_GE(messages.WaitFor({"<messages>", "before the copy"}), 0) << Dump();
    ASSERT_TRUE(::WaitFor([&] { return server.StallsWaiting() == 1; }));
    server.ReleaseStalled();
    const std::string last = LastStatus(before);
    EXPECT_NE(last.find(EndedWith("RQ_MAIN second answer to one request")), std::string::npos) << last;
    ASSERT_TRUE(WaitUntilNotConnected());
}

// The host's own end adds nothing, and the last status still names the
// session's server: its zone, not one it never gave.
TEST_F(SessionEndTest, TheHostsDisconnectEndsWithTheSessionsServerValuesAndNoReason) {
    ConnectReady();
    const std::string ready = ReadyStatus();
    ASSERT_NE(ready.find(" server_tz=\""), std::string::npos) << ready;
    const size_t before = messages.Count();
    ASSERT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
    const std::string last = LastStatus(before);
    EXPECT_EQ(ServerPart(last), ServerPart(ready));
    EXPECT_EQ(last.substr(last.find(" connected=")), " connected=\"false\"/>") << last;
}

}  // namespace
