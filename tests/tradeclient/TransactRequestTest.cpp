// The transaction request: its bytes (body, then the signed trailer) against
// bytes written out by hand, the answers the server gives and what they leave
// in the cache, and the transactions a dropped connection interrupts. A packed
// number is one byte (low nibble of the magnitude << 4, 8 for a minus, the
// count of further bytes) and the rest of the magnitude, low byte first.
#include "tradeclient/transactions/TransactRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "cache/ops/OrderOps.h"
#include "cache/ops/SecurityOps.h"
#include "model/FixedChars.h"
#include "model/TradeCodes.h"
#include "support/FakeCiphers.h"
#include "support/WaitFor.h"
#include "tradeclient/Harness.h"
#include "tradeclient/TraceWord.h"
#include "tradeclient/transactions/TransactionOps.h"

using namespace qxa;
using namespace tstest;
using testserver::Fault;
using testserver::Misbehaviour;

namespace {

using Bytes = std::vector<uint8_t>;

// 10:00:05 is 36005 seconds: 52 CA 08. The counter starts at 99; the text is 100: 41 06.
TextMoment FixedMoment() { return {1767225600, 36005}; }
constexpr uint32_t kCounterStart = 99;

CTransaction NewOrder(char side = 'B', int64_t quantity = 5) {
    CTransaction t;
    t.kind = TRN_NEWORDER;
    t.order.packetId = 7;
    t.order.secId = 0x0102;
    t.order.boardId = 3;
    t.order.client = 5;
    t.order.buySell = side;
    t.order.price = 12345;
    t.order.quantity = quantity;
    SetFixedChars(t.order.brokerRef, "R1");
    return t;
}
const Bytes kNewOrderBody = {0x01, 0x70, 0x01, 0x02, 0x00, 0x03, 0x50, 'B',  0x00, 0x92, 0x03, 0x03,
                             0x50, 'R',  '1',  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

CTransaction Move() {
    CTransaction t;
    t.kind = TRN_MOVE_ORDER;
    t.order.orderNo = 16;
    t.order.price = 5;
    return t;
}

CTransaction Cancel(uint32_t target = 42) {
    CTransaction t;
    t.kind = TRN_CANCELORDER;
    t.targetTransactionId = target;
    return t;
}

// A client that never connected, signing with a key that reverses what it
// signs: the request it writes stays in its stream, as the executor sends
// nothing without a session.
struct Offline {
    CConnectionData record;
    CTSClient client{&record};
    fakecrypto::FakeOwnKey* key = nullptr;

    explicit Offline(bool signs = true) {
        CWriteGuard g(client.GetLock());
        client.Transactions().SetTextClock(FixedMoment);
        if (!signs) return;
        record.cryptoKind = 7;
        record.textCounter = kCounterStart;
        auto context = std::make_unique<CCryptoContext>();
        auto own = std::make_unique<fakecrypto::FakeOwnKey>();
        key = own.get();
        context->own = std::move(own);
        // The stream owns the context it was handed (released at close).
        client.Stream().AttachContext(context.release());
    }
    Bytes Written() {
        CWriteGuard g(client.GetLock());
        const CSocketStream& s = client.Stream();
        return Bytes(s.Body(), s.Body() + s.WrittenSize());
    }
};

Bytes Reversed(const std::string& s) { return Bytes(s.rbegin(), s.rend()); }
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Signature(const std::string& text) {
    const auto n = static_cast<uint16_t>(text.size());
    return Cat({static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)}, Reversed(text));
}

struct GoldenCase {
    const char* name;
    CTransaction transaction;
    Bytes body;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class RequestBytes : public ::testing::TestWithParam<GoldenCase> {};

// The body, the local seconds of the day, the text's counter and the signature of the text.
TEST_P(RequestBytes, AreTheBodyAndTheSignedTrailer) {
    Offline o;
    const CTransaction& t = GetParam().transaction;
    // Without a session the executor sends nothing; no reply is read out of the request.
    EXPECT_EQ(ThrownBy([&] { TransactRequest(o.client, t); }), "RQ_TRANSACT no reply");
    uint32_t counter = kCounterStart;
    uint32_t moved = 0;
    const TransactionFacts facts =
        o.client.GetCache().Read([&](const CacheStores& s) { return LookUpTransactionFacts(s, t, moved); });
    TransactionText text(t, facts, "", FixedMoment(), counter);
    text.AppendKindPart(t, facts);
    EXPECT_EQ(text.Id(), 100u);
    EXPECT_EQ(o.Written(), Cat(Cat(GetParam().body, {0x52, 0xCA, 0x08, 0x41, 0x06}), Signature(text.Bytes())));
    EXPECT_EQ(o.record.textCounter, 100u);
}

INSTANTIATE_TEST_SUITE_P(TransactRequest, RequestBytes,
                         ::testing::Values(GoldenCase{"new order", NewOrder(), kNewOrderBody},
                                           GoldenCase{"move", Move(), {0x13, 0x00, 0x01, 0x01, 0x50}},
                                           GoldenCase{"cancel", Cancel(), {0x02, 0x00, 0xA1, 0x02}}));

TEST(TransactRequest, WithoutACryptoKindTheRequestIsTheBodyAlone) {
    Offline o(false);
    EXPECT_EQ(ThrownBy([&] { TransactRequest(o.client, NewOrder()); }), "RQ_TRANSACT no reply");
    EXPECT_EQ(o.Written(), kNewOrderBody);
}

TEST(TransactRequest, ATextTheProviderCannotSignIsNotSent) {
    Offline o;
    o.key->fail = true;
    const TransactOutcome out = TransactRequest(o.client, NewOrder());
    EXPECT_EQ(out.status, TransactOutcome::Status::SigningFailed);
}

TEST(TransactRequest, WithTheAbortEventSetNothingIsWritten) {
    Offline o;
    o.record.abortEvent.Set();
    EXPECT_EQ(TransactRequest(o.client, NewOrder()).status, TransactOutcome::Status::Aborted);
    EXPECT_TRUE(o.Written().empty());
    EXPECT_EQ(o.record.textCounter, kCounterStart);
}

// A value outside its field is refused before the text is built: the counter
// does not move and nothing is written.
TEST(TransactRequest, AValueOutsideItsFieldIsRefusedBeforeAnythingIsBuilt) {
    Offline o;
    const TransactOutcome out = TransactRequest(o.client, NewOrder('B', int64_t{1} << 32));
    EXPECT_EQ(out.status, TransactOutcome::Status::Refused);
    EXPECT_FALSE(out.text.empty());
    EXPECT_TRUE(o.Written().empty());
    EXPECT_EQ(o.record.textCounter, kCounterStart);
}

// A sale of 10 lots of 10 shares of the share market.
void PutShare(CTSClient& c) {
    CSecurityData share;
    share.m_wSymbol = 0x0102;
    share.m_byMarket = 1;
    share.m_bySecType = 0;
    SetFixedChars(share.m_code, "SHR");
    CPit pit;
    pit.m_BoardID = 3;
    pit.lotSize = 10;
    pit.primary = 1;
    share.PlacePit(pit);
    ASSERT_TRUE(c.GetCache().Write([&](CacheStores& s) { return PutSecurity(s, share); }));
}

// The two cover texts are signed for the user only when the user asked for them.
TEST(TransactRequest, ShortSaleCoverTextsOnlyWhenTurnedOn) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        Offline o;
        // A connection refused still opens the trade log.
        testsupport::TempDir dir{"qxa_cover"};
        const std::string logPath = (dir.path() / "cover_ts.log").string();
        o.client.Connect("127.0.0.1", 1, 0, logPath.c_str());
        PutShare(o.client);
        {
            CWriteGuard g(o.client.GetLock());
            o.client.Transactions().SetShortSaleCover(on);
        }
        ThrownBy([&] { TransactRequest(o.client, NewOrder('S', 10)); });
        const Bytes written = o.Written();
        Bytes body = kNewOrderBody;
        body[7] = 'S';
        body[12] = 0xA0;  // quantity 10
        if (!on) {
            ASSERT_GE(written.size(), body.size());
            EXPECT_TRUE(std::equal(body.begin(), body.end(), written.begin()));
            EXPECT_EQ(o.record.textCounter, 100u);
            o.client.Close(0, nullptr);
            EXPECT_EQ(testsupport::ReadRaw(logPath).find("Short-sale cover"), std::string::npos);
            continue;
        }
        // The cover amount, 100, after the broker reference; then the counter steps for each cover text.
        body.insert(body.begin() + 16, {0x41, 0x06});
        ASSERT_GE(written.size(), body.size());
        EXPECT_TRUE(std::equal(body.begin(), body.end(), written.begin()));
        EXPECT_EQ(o.record.textCounter, 102u);
        o.client.Close(0, nullptr);
        const std::string log = testsupport::ReadRaw(logPath);
        EXPECT_NE(log.find("Short-sale cover text signed: BUY 100 of security 258 for client 5, ID=101"),
                  std::string::npos);
        EXPECT_NE(log.find("Short-sale cover text signed: SELL 100 of security 258 for client 5, ID=102"),
                  std::string::npos);
    }
}

// The server of these tests: RQ_TRANSACT records the requests it processed and
// answers with the reply a test gives.
struct TradeServer {
    testserver::TestServer server;
    std::mutex lock;
    std::vector<Bytes> requests;
    Bytes reply = {0x00, 0xA1, 0x02, 0x50, 0x70};  // accepted: id 42, time 5, packet 7
    std::function<void()> beforeProcessing;

    TradeServer() {
        server.Start();
        server.AddUser(kUser, kPassword);
        server.SetHandler(kTransact, [this](testserver::Connection&, CSocketStream& in, CSocketStream& out,
                                            testserver::ReplyOptions&) {
            if (beforeProcessing) beforeProcessing();
            Bytes got;
            for (uint8_t b = 0; in.ReadByte(b);) got.push_back(b);
            std::lock_guard<std::mutex> g(lock);
            requests.push_back(got);
            out.WriteBytes(static_cast<uint32_t>(reply.size()), reply.data(), false);
        });
    }
    size_t Processed() {
        std::lock_guard<std::mutex> g(lock);
        return requests.size();
    }
};

struct Session {
    TradeServer s;
    Harness h;
    explicit Session(bool loaded = true) {
        EXPECT_EQ(h.Login(s.server.Port()), 0);
        if (loaded) h.client->SetStaticDataLoaded();
    }
    std::optional<CTradeOrder> Order(uint32_t id) {
        return h.client->GetCache().Read([&](const CacheStores& c) { return c.orders.GetOrder(id); });
    }
    void PutOrder(uint32_t id, uint8_t status) {
        CTradeOrder o;
        o.transactionId = id;
        o.kind = TRN_NEWORDER;
        o.status = status;
        o.orderNo = 900;
        o.body.secId = 0x0102;
        o.body.boardId = 3;
        o.body.client = 5;
        o.body.buySell = 'B';
        h.client->GetCache().Write([&](CacheStores& c) { SetOrder(c, o, nullptr, 0, "x", false); });
    }
};

TEST(Transact, AnAcceptedOrderIsCachedUnderItsId) {
    Session t;
    const TransactAnswer a = Transact(*t.h.client, NewOrder());
    ASSERT_EQ(a.status, TransactAnswer::Status::Answered);
    EXPECT_EQ(a.result.resumeCode, 0);
    EXPECT_EQ(a.result.TransactionId(), 42u);
    EXPECT_EQ(a.result.acceptTime, 5u);
    EXPECT_EQ(a.result.packetId, 7u);
    ASSERT_EQ(t.s.Processed(), 1u);
    EXPECT_EQ(t.s.requests[0], kNewOrderBody);
    const std::optional<CTradeOrder> o = t.Order(42);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->status, OS_FORWARDING);
    EXPECT_EQ(o->balance, 5);
    EXPECT_EQ(o->acceptTime, 5);
    EXPECT_STREQ(o->author.data(), kUser);
    EXPECT_EQ(o->stateFlags & 0x10, 0);
}

// With both trace bits set the transaction and its reply are dumped under
// their label, the password in no line of the log; with the word at 0 nothing.
TEST(Transact, TheDumpOfATransactionAndItsReply) {
    const qxa::test::TraceWord word(0x101);
    Session on;
    ASSERT_EQ(Transact(*on.h.client, NewOrder()).status, TransactAnswer::Status::Answered);
    TSTraceFlags = 0;
    Session off;
    ASSERT_EQ(Transact(*off.h.client, NewOrder()).status, TransactAnswer::Status::Answered);
    const std::string log = on.h.LogText();
    EXPECT_NE(log.find(std::string("Dump Transaction:") + kUser + " Transaction:TRN_NEWORDER Pct:"), std::string::npos)
        << log;
    EXPECT_NE(log.find(" >>> Resume:0 OrderID:42 Time:"), std::string::npos) << log;
    EXPECT_NE(log.find(" PacketID:7"), std::string::npos) << log;
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    EXPECT_EQ(off.h.LogText().find("Dump "), std::string::npos);
}

// Id 0 is the server's id like any other: an acceptance, never a failure that invites a resend.
TEST(Transact, AnAcceptanceWithIdZeroIsAnAcceptance) {
    Session t;
    t.s.reply = {0x00, 0x00, 0x50, 0x70};
    const TransactAnswer a = Transact(*t.h.client, NewOrder());
    ASSERT_EQ(a.status, TransactAnswer::Status::Answered);
    EXPECT_EQ(a.result.resumeCode, 0);
    EXPECT_EQ(a.result.TransactionId(), 0u);
    // A move accepted with id 0 is moved.
    t.s.reply = {0x00, 0x00, 0x50};
    const TransactAnswer m = Transact(*t.h.client, Move());
    ASSERT_EQ(m.status, TransactAnswer::Status::Answered);
    EXPECT_EQ(m.result.TransactionId(), 0u);
}

TEST(Transact, ARefusalLeavesTheCacheAlone) {
    Session t;
    t.s.reply = {30, 'n', 'o', 0};
    const TransactAnswer a = Transact(*t.h.client, NewOrder());
    ASSERT_EQ(a.status, TransactAnswer::Status::Answered);
    EXPECT_EQ(a.result.resumeCode, 30);
    EXPECT_EQ(a.result.message, "no");
    EXPECT_EQ(t.h.client->GetCache().Read([](const CacheStores& c) { return c.orders.All().size(); }), 0u);
    // Refusal figures: code 8 carries the second value and then the first.
    t.s.reply = {8, 0x50, 0x70};
    const TransactAnswer b = Transact(*t.h.client, NewOrder());
    EXPECT_EQ(b.result.secondValue, 5u);
    EXPECT_EQ(b.result.orderId, 7u);
}

// A value that does not fit is answered with its refusal; nothing is sent and the session goes on.
TEST(Transact, ARefusedBodySendsNothingAndKeepsTheSession) {
    Session t;
    const TransactAnswer a = Transact(*t.h.client, NewOrder('B', int64_t{1} << 32));
    EXPECT_EQ(a.status, TransactAnswer::Status::Refused);
    EXPECT_FALSE(a.text.empty());
    EXPECT_EQ(t.s.Processed(), 0u);
    EXPECT_TRUE(t.h.client->IsSessionEstablished());
    EXPECT_FALSE(t.h.record.abortEvent.IsSet());
}

TEST(Transact, AMoveAcceptedWithoutItsNewIdIsAFailure) {
    Session t;
    t.s.reply = {0x00};
    EXPECT_EQ(Transact(*t.h.client, Move()).status, TransactAnswer::Status::Failed);
    EXPECT_FALSE(t.h.client->IsSessionEstablished());
}

TEST(Transact, AnAcceptedCancelMarksTheOrderWaiting) {
    Session t;
    t.PutOrder(42, OS_ACTIVE);
    t.s.reply = {0x00};
    std::string error;
    EXPECT_EQ(CancelMoveOrder(*t.h.client, TRN_CANCELORDER, 42, error, -1, 0, 0, 0, nullptr), kTsResultOk);
    ASSERT_EQ(t.s.Processed(), 1u);
    EXPECT_EQ(t.s.requests[0], (Bytes{0x02, 0x00, 0xA1, 0x02, 0x00}));  // the server's version 64 adds the kill byte
    EXPECT_EQ(t.Order(42)->stateFlags & 0x10, 0x10);
}

TEST(CancelMoveOrder, ArgumentsAndGates) {
    Session t;
    std::string error;
    EXPECT_EQ(CancelMoveOrder(*t.h.client, TRN_CANCELORDER, 5, error, -1, 0, 0, 0, nullptr), kTsResultBadArgument);
    EXPECT_NE(error.find("{8}"), std::string::npos);
    EXPECT_NE(error.find("TransactionID"), std::string::npos);
    // A move on a market other than 4 or 5.
    t.PutOrder(9, OS_ACTIVE);
    t.h.client->GetCache().Write([](CacheStores& c) {
        CSecurityData share;
        share.m_wSymbol = 0x0102;
        share.m_byMarket = 1;
        PutSecurity(c, share);
    });
    EXPECT_EQ(CancelMoveOrder(*t.h.client, TRN_MOVE_ORDER, 9, error, -1, 1, 0, 0, nullptr), kTsResultBadArgument);
    EXPECT_NE(error.find("{32}"), std::string::npos);
    EXPECT_EQ(t.s.Processed(), 0u);
    t.h.client->Close(0, nullptr);
    EXPECT_EQ(CancelMoveOrder(*t.h.client, TRN_CANCELORDER, 9, error, -1, 0, 0, 0, nullptr), kTsResultNoConnection);
    EXPECT_EQ(error, ClientResultText(kTsResultNoConnection));
}

TEST(ClientResultText, ScanStopsAtTheFirstEntryThatIsNotNegative) {
    EXPECT_EQ(std::string(ClientResultText(-2006)), ClientResultText(-2006));
    EXPECT_STREQ(ClientResultText(-1), ClientResultText(-2000));
    EXPECT_STREQ(ClientResultText(5), ClientResultText(-2000));
    EXPECT_STRNE(ClientResultText(0), ClientResultText(-2000));
}

// --- a dropped connection ---

uint32_t TransactionsSeenBy(testserver::TestServer& s) {
    uint32_t n = 0;
    for (const testserver::ProcessedRequest& p : s.Processed()) n += p.code == kTransact;
    return n;
}

struct DropCase {
    Misbehaviour drop;
    const char* path;
};
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.path; }

class Interrupted : public ::testing::TestWithParam<DropCase> {};

// Processed by the server: its replayed reply is taken; not processed: it is sent once more.
TEST_P(Interrupted, IsProcessedOnceAndAnsweredOnce) {
    Session t;
    t.s.server.Script(Fault{GetParam().drop, kTransact});
    const TransactAnswer a = Transact(*t.h.client, NewOrder());
    ASSERT_EQ(a.status, TransactAnswer::Status::Answered);
    EXPECT_EQ(a.result.TransactionId(), 42u);
    EXPECT_EQ(t.s.Processed(), 1u);
    EXPECT_EQ(TransactionsSeenBy(t.s.server), 1u);
    EXPECT_TRUE(t.Order(42));
}

INSTANTIATE_TEST_SUITE_P(Transact, Interrupted,
                         ::testing::Values(DropCase{Misbehaviour::DropAfterProcessing, "replay"},
                                           DropCase{Misbehaviour::DropBeforeProcessing, "resend"},
                                           DropCase{Misbehaviour::Close, "reply lost"}));

// A server slow to process a transaction keeps the connection: waiting longer
// than the request time-out for its reply must not reconnect, hear "not
// processed yet" and send it again.
TEST(Transact, ASlowAnswerIsAwaitedNotResent) {
    TradeServer s;
    std::atomic<int> calls{0};
    s.beforeProcessing = [&] {
        if (calls++ != 0) return;
        // Holds the first one until a recovery came, or for a while.
        WaitFor([&] { return !s.server.Processed().empty() && s.server.Processed().back().code == RQ_RECOVER; },
                std::chrono::milliseconds(3000));
    };
    Harness h;
    h.record.sessionTimeout = 30000;
    h.record.requestTimeout = 400;
    ASSERT_EQ(h.Login(s.server.Port()), 0);
    h.client->SetStaticDataLoaded();
    const TransactAnswer a = Transact(*h.client, NewOrder());
    ASSERT_EQ(a.status, TransactAnswer::Status::Answered);
    EXPECT_EQ(s.Processed(), 1u);
    EXPECT_EQ(s.server.ConnectionsAccepted(), 1u);
}

// Sent again after a recovery once at most: when that is interrupted too, the
// transaction fails as not processed.
TEST(Transact, IsResentOnceAtMost) {
    Session t;
    t.s.server.Script(Fault{Misbehaviour::DropBeforeProcessing, kTransact, 1, 2});
    EXPECT_EQ(Transact(*t.h.client, NewOrder()).status, TransactAnswer::Status::Failed);
    EXPECT_EQ(t.s.Processed(), 0u);
    t.h.client->Close(0, nullptr);
    EXPECT_NE(t.h.LogText().find("Transaction not sent again: its resend was interrupted too."), std::string::npos);
}

TEST(MakeCondOrderOwn, AsksTheServerAndTakesItsAnswer) {
    Session t(false);
    t.s.server.SetHandler(RQ_MAKE_COND_OWN, [](testserver::Connection&, CSocketStream& in, CSocketStream& out,
                                               testserver::ReplyOptions&) {
        int32_t id = 0;
        in.ReadPacked32(id);
        out.WriteString(512, id == 42 ? "made own" : "unknown");
    });
    CondOrderOwn record{42, ""};
    // Before the snapshot the gate is closed.
    EXPECT_FALSE(MakeCondOrderOwn(*t.h.client, record));
    {
        CWriteGuard g(t.h.client->GetLock());
        t.h.client->OnSnapshotAccepted();
    }
    EXPECT_TRUE(MakeCondOrderOwn(*t.h.client, record));
    EXPECT_EQ(record.answer, "made own");
}

}  // namespace
