// RQ_CLIENT_HOLDINGS and RQ_CLIENT_LIMITS: the request bytes, the replies
// written byte by byte as the start-up flag word and the part masks shape
// them, the paging of a list that comes in several replies, and the gate.
#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "tradeclient/Harness.h"
#include "tradeclient/MarketEventBytes.h"
#include "tradeclient/requests/HoldingsRequests.h"

using namespace qxa;
using namespace tstest;
using mdtest::Bytes;
using mdtest::J;
using mdtest::P;
using mdtest::W;

namespace {

constexpr uint16_t kAll = CClientHoldingsRequest::kAllSecurities;

// The replies a request code gets, in turn; the last one again once they are used up.
struct Pages {
    std::mutex lock;
    std::deque<Bytes> replies;
    std::vector<Bytes> requests;  // the bodies as they came

    void Serve(testserver::TestServer& server, uint8_t code) {
        server.SetHandler(
            code, [this](testserver::Connection&, CSocketStream& in, CSocketStream& out, testserver::ReplyOptions&) {
                const uint32_t length = in.GetDataEnd() - in.GetCursor();
                Bytes body(length);
                if (length) in.ReadBytes(length, body.data(), false);
                std::lock_guard<std::mutex> g(lock);
                requests.push_back(body);
                const Bytes reply = replies.front();
                if (replies.size() > 1) replies.pop_front();
                if (!reply.empty()) out.WriteBytes(static_cast<uint32_t>(reply.size()), reply.data(), false);
            });
    }
    std::vector<Bytes> Requests() {
        std::lock_guard<std::mutex> g(lock);
        return requests;
    }
};

struct Session {
    Server s;
    Harness h;
    Pages holdings;
    Pages limits;

    explicit Session(uint16_t startupFlags = 0, bool snapshot = true) {
        holdings.Serve(s.server, RQ_CLIENT_HOLDINGS);
        limits.Serve(s.server, RQ_CLIENT_LIMITS);
        EXPECT_EQ(h.Login(s.Port()), 0);
        h.client->SetStartupFlags(startupFlags);
        if (snapshot) {
            CWriteGuard g(h.client->GetLock());
            h.client->OnSnapshotAccepted();
        }
    }
};

CClientHoldingsRequest AllOf(uint32_t client) { return {0, client, client, 5, kAll}; }

// A holdings record without the start-up extras: client, security, the six
// counts, the variation margin, then the part mask and its parts.
Bytes Holding(uint32_t client, uint16_t secId, int64_t base, const Bytes& parts = {0}) {
    return J({P(client), W(secId), P(base), P(base + 1), P(base + 2), P(base + 3), P(base + 4), P(base + 5),
              P(base + 6), parts});
}
const Bytes kEnd = {0x18};  // the client id -1

CHoldingsRecord Expected(uint32_t client, uint16_t secId, int64_t base) {
    CHoldingsRecord r;
    r.clientId = client;
    r.securityId = secId;
    r.startNet = base;
    r.todayBuy = base + 1;
    r.todaySell = base + 2;
    r.totalNet = base + 3;
    r.openBuys = base + 4;
    r.openSells = base + 5;
    r.varMargin = base + 6;
    return r;
}
CHoldingsRecord EndRecord() {
    CHoldingsRecord r;
    r.clientId = CHoldingsRecord::kListEnd;
    r.expirationExtra = 0;
    return r;
}

}  // namespace

// Written out by hand: the kind byte, the packed client id, the security id;
// the limits request carries the packed client id alone.
TEST(HoldingsRequest, RequestBytes) {
    Session session;
    session.holdings.replies = {J({Bytes(8, 0), kEnd}), kEnd};
    session.limits.replies = {kEnd};
    ASSERT_TRUE(GetClientHoldings(*session.h.client, AllOf(7)));
    ASSERT_TRUE(GetClientHoldings(*session.h.client, {1, 300, 0, 0, 2}));
    ASSERT_TRUE(GetClientLimits(*session.h.client, {0, 300, 0, 0}));
    EXPECT_EQ(session.holdings.Requests(),
              (std::vector<Bytes>{{0x00, 0x70, 0xFF, 0xFF}, {0x01, 0xC1, 0x12, 0x00, 0x02}}));
    EXPECT_EQ(session.limits.Requests(), (std::vector<Bytes>{{0xC1, 0x12}}));
}

// Kind 0 for all securities reads the money block first; every part of the mask.
TEST(HoldingsRequest, MoneyBlockAndEveryPart) {
    Session session;
    const Bytes money = J({P(100), P(-200), P(300), P(400), P(500), P(600), P(700), P(800)});
    const Bytes parts = J({{0x0F}, P(3), P(9), P(11), P(12), P(13), P(14), P(15), P(16)});
    session.holdings.replies = {J({money, Holding(8, 2, 20, parts), kEnd})};
    const auto result = session.h.client->GetClientHoldings(AllOf(7));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->clientId, 7u);
    EXPECT_EQ(result->callerValue, 7u);
    EXPECT_EQ(result->callerByte, 5);
    EXPECT_EQ(result->securityId, kAll);
    const CHoldingsMoney expectedMoney{100, -200, 300, 400, 500, 600, 700, 800};
    EXPECT_EQ(result->money, expectedMoney);
    CHoldingsRecord full = Expected(8, 2, 20);
    full.expirationPos = 3;
    full.expirationExtra = 9;
    full.extra6 = 11;
    full.optMargin = 12;
    full.netto = 13;
    full.sellSpotLimit = 14;
    full.usedSellSpotLimit = 15;
    full.kgo = 16;
    EXPECT_EQ(result->records, (std::vector<CHoldingsRecord>{full, EndRecord()}));
}

// Another security id brings no money block; the extras of the flag word; a
// negative expiration position carries no extra; no expiration part gives -1.
TEST(HoldingsRequest, ExtrasAndTheExpirationPart) {
    Session session(kStartupFlagExtras);
    const auto withExtras = [](uint32_t client, uint16_t secId, const Bytes& parts) {
        return J(
            {P(client), W(secId), P(1), P(2), P(3), P(4), P(5), P(6), P(71), P(72), P(7), P(73), P(74), P(75), parts});
    };
    session.holdings.replies = {J({withExtras(7, 2, J({{0x1}, P(-1)})), withExtras(7, 3, {0x0}), kEnd})};
    const auto result = GetClientHoldings(*session.h.client, {0, 7, 7, 5, 2});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->money, CHoldingsMoney{});
    ASSERT_EQ(result->records.size(), 3u);
    const CHoldingsRecord& first = result->records[0];
    EXPECT_EQ(first.extra1, 71);
    EXPECT_EQ(first.extra2, 72);
    EXPECT_EQ(first.varMargin, 7);
    EXPECT_EQ(first.extra3, 73);
    EXPECT_EQ(first.extra4, 74);
    EXPECT_EQ(first.extra5, 75);
    EXPECT_EQ(first.expirationPos, -1);
    EXPECT_EQ(first.expirationExtra, 0);
    EXPECT_EQ(result->records[1].securityId, 3);
    EXPECT_EQ(result->records[1].expirationExtra, CHoldingsRecord::kNoExpirationPart);
    EXPECT_TRUE(result->records[2].IsListEnd());
}

// A reply without the end record is followed by the same request for the next
// page; the money block is the first page's.
TEST(HoldingsRequest, PagesUntilTheEndRecord) {
    Session session;
    const Bytes money = J({P(1), P(2), P(3), P(4), P(5), P(6), P(7), P(8)});
    const Bytes later = J({P(9), P(9), P(9), P(9), P(9), P(9), P(9), P(9)});
    session.holdings.replies = {J({money, Holding(7, 2, 10), Holding(7, 3, 20)}), J({later, Holding(7, 4, 30), kEnd})};
    const auto result = GetClientHoldings(*session.h.client, AllOf(7));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->money.moneyCurrent, 1);
    EXPECT_EQ(result->records,
              (std::vector<CHoldingsRecord>{Expected(7, 2, 10), Expected(7, 3, 20), Expected(7, 4, 30), EndRecord()}));
    const auto requests = session.holdings.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], requests[1]);
}

// A server that answers a page again, or an empty one, without ever ending
// the list: the paging stops there and says so. One that keeps sending new
// records stops after the bound.
TEST(HoldingsRequest, PagingStopsWithoutAnEndRecord) {
    {
        Session session;
        session.holdings.replies = {J({Holding(7, 2, 10)})};
        const auto result = GetClientHoldings(*session.h.client, {0, 7, 7, 5, 2});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->records, std::vector<CHoldingsRecord>{Expected(7, 2, 10)});
        EXPECT_EQ(session.holdings.Requests().size(), 2u);
        EXPECT_NE(session.h.LogText().find("RQ_CLIENT_HOLDINGS: page 2 brought nothing new, 1 records kept."),
                  std::string::npos);
    }
    {
        Session session;
        session.limits.replies = {Bytes{}};
        const auto result = GetClientLimits(*session.h.client, {0, 7, 0, 0});
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->records.empty());
        EXPECT_EQ(session.limits.Requests().size(), 1u);
        EXPECT_NE(session.h.LogText().find("RQ_CLIENT_LIMITS: page 1 brought nothing new, 0 records kept."),
                  std::string::npos);
    }
    {
        Session session;
        for (uint16_t secId = 1; secId <= kMaxListPages + 10; ++secId)
            session.holdings.replies.push_back(Holding(7, secId, secId));
        const auto result = GetClientHoldings(*session.h.client, {0, 7, 7, 5, 2});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->records.size(), kMaxListPages);
        EXPECT_EQ(session.holdings.Requests().size(), kMaxListPages);
        EXPECT_NE(session.h.LogText().find("RQ_CLIENT_HOLDINGS: no end of the list after 64 pages, 64 records kept."),
                  std::string::npos);
        EXPECT_TRUE(session.h.client->IsSessionEstablished());
    }
}

// Without bits 2 and 4 of the flag word a limits reply is a bare list of client ids.
TEST(LimitsRequest, FieldsFollowTheFlagWord) {
    {
        Session session;
        session.limits.replies = {J({P(7), P(8), kEnd})};
        const auto result = GetClientLimits(*session.h.client, {0, 7, 0, 0});
        ASSERT_TRUE(result);
        ASSERT_EQ(result->records.size(), 3u);
        EXPECT_EQ(result->records[0], CLimitRecord{7});
        EXPECT_EQ(result->records[1], CLimitRecord{8});
        EXPECT_EQ(result->records[2], CLimitRecord{CLimitRecord::kListEnd});
    }
    {
        Session session(kStartupFlagExtras | kStartupFlagLimits);
        Bytes amounts;
        for (int64_t v = 1; v <= 15; ++v) amounts = J({amounts, P(v * 100)});
        session.limits.replies = {J({P(7), P(11), P(12), P(13), P(-14), W(995), P(12345), amounts})};
        const auto result = GetClientLimits(*session.h.client, {0, 7, 0, 0});
        ASSERT_TRUE(result);
        ASSERT_EQ(result->records.size(), 1u);
        const CLimitRecord& r = result->records[0];
        EXPECT_EQ(r.cbpLimit, 11);
        EXPECT_EQ(r.cbpUsed, 12);
        EXPECT_EQ(r.cbpPlanned, 13);
        EXPECT_EQ(r.fobVarMargin, -14);
        EXPECT_EQ(r.coverage, 995);
        EXPECT_EQ(r.liquidityC, 12345);
        const int64_t got[] = {r.profit,        r.moneyCurrent, r.moneyReserve,   r.moneyFree,    r.collatCurrent,
                               r.collatBlocked, r.collatFree,   r.optionsPremium, r.exchangeFee,  r.fortsVarMargin,
                               r.varMargin,     r.pclMargin,    r.optionsVm,      r.spotBuyLimit, r.usedSpotBuyLimit};
        for (size_t i = 0; i < 15; ++i) EXPECT_EQ(got[i], static_cast<int64_t>(i + 1) * 100) << i;
        // The list ended with the data, not with an end record: asked once more.
        EXPECT_EQ(session.limits.Requests().size(), 2u);
    }
}

// Each part of a record that cannot be read has its label.
TEST(HoldingsReply, LabelsOfFieldsThatCannotBeRead) {
    struct Cut {
        const char* name;
        uint16_t flags;
        Bytes reply;
        const char* label;
    };
    const Cut cuts[] = {
        {"money block", 0, J({P(1), P(2)}), "RQ_CLIENT_HOLDINGS return incorrect buffer (1)"},
        {"counts", 0, J({Bytes(8, 0), P(7), W(2), P(1)}), "RQ_CLIENT_HOLDINGS return incorrect buffer (2)"},
        {"extras", kStartupFlagExtras, J({Bytes(8, 0), Holding(7, 2, 1)}),
         "RQ_CLIENT_HOLDINGS return incorrect buffer (2)"},
        {"expiration", 0, J({Bytes(8, 0), Holding(7, 2, 1, J({{0x1}, P(4)}))}),
         "RQ_CLIENT_HOLDINGS return incorrect buffer (3)"},
        {"extra 6", 0, J({Bytes(8, 0), Holding(7, 2, 1, {0x2})}), "RQ_CLIENT_HOLDINGS return incorrect buffer (4)"},
        {"option margin", 0, J({Bytes(8, 0), Holding(7, 2, 1, {0x4})}),
         "RQ_CLIENT_HOLDINGS return incorrect buffer (5)"},
        {"spot", 0, J({Bytes(8, 0), Holding(7, 2, 1, J({{0x8}, P(1), P(2), P(3)}))}),
         "RQ_CLIENT_HOLDINGS return incorrect buffer (6)"},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        CSocketStream stream;
        ASSERT_TRUE(stream.SetExternalData(cut.reply.data(), static_cast<uint32_t>(cut.reply.size())));
        CClientHoldings result;
        result.securityId = kAll;
        const char* label = ReadClientHoldingsReply(stream, cut.flags, result);
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(label, cut.label);
    }
    CSocketStream stream;
    const Bytes cut = J({P(7), P(1)});
    ASSERT_TRUE(stream.SetExternalData(cut.data(), static_cast<uint32_t>(cut.size())));
    CClientLimits limits;
    const char* label = ReadClientLimitsReply(stream, kStartupFlagExtras, limits);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label, "RQ_CLIENT_LIMITS return incorrect buffer");
}

// A reply that cannot be read gives no result and ends the session.
TEST(HoldingsRequest, UnreadableReplyEndsTheSession) {
    Session session;
    session.holdings.replies = {J({P(1), P(2)})};
    EXPECT_FALSE(GetClientHoldings(*session.h.client, AllOf(7)));
    EXPECT_FALSE(session.h.client->IsSessionEstablished());
    EXPECT_NE(session.h.LogText().find("RQ_CLIENT_HOLDINGS return incorrect buffer (1)"), std::string::npos);
    // Closed now: nothing more is sent.
    EXPECT_FALSE(GetClientLimits(*session.h.client, {0, 7, 0, 0}));
    EXPECT_TRUE(session.limits.Requests().empty());
}

// Before the first snapshot is accepted, and while the session aborts, nothing is sent.
TEST(HoldingsRequest, NothingIsSentThroughAClosedGate) {
    {
        Session session(0, false);
        session.holdings.replies = {kEnd};
        session.limits.replies = {kEnd};
        EXPECT_FALSE(GetClientHoldings(*session.h.client, AllOf(7)));
        EXPECT_FALSE(GetClientLimits(*session.h.client, {0, 7, 0, 0}));
        EXPECT_TRUE(session.holdings.Requests().empty());
        EXPECT_TRUE(session.limits.Requests().empty());
        EXPECT_TRUE(session.h.client->IsSessionEstablished());
    }
    {
        Session session;
        session.holdings.replies = {kEnd};
        session.h.record.abortEvent.Set();
        EXPECT_FALSE(GetClientHoldings(*session.h.client, AllOf(7)));
        EXPECT_TRUE(session.holdings.Requests().empty());
    }
}
