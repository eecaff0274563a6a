// A snapshot larger than one reply, through raw clients: it goes out in
// several replies, the session's copy of its events goes once its end went
// out (a large market would otherwise stay in memory once per session), the
// session gets no second snapshot, and another session gets the whole one.
#include <gtest/gtest.h>

#include <string>

#include "model/RequestCodes.h"
#include "testserver/MainService.h"
#include "testserver/MarketFile.h"
#include "testserver/RawClient.h"
#include "testserver/TestServer.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

using rawclient::Bytes;

constexpr uint8_t kSnapshotEndCode = 5;
constexpr int kClients = 100;
constexpr int kSecurities = 100;
constexpr int kMaxPolls = 100;

const char* const kMarket = R"(<test-market>
  <markets><market id="1" code="M"/></markets>
  <board-types><board-type id="1" code="T"/></board-types>
  <boards><board id="1" market="1" code="B1" type="1"/></boards>
  <security-types><security-type id="0" code="S"/></security-types>
  <securities/>
  <money/>
</test-market>)";

// Every client holds every security: some ten thousand position events, more
// than one reply takes.
MarketModel LargeMarket() {
    MarketModel model;
    std::string error;
    EXPECT_TRUE(ParseMarket(kMarket, model, error)) << error;
    for (int s = 1; s <= kSecurities; ++s) {
        SecurityRecord security;
        security.id = static_cast<uint16_t>(s);
        security.code = "S" + std::to_string(s);
        security.boards = {1};
        model.securities.push_back(security);
    }
    for (int c = 1; c <= kClients; ++c) {
        for (int s = 1; s <= kSecurities; ++s) {
            SecurityPositionRecord position;
            position.client = static_cast<uint32_t>(c);
            position.security = static_cast<uint16_t>(s);
            position.quantity = c + s;
            model.positions.securities.push_back(position);
        }
    }
    return model;
}

class Session {
public:
    Session(uint16_t port, const char* login) : m_client(port) {
        EXPECT_EQ(rawclient::LogIn(m_client, login, "secret").result, 0);
    }
    Bytes Poll() {
        EXPECT_GE(m_client.Raw(RQ_MAIN, {}), 0);
        return m_client.Body();
    }

private:
    rawclient::Client m_client;
};

struct Snapshot {
    int polls = 0;
    size_t bytes = 0;
    bool ended = false;
};

// Polls until a reply ends with the snapshot's end; `heldMidway` is what the
// server holds after the first reply.
Snapshot PollSnapshot(Session& s, const TestServer& server, size_t* heldMidway = nullptr) {
    Snapshot out;
    while (!out.ended && out.polls < kMaxPolls) {
        const Bytes reply = s.Poll();
        ++out.polls;
        out.bytes += reply.size();
        out.ended = !reply.empty() && reply.back() == kSnapshotEndCode;
        if (out.polls == 1 && heldMidway) *heldMidway = server.MainSnapshotsHeld();
    }
    return out;
}

TEST(MainSnapshot, ASessionsCopyGoesOnceItsEndWentOutAndNoSecondSnapshotFollows) {
    TestServer server;
    server.SetMarket(LargeMarket());
    ASSERT_TRUE(server.AddUser("alice", "secret"));
    ASSERT_TRUE(server.AddUser("bob", "secret"));
    ASSERT_TRUE(server.Start());

    Session alice(server.Port(), "alice");
    size_t heldMidway = 0;
    const Snapshot first = PollSnapshot(alice, server, &heldMidway);
    ASSERT_TRUE(first.ended);
    EXPECT_GT(first.polls, 1);
    EXPECT_EQ(heldMidway, 1u);
    EXPECT_EQ(server.MainSnapshotsHeld(), 0u);
    // The session's later polls bring what was queued, here nothing.
    EXPECT_TRUE(alice.Poll().empty());

    Session bob(server.Port(), "bob");
    const Snapshot second = PollSnapshot(bob, server);
    ASSERT_TRUE(second.ended);
    EXPECT_EQ(second.polls, first.polls);
    EXPECT_EQ(second.bytes, first.bytes);
    EXPECT_EQ(server.MainSnapshotsHeld(), 0u);
    server.Stop();
}

// Asked for, the end comes in a reply of its own: the reply of the last
// events is filled to make the client poll again, the next holds the end alone.
TEST(MainSnapshot, TheEndApartComesInAReplyOfItsOwn) {
    MarketModel model;
    std::string error;
    ASSERT_TRUE(ParseMarket(kMarket, model, error)) << error;
    SecurityRecord security;
    security.id = 1;
    security.code = "S1";
    security.boards = {1};
    model.securities.push_back(security);
    TestServer server;
    server.SetMarket(model);
    server.SetSnapshotEndApart(true);
    ASSERT_TRUE(server.AddUser("alice", "secret"));
    ASSERT_TRUE(server.Start());
    Session alice(server.Port(), "alice");
    const Bytes first = alice.Poll();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first.back(), kSnapshotEndCode);
    EXPECT_GE(first.size(), static_cast<size_t>(kSnapshotFill));
    EXPECT_EQ(alice.Poll(), Bytes{kSnapshotEndCode});
    EXPECT_TRUE(alice.Poll().empty());
    server.Stop();
}

}  // namespace
