// The inline events in a poll of the trade client against the test server:
// what the readers store reaches the cache, the session record and the batch
// handed over; an upload's chunks decide the next poll; a money change for a
// client not cached keeps the session.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "testserver/EventEncoders.h"
#include "tradeclient/Harness.h"
#include "tradeclient/poll/MainRequest.h"

using namespace qxa;
using namespace tstest;

namespace {

// Runs whole polls of a logged-in client against the test server. A test queues the raw bytes of a
// main reply, MainRequest fetches and decodes them, and the sink copies what the tests look at
// from each batch handed over. Session logs in and polls once until the snapshot is accepted, so
// batch 0 belongs to the set-up and a test's own replies start at batch 1.
struct BatchSink final : IMainDataSink {
    struct Seen {
        std::vector<uint32_t> messages;
        size_t newsHeaders = 0;
        size_t newsBodies = 0;
        std::vector<uint8_t> upload;
    };
    std::vector<Seen> batches;

    void OnCallbackAtom(CMainData& batch, bool) override {
        batches.push_back({batch.m_Messages, batch.m_NewsHeaders.size(), batch.m_NewsBodies.size(), batch.m_Upload});
    }
    void OnSnapshotDone() override {}
    void SendMarketOrderPermit(uint16_t, bool) override {}
};

struct Session {
    Server s;
    Harness h;
    BatchSink sink;

    Session() {
        h.client->SetMainDataSink(&sink);
        // A fatal gtest assertion cannot be used in a constructor, so a throw stops the test
        // before it works on a half-built session.
        if (h.Login(s.Port()) != 0) throw std::runtime_error("login failed");
        h.client->SetStaticDataLoaded();
        if (MainRequest(*h.client) < 0 || !h.client->IsSnapshotAccepted()) throw std::runtime_error("no snapshot");
    }
};

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(InlineEventsPoll, MessagesNewsBoardsAndSessionValuesReachTheirPlaces) {
    Session p;
    // Event 52 carries the board id in two bytes, high byte first, so 0, 40 is board 40, the id
    // looked up below.
    const std::vector<uint8_t> board{52, 0, 40, 1, 'B', 'R', 'D', 0, 'B', 'o', 'a', 'r', 'd', 0, 0, 0, 0, 'X', 0, 0, 1};
    p.s.server.QueueMainReply(Join({testserver::EncodeServerMessage({8, "Desk", 45000, "Market opens"}),
                                    testserver::EncodeNewsHeader({77, 1709596800, "Wire", "Rates", 0}),
                                    testserver::EncodeNewsBody(77, std::vector<uint8_t>(300, 'n'), 128),
                                    board,
                                    {79, 0x40},  // the poll delay becomes 4
                                    {51, 0x90, 2}}));
    EXPECT_GE(MainRequest(*p.h.client), 0);
    ASSERT_TRUE(p.h.client->IsSessionEstablished());
    ASSERT_EQ(p.sink.batches.size(), 2u);
    const auto& seen = p.sink.batches[1];
    // The batch holds a message's position in the cache, not its text, so the message itself is
    // read back from there.
    ASSERT_EQ(seen.messages.size(), 1u);
    CServerMessage m;
    ASSERT_TRUE(p.h.client->GetCache().Read([&](const CacheStores& stores) {
        return stores.messages.GetMessageAt(static_cast<int32_t>(seen.messages[0]), &m);
    }));
    EXPECT_EQ(m.text, "Market opens");
    EXPECT_TRUE(m.IsUrgent());
    EXPECT_EQ(seen.newsHeaders, 1u);
    // 300 bytes in parts of 128 make 128, 128 and 44; the batch keeps them as three entries.
    EXPECT_EQ(seen.newsBodies, 3u);
    EXPECT_EQ(p.h.client->GetCache().Read([&](const CacheStores& stores) { return stores.lists.GetBoardCode(40); }),
              "BRD");
    EXPECT_EQ(p.h.record.serverDelay, 4u);
    EXPECT_NE(p.h.LogText().find("R_MONEY_CHANGE: client not found: 9, skipped."), std::string::npos);
}

TEST(InlineEventsPoll, AnUploadThatContinuesAsksForTheNextPollAtOnce) {
    Session p;
    p.s.server.QueueMainReply(testserver::EncodeUpload(10, std::vector<uint8_t>(10, 'u')));
    // The upload word 10 lacks the 32768 bit, so more chunks follow and the poll returns -1. The
    // next word, 32768 + 3, marks a last chunk of 3 bytes, and the result is no longer negative.
    EXPECT_EQ(MainRequest(*p.h.client), -1);
    p.s.server.QueueMainReply(testserver::EncodeUpload(32768 + 3, {'e', 'n', 'd'}));
    EXPECT_GE(MainRequest(*p.h.client), 0);
    ASSERT_EQ(p.sink.batches.size(), 3u);
    EXPECT_EQ(p.sink.batches[1].upload, std::vector<uint8_t>(10, 'u'));
    EXPECT_EQ(p.sink.batches[2].upload, (std::vector<uint8_t>{'e', 'n', 'd'}));
}

TEST(InlineEventsPoll, AnEventCutShortEndsTheSession) {
    Session p;
    // Event 1 with flags 0 and a sender that has no closing zero. The failure does not reach the
    // caller as an exception; it shows in the closed session and the log.
    p.s.server.QueueMainReply({1, 0, 'A'});
    EXPECT_EQ(RefreshMainData(*p.h.client), 0);
    EXPECT_FALSE(p.h.client->IsSessionEstablished());
    const std::string log = p.h.LogText();
    EXPECT_NE(log.find("RQ_MAIN R_MSG: return incorrect buffer"), std::string::npos);
    EXPECT_NE(log.find("Unknown Exception. Event: #0: 1, previous: 0, zone: 1"), std::string::npos) << log;
}

}  // namespace
