// One main data poll against the test server: the snapshot's end and its
// hand-over, poll-again by the reply's size, the load hint, the events that end
// the session, an event that cannot be read, and a poll while aborting.
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/LocalClock.h"
#include "tradeclient/Harness.h"
#include "tradeclient/poll/MainRequest.h"

using namespace qxa;
using namespace tstest;

namespace {

// The index of the first line equal to text after `from`, or -1.
int LineIndex(const std::string& log, const std::string& text, int from = -1) {
    const auto lines = Texts(log);
    for (int i = from + 1; i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<size_t>(i)] == text) return i;
    return -1;
}

struct RecordingSink final : IMainDataSink {
    struct Batch {
        std::vector<CEventKindPair> notices;
        bool snapshotEnd;
        uint32_t mainTime;
    };
    std::vector<Batch> batches;
    int snapshotsDone = 0;
    bool throwOnBatch = false;

    void OnCallbackAtom(CMainData& batch, bool snapshotEnd) override {
        batches.push_back({batch.m_Notices, snapshotEnd, batch.m_dwMainTime});
        if (throwOnBatch) throw std::runtime_error("output failed");
    }
    void OnSnapshotDone() override { ++snapshotsDone; }
    void SendMarketOrderPermit(uint16_t, bool) override {}
};

struct Polling {
    Server s;
    Harness h;
    RecordingSink sink;

    Polling() {
        h.client->SetMainDataSink(&sink);
        if (h.Login(s.Port()) != 0) throw std::runtime_error("login failed");
        h.client->SetStaticDataLoaded();
    }
    // The first poll: the snapshot's end.
    void TakeSnapshot() {
        if (MainRequest(*h.client) < 0 || !h.client->IsSnapshotAccepted()) throw std::runtime_error("no snapshot");
    }
};

TEST(MainRequest, TheFirstPollEndsTheSnapshotAndHandsTheBatchOver) {
    Polling p;
    p.h.record.mainRequestStat.Enable(true);
    p.h.record.requestStat.Enable(true);
    EXPECT_EQ(MainRequest(*p.h.client), 0);
    EXPECT_TRUE(p.h.client->IsSnapshotAccepted());
    ASSERT_EQ(p.sink.batches.size(), 1u);
    EXPECT_TRUE(p.sink.batches[0].snapshotEnd);
    EXPECT_EQ(p.sink.batches[0].notices, std::vector<CEventKindPair>{CEventKindPair(5, 0)});
    EXPECT_EQ(p.sink.snapshotsDone, 1);
    // Accepted while the event is read, done after the hand-over.
    const std::string log = p.h.LogText();
    const int accepted = LineIndex(log, "Snapshot accepted");
    EXPECT_GE(accepted, 0);
    EXPECT_GT(LineIndex(log, "Snapshot done. ", accepted), accepted);
    // The snapshot's poll dumps the statistics and ends those of the other requests.
    EXPECT_GE(LineIndex(log, "== MAIN statistics: =="), 0) << log;
    EXPECT_FALSE(p.h.record.requestStat.IsEnabled());

    // Later polls bring what the server has; the snapshot ends once.
    p.s.server.QueueMainReply({17});
    EXPECT_EQ(MainRequest(*p.h.client), 0);
    ASSERT_EQ(p.sink.batches.size(), 2u);
    EXPECT_FALSE(p.sink.batches[1].snapshotEnd);
    EXPECT_EQ(p.sink.batches[1].notices, std::vector<CEventKindPair>{CEventKindPair(17, 0)});
    EXPECT_EQ(p.sink.snapshotsDone, 1);
}

struct SizeCase {
    const char* name;
    uint32_t body;
    int32_t expected;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class ReplySize : public ::testing::TestWithParam<SizeCase> {};

// Fewer than 200 bytes left unused of the 65520 ask for the next poll at once.
TEST_P(ReplySize, DecidesWhetherToPollAgain) {
    Polling p;
    p.TakeSnapshot();
    p.s.server.SetMainLoadHint(3);
    p.s.server.FillNextMainReply(GetParam().body);
    EXPECT_EQ(MainRequest(*p.h.client), GetParam().expected);
    EXPECT_TRUE(p.h.client->IsSessionEstablished());
}

INSTANTIATE_TEST_SUITE_P(MainRequest, ReplySize,
                         ::testing::Values(SizeCase{"Reply65400", 65400, -1}, SizeCase{"Reply65000", 65000, 3},
                                           SizeCase{"Reply65320", 65320, 3}, SizeCase{"Reply65321", 65321, -1},
                                           SizeCase{"EmptyReply", 0, 3}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(MainRequest, ARefreshAfterTheSnapshotTurnsPollAgainIntoTheServerDelay) {
    Polling p;
    p.TakeSnapshot();
    p.s.server.FillNextMainReply(65400);
    EXPECT_EQ(RefreshMainData(*p.h.client), -static_cast<int32_t>(p.h.record.serverDelay));
    EXPECT_EQ(RefreshMainData(*p.h.client), 0);
}

struct EndCase {
    const char* name;
    uint8_t code;
    const char* logged;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ServerEnds : public ::testing::TestWithParam<EndCase> {};

// The poll finishes its hand-over, never asks to poll again, and ends the session.
TEST_P(ServerEnds, TheSessionAfterTheHandOver) {
    Polling p;
    p.TakeSnapshot();
    p.s.server.QueueMainReply({GetParam().code});
    p.s.server.FillNextMainReply(65400);
    EXPECT_GE(MainRequest(*p.h.client), 0);
    ASSERT_EQ(p.sink.batches.size(), 2u);
    EXPECT_EQ(p.sink.batches[1].notices, std::vector<CEventKindPair>{CEventKindPair(GetParam().code, 0)});
    EXPECT_FALSE(p.h.client->IsSessionEstablished());
    EXPECT_TRUE(p.h.record.abortEvent.IsSet());
    EXPECT_GE(LineIndex(p.h.LogText(), GetParam().logged), 0);
    // The host hears why, without the log line's trailing blank.
    EXPECT_EQ(p.h.client->EndReason() + " ", GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(MainRequest, ServerEnds,
                         ::testing::Values(EndCase{"Event20", 20, "Server is to be down. "},
                                           EndCase{"Event21", 21, "Connection closed by server. "}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(MainRequest, AnUnknownEventOutsideAWrapperEndsTheSession) {
    Polling p;
    p.TakeSnapshot();
    const size_t handedOver = p.sink.batches.size();
    p.s.server.QueueMainReply({17, 96, 1, 2});
    EXPECT_EQ(RefreshMainData(*p.h.client), 0);
    EXPECT_FALSE(p.h.client->IsSessionEstablished());
    // The batch of a failed poll never reaches the output.
    EXPECT_EQ(p.sink.batches.size(), handedOver);
    const std::string log = p.h.LogText();
    EXPECT_GE(LineIndex(log, "RQ_MAIN Invalid Event ID"), 0);
    EXPECT_GE(LineIndex(log, "Unknown Exception. Event: #1: 96, previous: 17, zone: 1"), 0) << log;
    EXPECT_EQ(p.h.client->EndReason(), "RQ_MAIN Invalid Event ID");
}

TEST(MainRequest, AnUnknownEventInsideAWrapperIsSkipped) {
    Polling p;
    p.TakeSnapshot();
    p.s.server.QueueMainReply({95, 0, 3, 96, 1, 2, 17});
    EXPECT_EQ(RefreshMainData(*p.h.client), 0);
    EXPECT_TRUE(p.h.client->IsSessionEstablished());
    EXPECT_EQ(p.sink.batches.back().notices, std::vector<CEventKindPair>{CEventKindPair(17, 0)});
    EXPECT_GE(LineIndex(p.h.LogText(), "Unknown event skipped: #0: 96, previous: 0."), 0);
}

TEST(MainRequest, AFailedExchangeIsLoggedWithItsZoneAndEndsTheSession) {
    Polling p;
    p.TakeSnapshot();
    p.s.server.Misbehave(testserver::Misbehaviour::Bye, 1, 0, RQ_MAIN);
    EXPECT_EQ(RefreshMainData(*p.h.client), 0);
    EXPECT_FALSE(p.h.client->IsSessionEstablished());
    EXPECT_GE(LineIndex(p.h.LogText(), "Unknown Exception. Event: #0: 0, previous: 0, zone: -1"), 0) << p.h.LogText();
}

// A dropped reply is replayed by the server after the recovery: the poll takes it as its answer.
TEST(MainRequest, AReplyLostOnTheWayIsTakenFromTheReplay) {
    Polling p;
    p.TakeSnapshot();
    p.s.server.QueueMainReply({17});
    p.s.server.Misbehave(testserver::Misbehaviour::DropAfterProcessing, 1, 0, RQ_MAIN);
    EXPECT_EQ(MainRequest(*p.h.client), 0);
    EXPECT_TRUE(p.h.client->IsSessionEstablished());
    EXPECT_EQ(p.sink.batches.back().notices, std::vector<CEventKindPair>{CEventKindPair(17, 0)});
    // The server ran the poll once: the snapshot's and this one.
    EXPECT_EQ(p.s.server.MainPolls(), 2u);
    EXPECT_GE(p.s.server.ProcessedCount(RQ_RECOVER), 1u);
}

// The server holds its reply: the batch's duration covers at least that pause
// (a little less allowed for the wall clock being slewed meanwhile).
TEST(MainRequest, TheBatchCarriesTheDurationOfTheExchange) {
    Polling p;
    p.TakeSnapshot();
    p.s.server.Misbehave(testserver::Misbehaviour::Delay, 1, 300, RQ_MAIN);
    EXPECT_EQ(MainRequest(*p.h.client), 0);
    ASSERT_EQ(p.sink.batches.size(), 2u);
    EXPECT_GE(p.sink.batches[1].mainTime, 250u);
    EXPECT_LT(p.sink.batches[1].mainTime, kMsPerDay);
}

TEST(MainRequest, AFailingOutputDoesNotEndThePoll) {
    Polling p;
    p.sink.throwOnBatch = true;
    EXPECT_EQ(MainRequest(*p.h.client), 0);
    EXPECT_EQ(p.sink.snapshotsDone, 1);
    EXPECT_TRUE(p.h.client->IsSessionEstablished());
}

TEST(MainRequest, APollWhileAbortingSendsNothing) {
    Polling p;
    p.h.record.abortEvent.Set();
    const uint32_t polls = p.s.server.MainPolls();
    EXPECT_EQ(MainRequest(*p.h.client), 0);
    EXPECT_EQ(p.s.server.MainPolls(), polls);
    EXPECT_TRUE(p.sink.batches.empty());
    p.h.record.abortEvent.Reset();
}

}  // namespace
