// A reply the server sends without being asked waits on the socket until the
// next request: it is dropped there, logged, and never read as that request's
// answer.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "support/WaitFor.h"
#include "tradeclient/Harness.h"
#include "tradeclient/poll/ChangedClientMarks.h"
#include "tradeclient/poll/MainRequest.h"
#include "transport/NetSocket.h"

using namespace qxa;
using namespace tstest;
using testserver::Misbehaviour;

namespace {

struct NoticeSink final : IMainDataSink {
    std::vector<std::vector<CEventKindPair>> batches;
    void OnCallbackAtom(CMainData& batch, bool) override { batches.push_back(batch.m_Notices); }
    void OnSnapshotDone() override {}
    void SendMarketOrderPermit(uint16_t, bool) override {}
};

bool BytesWaiting(CTSClient& c) {
    CWriteGuard g(c.GetLock());
    return c.Stream().HasBytesWaiting();
}

// Lets the server send the copy of the reply the client has taken, and waits until it is there.
void SendTheCopy(Server& s, CTSClient& c) {
    ASSERT_TRUE(WaitFor([&] { return s.server.StallsWaiting() == 1; }));
    s.server.ReleaseStalled();
    ASSERT_TRUE(WaitFor([&] { return BytesWaiting(c); }));
}

// Replies of one code cannot be told apart: a second answer to a poll means the
// data of one of the two reached the client as the answer to a poll that did
// not ask for it. The session ends as at a protocol fault, rather than go on.
TEST(UnsolicitedReply, ASecondAnswerToAPollEndsTheSession) {
    Server s;
    Harness h;
    NoticeSink sink;
    h.client->SetMainDataSink(&sink);
    ASSERT_EQ(h.Login(s.Port()), 0);
    h.client->SetStaticDataLoaded();
    ASSERT_EQ(MainRequest(*h.client), 0);  // the snapshot

    s.server.QueueMainReply({17});
    s.server.Misbehave(Misbehaviour::RepeatReply, 1, 0, RQ_MAIN);
    EXPECT_EQ(MainRequest(*h.client), 0);
    // The copy of the reply comes on its own; the next poll finds it waiting.
    SendTheCopy(s, *h.client);
    const uint32_t polls = s.server.MainPolls();
    s.server.QueueMainReply({22, 1});
    RefreshMainData(*h.client);
    EXPECT_EQ(s.server.MainPolls(), polls);  // the poll was never sent
    ASSERT_EQ(sink.batches.size(), 2u);
    EXPECT_EQ(sink.batches[1], std::vector<CEventKindPair>{CEventKindPair(17, 0)});
    EXPECT_FALSE(h.client->IsSessionEstablished());
    h.client->Close(0, nullptr);
    EXPECT_NE(
        h.LogText().find("RQ_MAIN unsolicited reply: code 5, 1 bytes: a second answer to one poll, the session ends"),
        std::string::npos)
        << h.LogText();
}

uint64_t BytesReceived(CConnectionData& record) {
    uint64_t received = 0, sent = 0, sends = 0, receives = 0, reconnections = 0, connected = 0, generation = 0,
             recoveries = 0;
    record.netStat.GetAll(received, sent, sends, receives, reconnections, connected, generation, recoveries);
    return received;
}

// A stray copy of a poll's reply that lands while the next poll waits is taken
// for its answer (nothing tells them apart); the genuine answer behind it is
// then a second answer to that poll, and the session ends at the next request.
TEST(UnsolicitedReply, APollsReplyLandingWhileTheNextPollWaitsEndsTheSession) {
    Server s;
    Harness h;
    NoticeSink sink;
    h.client->SetMainDataSink(&sink);
    ASSERT_EQ(h.Login(s.Port()), 0);
    h.client->SetStaticDataLoaded();
    ASSERT_EQ(MainRequest(*h.client), 0);  // the snapshot

    s.server.Misbehave(Misbehaviour::RepeatReplyLate, 1, 0, RQ_MAIN);
    s.server.QueueMainReply({17});
    EXPECT_EQ(MainRequest(*h.client), 0);
    s.server.QueueMainReply({22, 1});
    EXPECT_EQ(MainRequest(*h.client), 0);  // answered by the copy
    ASSERT_TRUE(WaitFor([&] { return s.server.StallsWaiting() == 1; }));
    s.server.ReleaseStalled();  // the genuine answer
    ASSERT_TRUE(WaitFor([&] { return BytesWaiting(*h.client); }));
    RefreshMainData(*h.client);
    EXPECT_FALSE(h.client->IsSessionEstablished());
    // The genuine answer's data never passed for another poll's.
    for (const auto& batch : sink.batches) EXPECT_NE(batch, std::vector<CEventKindPair>{CEventKindPair(22, 0)});
}

// Lets a test act while a poll's events are read: event 50 reaches it.
struct DepoMarks final : IChangedClientMarks {
    std::function<void()> onDepo;
    bool IsAutoPositions() const override { return false; }
    void MarkPositionsChanged(std::string_view) override {}
    void MarkLimitsChanged(std::string_view) override {}
    void MarkDepoChanged(uint32_t) override {
        if (onDepo) onDepo();
    }
};

// The stray copy is taken for the next poll's answer, but the genuine answer
// lands behind it before that poll's data go out: one of the two is a second
// answer, and the session ends before the copy's data reach the host.
TEST(UnsolicitedReply, ASecondAnswerThatLandsBeforeThePollsDataGoOutKeepsThemFromTheHost) {
    Server s;
    Harness h;
    NoticeSink sink;
    DepoMarks marks;
    h.client->SetMainDataSink(&sink);
    h.client->SetChangedClientMarks(&marks);
    ASSERT_EQ(h.Login(s.Port()), 0);
    h.client->SetStaticDataLoaded();
    ASSERT_EQ(MainRequest(*h.client), 0);  // the snapshot

    s.server.Misbehave(Misbehaviour::RepeatReplyLate, 1, 0, RQ_MAIN);
    s.server.QueueMainReply({50, 0x30, 0x02});  // client 3's securities changed
    EXPECT_EQ(MainRequest(*h.client), 0);
    ASSERT_EQ(sink.batches.size(), 2u);
    s.server.QueueMainReply({22, 1});
    transport::SocketHandle socket = transport::kInvalidSocket;
    {
        CWriteGuard g(h.client->GetLock());
        socket = h.client->Stream().GetSocket();
    }
    bool genuineWaiting = false;
    bool released = false;
    // The copy's event: the genuine answer is let go and is there before the batch goes out.
    marks.onDepo = [&] {
        if (std::exchange(released, true)) return;
        if (!WaitFor([&] { return s.server.StallsWaiting() == 1; })) return;
        s.server.ReleaseStalled();
        genuineWaiting = WaitFor([&] { return transport::net::HasBytesWaiting(socket); });
    };
    EXPECT_EQ(RefreshMainData(*h.client), 0);
    EXPECT_TRUE(genuineWaiting);
    EXPECT_EQ(sink.batches.size(), 2u);  // the copy's data never reached the host
    EXPECT_FALSE(h.client->IsSessionEstablished());
    EXPECT_EQ(h.client->EndReason(), "RQ_MAIN second answer to one request");
}

// The copy of a transaction's reply that comes while the next poll waits: it
// is no poll's answer, so it is dropped and logged, and the poll's own answer
// is awaited; the order was processed once and the session goes on.
TEST(UnsolicitedReply, OfATransactionWhileAPollWaitsIsDroppedAndTheWaitGoesOn) {
    Server s;
    Harness h;
    NoticeSink sink;
    h.client->SetMainDataSink(&sink);
    ASSERT_EQ(h.Login(s.Port()), 0);
    h.client->SetStaticDataLoaded();
    ASSERT_EQ(MainRequest(*h.client), 0);  // the snapshot

    s.server.Misbehave(Misbehaviour::RepeatReplyLate, 1, 0, kTransact);
    const uint64_t beforeReply = BytesReceived(h.record);
    ASSERT_GE(Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 11), 0);
    EXPECT_EQ(ReadTransactReply(*h.client).payload, 11);
    const uint64_t copySize = BytesReceived(h.record) - beforeReply;
    s.server.QueueMainReply({17});
    const uint64_t beforeCopy = BytesReceived(h.record);
    std::exception_ptr failure;
    int32_t polled = -2;
    std::thread poll([&] {
        try {
            polled = MainRequest(*h.client);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // The copy came alone and was read; the poll's answer leaves only now.
    EXPECT_TRUE(WaitFor([&] { return BytesReceived(h.record) >= beforeCopy + copySize; }));
    EXPECT_TRUE(WaitFor([&] { return s.server.StallsWaiting() == 1; }));
    s.server.ReleaseStalled();
    poll.join();
    EXPECT_FALSE(failure);
    EXPECT_EQ(polled, 0);
    ASSERT_EQ(sink.batches.size(), 2u);
    EXPECT_EQ(sink.batches[1], std::vector<CEventKindPair>{CEventKindPair(17, 0)});
    EXPECT_TRUE(h.client->IsSessionEstablished());
    EXPECT_EQ(s.transactions.load(), 1);
    h.client->Close(0, nullptr);
    EXPECT_NE(h.LogText().find("RQ_MAIN unsolicited reply dropped: code " + std::to_string(unsigned{kTransact})),
              std::string::npos)
        << h.LogText();
}

TEST(UnsolicitedReply, OfATransactionLeavesTheNextOneItsOwnAnswer) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    s.server.Misbehave(Misbehaviour::RepeatReply, 1, 0, kTransact);
    ASSERT_GE(Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 11), 0);
    EXPECT_EQ(ReadTransactReply(*h.client).payload, 11);
    SendTheCopy(s, *h.client);
    ASSERT_GE(Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 12), 0);
    const TransactReply second = ReadTransactReply(*h.client);
    EXPECT_EQ(second.processed, 2);
    EXPECT_EQ(second.payload, 12);
    EXPECT_TRUE(h.client->IsSessionEstablished());
}

// Bytes that are no whole reply cannot be stepped over: the request fails
// and the connection it found them on is closed.
TEST(UnsolicitedReply, ThatIsCutShortFailsTheRequest) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    const uint8_t cut[3] = {0x01, 0x05, 0x00};
    ASSERT_EQ(::write(fds[1], cut, sizeof cut), 3);
    ::close(fds[1]);
    transport::SocketHandle session = transport::kInvalidSocket;
    {
        CWriteGuard g(h.client->GetLock());
        session = h.client->Stream().GetSocket();
        h.client->Stream().Attach(fds[0], false, true);
    }
    EXPECT_EQ(ThrownBy([&] { Exchange(*h.client, kTransact, "RQ_TRANSACT", kSessionTimeout, 1); }),
              "Unsolicited reply could not be read");
    EXPECT_EQ(s.server.ProcessedCount(kTransact), 0u);  // the request was never sent
    {
        CWriteGuard g(h.client->GetLock());
        EXPECT_EQ(h.client->Stream().GetSocket(), transport::kInvalidSocket);  // the pair's end is closed
        h.client->Stream().Attach(session, false, true);
    }
    h.client->Close(0, nullptr);
    EXPECT_NE(h.LogText().find("Unsolicited reply could not be read"), std::string::npos);
}

}  // namespace
