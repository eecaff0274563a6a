// RQ_GETNEWS: its bytes on the wire and the gate in front of it.
#include <gtest/gtest.h>

#include <vector>

#include "Harness.h"
#include "support/WaitFor.h"
#include "tradeclient/requests/NewsRequests.h"

using namespace tstest;

namespace {

using Bytes = std::vector<uint8_t>;

void AcceptSnapshot(CTSClient& c) {
    CWriteGuard g(c.GetLock());
    c.OnSnapshotAccepted();
}

}  // namespace

// The bytes are written out by hand: two packed ids, then the count and the mode.
TEST(NewsRequest, WritesBothIdsPackedThenCountAndMode) {
    struct Case {
        CNewsRequest request;
        Bytes bytes;
    };
    const Case cases[] = {
        {{77, 77, 1, CNewsRequest::kOneBody}, {0xD1, 0x04, 0xD1, 0x04, 0x01, 0x02}},
        {{980, 1000, 20, CNewsRequest::kOlderHeaders}, {0x41, 0x3D, 0x81, 0x3E, 0x14, 0x01}},
        {{0, 2147483647, 100, CNewsRequest::kOlderHeaders}, {0x00, 0xF4, 0xFF, 0xFF, 0xFF, 0x07, 0x64, 0x01}},
    };
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    AcceptSnapshot(*h.client);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.firstId);
        const size_t before = s.server.NewsRequests().size();
        EXPECT_EQ(GetNews(*h.client, c.request), 1u);
        const auto seen = s.server.NewsRequests();
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().bytes, c.bytes);
        EXPECT_EQ(seen.back().request, c.request);
    }
    EXPECT_TRUE(h.client->IsSessionEstablished());
}

TEST(NewsRequest, SendsOnlyWithASessionAndAnAcceptedSnapshot) {
    enum class Setup { NoSession, NoSnapshot, Ready, WriteFails };
    struct Case {
        const char* name;
        Setup setup;
        uint32_t result;
        bool reachesServer;
        bool sessionAfter;
    };
    const Case cases[] = {
        {"not established", Setup::NoSession, 0, false, false},
        {"snapshot not accepted", Setup::NoSnapshot, 0, false, true},
        {"ready", Setup::Ready, 1, true, true},
        {"write fails", Setup::WriteFails, 0, false, false},
    };
    const CNewsRequest request{980, 1000, 20, CNewsRequest::kOlderHeaders};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Server s;
        Harness h;
        if (c.setup == Setup::NoSession) {
            // The snapshot flag alone does not open the gate.
            ASSERT_EQ(h.client->Connect("127.0.0.1", s.Port(), 0, h.LogPath().c_str()), 0);
            AcceptSnapshot(*h.client);
        } else {
            ASSERT_EQ(h.Login(s.Port()), 0);
            if (c.setup != Setup::NoSnapshot) AcceptSnapshot(*h.client);
        }
        CSocketStream::Position writeEnd = 0;
        {
            CWriteGuard g(h.client->GetLock());
            CSocketStream& stream = h.client->Stream();
            // Room for the first id only.
            if (c.setup == Setup::WriteFails) stream.SetWriteLimit(CSocketStream::kBodyStart + 3);
            // Something the gate must leave as it is.
            stream.Reset(true);
            stream.WriteByte(0x5A);
            stream.ResetWrite();
            writeEnd = stream.GetWriteEnd();
        }
        EXPECT_EQ(GetNews(*h.client, request), c.result);
        EXPECT_EQ(s.server.NewsRequests().size(), c.reachesServer ? 1u : 0u);
        EXPECT_EQ(h.client->IsSessionEstablished(), c.sessionAfter);
        if (c.setup == Setup::NoSession || c.setup == Setup::NoSnapshot) {
            CWriteGuard g(h.client->GetLock());
            EXPECT_EQ(h.client->Stream().GetWriteEnd(), writeEnd);
            EXPECT_EQ(h.client->Stream().GetCursor(), writeEnd);
        }
        if (c.setup == Setup::WriteFails) {
            // The failure ends the session: gates cleared, abort signalled, logged out.
            EXPECT_FALSE(h.client->IsSnapshotAccepted());
            EXPECT_TRUE(h.record.abortEvent.IsSet());
            EXPECT_TRUE(WaitFor([&] { return s.server.LiveSessions() == 0u; }));
        }
        h.client->Close(0, nullptr);
        const std::string log = h.LogText();
        const size_t failed = log.find("RQ_GETNEWS write failed");
        EXPECT_EQ(failed != std::string::npos, c.setup == Setup::WriteFails) << log;
        // With the stream's trace after it.
        if (failed != std::string::npos) {
            EXPECT_NE(log.find("\nRQ: ", failed), std::string::npos) << log;
        }
    }
}

// The lock is re-entrant: a caller that holds it, as the news commands do, can send.
TEST(NewsRequest, ACallerHoldingTheLockSends) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    AcceptSnapshot(*h.client);
    CWriteGuard g(h.client->GetLock());
    EXPECT_EQ(GetNews(*h.client, {5, 5, 1, CNewsRequest::kOneBody}), 1u);
    EXPECT_EQ(s.server.NewsRequests().size(), 1u);
}
