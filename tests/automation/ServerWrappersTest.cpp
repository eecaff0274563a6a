// The reference and server requests of an automation host against the test
// server: bodies and replies written out by hand, lists in several replies,
// the kept index list, the empty and refused answers, and cut replies.
#include <gtest/gtest.h>

#include "automation/ServerWrappers.h"
#include "automation/Scripted.h"
#include "cache/ops/SecurityOps.h"
#include "tradeclient/requests/MarginPosRequests.h"
#include "tradeclient/transactions/TransactionOps.h"

using namespace autotest;
using namespace qxa::automation;
using tstest::ThrownBy;

namespace {

// Marker, code, name and the two values of one settlement code (51); without the name (52).
Bytes Settle(char marker, const char* code, const char* name, int32_t first, int32_t second) {
    return J({{static_cast<uint8_t>(marker)}, Z(code), name ? Z(name) : Bytes{}, P(first), P(second)});
}

const Bytes kIndexEnd(11, 0);
Bytes Index(const char* code, int32_t v) {
    return J({Z(code), P(v), P(0), P(0), P(v), P(0), P(0), P(0), P(0), P(0), {1}});
}

}  // namespace

// A list without its end marker is asked for again after the last code; the
// cache keeps it; a refresh fetches it anew.
TEST(ServerWrappers, SettlementCodesInSeveralReplies) {
    Session t;
    t.Reply(RQ_GET_SETTLECODE, {J({Settle('A', "T0", "Today", 1, 2), Settle('B', "Y1", "Next", 3, 4)}),
                                J({Settle('C', "Y2", "Later", 5, 6), {0}})});
    const auto codes = GetSettleCodes(t.Client(), 0);
    ASSERT_TRUE(codes);
    ASSERT_EQ(codes->size(), 3u);
    EXPECT_EQ(std::string((*codes)[1].name.data()), "Next");
    EXPECT_EQ((*codes)[1].first, 3);
    EXPECT_EQ((*codes)[1].second, 7);  // the sum of the two values
    EXPECT_EQ(t.Sent(RQ_GET_SETTLECODE), (std::vector<Bytes>{{0}, {'B', 'Y', '1', 0}}));
    // Held: returned without a request.
    ASSERT_EQ(GetSettleCodes(t.Client(), 0)->size(), 3u);
    EXPECT_EQ(t.Sent(RQ_GET_SETTLECODE).size(), 2u);
    // A refresh empties the list and asks again from the start.
    t.Reply(RQ_GET_SETTLECODE, {J({Settle('A', "T0", "Today", 1, 2), {0}})});
    ASSERT_EQ(GetSettleCodes(t.Client(), -1)->size(), 1u);
    EXPECT_EQ(t.Sent(RQ_GET_SETTLECODE).back(), Bytes{0});
}

TEST(ServerWrappers, SecuritySettlementCodes) {
    Session t;
    t.Reply(RQ_GET_SEC_SETTLECODE, {Settle('A', "T0", nullptr, 10, -3), J({Settle('B', "Y0", nullptr, 1, 1), {0}})});
    CSecSettleCodes asked;
    asked.securityId = 2;
    asked.boardId = 4;
    const auto got = GetSecSettleCodes(t.Client(), asked);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->codes.size(), 2u);
    EXPECT_EQ(got->codes[0].second, 7);
    EXPECT_EQ(t.Sent(RQ_GET_SEC_SETTLECODE),
              (std::vector<Bytes>{{0x00, 0x02, 0x00, 0x04, 0x00}, {0x00, 0x02, 0x00, 0x04, 'A', 'T', '0', 0}}));
}

// A server that never sends the end marker, nor anything new: the asking stops.
TEST(ServerWrappers, SettlementCodesWithoutAnEnd) {
    Session t;
    t.Reply(RQ_GET_SETTLECODE, {Settle('A', "T0", "Today", 1, 2), Bytes{}});
    const auto codes = GetSettleCodes(t.Client(), 0);
    ASSERT_TRUE(codes);
    EXPECT_EQ(codes->size(), 1u);
    EXPECT_EQ(t.Sent(RQ_GET_SETTLECODE).size(), 2u);
    EXPECT_TRUE(t.Has("RQ_GET_SETTLECODE: reply 2 brought nothing new, 1 records kept."));
    EXPECT_TRUE(t.Client().IsSessionEstablished());
}

// Asked twice within 5 s: the second call sends nothing, answers 0 and hands
// back the same list; a list in two replies continues after its last code.
TEST(ServerWrappers, IndexListIsKeptForAWhile) {
    Session t;
    t.Reply(RQ_INDEX_RTS, {J({Index("RTSI", 1), Index("MOEX", 2)}), J({Index("RGBI", 3), kIndexEnd})});
    std::vector<CIndexRecord> first, second;
    EXPECT_EQ(GetIndexList(t.Client(), &first), 1);
    EXPECT_EQ(GetIndexList(t.Client(), &second), 0);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[2].wide, 3);
    EXPECT_EQ(t.Sent(RQ_INDEX_RTS), (std::vector<Bytes>{{0}, {'M', 'O', 'E', 'X', 0}}));
    EXPECT_EQ(GetIndexList(t.Client(), nullptr), 0);
}

TEST(ServerWrappers, IndexListGate) {
    Session t(true, false);
    std::vector<CIndexRecord> out;
    EXPECT_EQ(GetIndexList(t.Client(), &out), 0);
    EXPECT_TRUE(t.Sent(RQ_INDEX_RTS).empty());
    t.Client().SetRefreshOverride();
    EXPECT_EQ(GetIndexList(t.Client(), &out), 1);
}

TEST(ServerWrappers, ServerConfiguration) {
    Session t;
    t.Reply(RQ_GET_CONFIG, {J({{0}, Z("a=1")}), J({{1}, Z("no such")}), J({{2}, Z("ignored")})});
    CServerConfig config;
    EXPECT_TRUE(GetServerConfig(t.Client(), "cfg", config));
    EXPECT_EQ(config.text, "a=1");
    EXPECT_FALSE(GetServerConfig(t.Client(), "cfg", config));
    EXPECT_EQ(config.status, 1u);
    EXPECT_EQ(config.message, "no such");
    EXPECT_TRUE(config.text.empty());
    EXPECT_FALSE(GetServerConfig(t.Client(), "cfg", config));
    EXPECT_EQ(config.status, 2u);
    EXPECT_TRUE(config.text.empty() && config.message.empty());
    EXPECT_EQ(t.Sent(RQ_GET_CONFIG).front(), Z("cfg"));
    // A cut reply: both texts in the log, the session ends.
    t.Reply(RQ_GET_CONFIG, {{0}});
    EXPECT_FALSE(GetServerConfig(t.Client(), "cfg", config));
    EXPECT_TRUE(t.Has("RQ_GET_CONFIG incorrect buffer 3"));
    EXPECT_TRUE(t.Has("RQ_GET_CONFIG failed"));
    EXPECT_FALSE(t.Client().IsSessionEstablished());
}

// An empty reply and a failure both answer 65535, the failure without ending
// the session; with the abort event set nothing is sent.
TEST(ServerWrappers, AttachClient) {
    Session t;
    t.Reply(RQ_ATTACH_CLIENT, {Bytes{}, J({W(5), Z("attached")}), J({W(0), Z("")}), {0x00}});
    std::string message;
    EXPECT_EQ(AttachClient(t.Client(), "C1", 1, message), 65535);
    EXPECT_EQ(AttachClient(t.Client(), "C1", 1, message), 1);
    EXPECT_EQ(message, "attached");
    EXPECT_EQ(AttachClient(t.Client(), "C1", 1, message), 0);
    EXPECT_EQ(AttachClient(t.Client(), "C1", 1, message), 65535);
    EXPECT_TRUE(t.Has("RQ_ATTACH_CLIENT incorrect buffer"));
    EXPECT_TRUE(t.Client().IsSessionEstablished());
    EXPECT_EQ(t.Sent(RQ_ATTACH_CLIENT).front(), (Bytes{'C', '1', 0, 1}));
    t.h.record.abortEvent.Set();
    EXPECT_EQ(AttachClient(t.Client(), "C1", 1, message), 65535);
    EXPECT_EQ(message, ClientResultText(-2009));
    EXPECT_EQ(t.Sent(RQ_ATTACH_CLIENT).size(), 4u);
}

TEST(ServerWrappers, FamilyOptionsAndNotSupported) {
    Session t;
    t.Reply(RQ_FAMILIY_OPTIONS, {Z("strikes"), Z("")});
    CFamilyOptionsRequest r;
    r.familyId = 3;
    std::snprintf(r.code.data(), r.code.size(), "RTS");
    r.first = 1;
    r.second = -1;
    std::string text;
    EXPECT_EQ(GetFamilyOptions(t.Client(), r, text), 0);
    EXPECT_EQ(text, "strikes");
    EXPECT_EQ(GetFamilyOptions(t.Client(), r, text), 1);
    EXPECT_EQ(t.Sent(RQ_FAMILIY_OPTIONS).front(), (Bytes{0x00, 0x03, 'R', 'T', 'S', 0, 0x10, 0x18}));
    EXPECT_FALSE(RequestNotSupported(t.Client(), 77, text));
    EXPECT_EQ(text, "Request not supported.");
    t.Reply(RQ_FAMILIY_OPTIONS, {Bytes{'x'}});
    EXPECT_EQ(GetFamilyOptions(t.Client(), r, text), 0);
    EXPECT_TRUE(t.Has("RQ_FAMILY_OPTIONS: incorrect buffer"));
    EXPECT_FALSE(t.Client().IsSessionEstablished());
}

// Trade numbers and times are running sums; a running time of 0 is now; the
// symbols go from the last to the first; outside its send state nothing is sent.
TEST(ServerWrappers, Ticks) {
    Session t;
    t.Client().GetCache().Write([](CacheStores& s) {
        mdtest::FillMarket(s);
        s.securities.UpdateSecurity(mdtest::kShare, [](CSecurityData& d) { d.m_basePrice = 100; });
    });
    const Bytes tick1 = J({W(1), W(1), P(1000), P(0), P(130), P(7), {2}, P(70000)});
    const Bytes tick2 = J({W(9), W(1), P(5), P(60), P(50), P(8), {3}, P(1)});
    t.Reply(RQ_TICKS, {J({tick1, tick2, W(65535)})});
    CTicksRequest r;
    r.firstMode = 1;
    r.secondMode = 2;
    r.symbols = {{1, 1, 16}, {9, 4, 0}};
    r.ticks.push_back({});
    const int64_t before = std::time(nullptr);
    EXPECT_EQ(GetTicks(t.Client(), r), 2u);
    EXPECT_EQ(r.state, 4);
    EXPECT_EQ(r.endFlag, CTicksRequest::kEnded);
    EXPECT_EQ(r.ticks[0].tradeNo, 1000);
    EXPECT_GE(r.ticks[0].time, before);
    EXPECT_EQ(r.ticks[0].fromBase, 30);
    EXPECT_EQ(r.ticks[0].last, static_cast<uint16_t>(70000));
    EXPECT_EQ(r.ticks[1].tradeNo, 1005);
    EXPECT_EQ(r.ticks[1].time, 60);
    EXPECT_EQ(r.ticks[1].fromBase, 50);
    EXPECT_EQ(t.Sent(RQ_TICKS), (std::vector<Bytes>{J({{1, 2}, W(9), W(4), P(0), W(1), W(1), P(16)})}));
    EXPECT_EQ(GetTicks(t.Client(), r), 2u);
    EXPECT_EQ(t.Sent(RQ_TICKS).size(), 1u);
    // A cut tick keeps the session.
    t.Reply(RQ_TICKS, {J({W(1), W(1)})});
    r.state = CTicksRequest::kSendState;
    EXPECT_EQ(GetTicks(t.Client(), r), 0u);
    EXPECT_TRUE(t.Has("RQ_TICKS incorrect server response"));
    EXPECT_TRUE(t.Client().IsSessionEstablished());
}

// The words come as first, third, second, fourth to seventh.
TEST(ServerWrappers, FundPortfolio) {
    Session t;
    t.Reply(RQ_FOND_PORTFOLIO, {J({P(-5), P(6), W(1), W(3), W(2), W(4), W(5), W(6), W(7)}), {0x10}});
    CFondPortfolio r;
    r.clientId = 300;
    EXPECT_TRUE(GetFondPortfolio(t.Client(), r));
    EXPECT_EQ(r.figures, (std::array<int64_t, 2>{-5, 6}));
    EXPECT_EQ(r.words, (std::array<uint16_t, 7>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(t.Sent(RQ_FOND_PORTFOLIO).front(), (Bytes{0xC1, 0x12}));
    EXPECT_FALSE(GetFondPortfolio(t.Client(), r));
    EXPECT_TRUE(t.Has("RQ_FOND_PORTFOLIO incorrect server response"));
}

// The form follows the security's market; another market sends nothing; an
// empty list still sends the client and the flag.
TEST(ServerWrappers, MarginPositions) {
    Session t;
    t.Client().GetCache().Write([](CacheStores& s) {
        mdtest::FillMarket(s);
        PutSecurity(s, test::Record(5, 2, "OTHR"));
    });
    const Bytes stock = J({P(1), P(2), W(3), W(4), W(5), P(6), P(7), P(8), P(9), W(1), W(2), W(3), W(4), {0}});
    const Bytes derivatives = J({W(9), P(1), P(2), P(3), P(4), {1}, Bytes(11, 0x10)});
    t.Reply(RQ_MARGIN_POS, {stock, derivatives, Bytes{}});
    CTSClient& c = t.Client();
    const auto share = MarginPosRequest(c, mdtest::kShare, 300, 1);
    ASSERT_TRUE(share);
    EXPECT_EQ(share->form, CMarginPosRecord::Form::Stock);
    EXPECT_EQ(share->figures, (std::vector<int64_t>{1, 2, 6, 7, 8, 9}));
    EXPECT_EQ(share->words, (std::vector<uint16_t>{3, 4, 5, 1, 2, 3, 4}));
    const auto future = MarginPosRequest(c, mdtest::kFuture, 300, 0);
    ASSERT_TRUE(future);
    EXPECT_EQ(future->form, CMarginPosRecord::Form::Derivatives);
    EXPECT_EQ(future->figures.size(), 15u);
    EXPECT_FALSE(MarginPosRequest(c, mdtest::kShare, 300, 0));
    EXPECT_FALSE(MarginPosRequest(c, 5, 300, 0));
    EXPECT_FALSE(MarginPosRequest(c, mdtest::kUnknown, 300, 0));
    EXPECT_EQ(t.Sent(RQ_MARGIN_POS),
              (std::vector<Bytes>{
                  {0xC1, 0x12, 0x00, 0x01, 0x01}, {0xC1, 0x12, 0x00, 0x02, 0x00}, {0xC1, 0x12, 0x00, 0x01, 0x00}}));
    t.Reply(RQ_MARGIN_POS_LIST, {Bytes{}, J({P(1), P(2), P(3), P(4), P(5), P(6), P(7)}), {0x10}});
    EXPECT_TRUE(MarginPosRequestList(c, {}, 300, 0).empty());
    const auto list = MarginPosRequestList(c, {{1, {}}}, 300, 2);
    EXPECT_EQ(list[0].figures, (std::array<int64_t, 7>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(t.Sent(RQ_MARGIN_POS_LIST), (std::vector<Bytes>{{0xC1, 0x12, 0x00}, {0xC1, 0x12, 0x01, 0x00, 0x01}}));
    EXPECT_EQ(ThrownBy([&] {
                  MarginPosRequestList(c, {{1, {}}}, 300, 2);
              }),
              "MarginPosRequestList return incorrect buffer");
}

// A record that breaks off: the label is in the log, the session ends, the
// wrapper gives its failure value.
TEST(ServerWrappers, CutRepliesEndTheSession) {
    struct Case {
        uint8_t code;
        Bytes reply;
        const char* label;
    };
    const Case cases[] = {
        {RQ_GET_SETTLECODE, J({{'A'}, Z("T0"), Z("Today"), P(1)}), "RQ_GET_SETTLECODE return incorrect buffer"},
        {RQ_GET_SEC_SETTLECODE, J({{'A'}, Z("T0")}), "RQ_GET_SEC_SETTLECODE return incorrect buffer"},
        {RQ_INDEX_RTS, J({Index("RTSI", 1), Z("MOEX"), P(1)}), "RQ_INDEX_RTS return incorrect buffer"},
    };
    for (const Case& c : cases) {
        Session t;
        t.Reply(c.code, {c.reply});
        bool got = true;
        std::vector<CIndexRecord> indexes;
        switch (c.code) {
            case RQ_GET_SETTLECODE: got = GetSettleCodes(t.Client(), 0).has_value(); break;
            case RQ_GET_SEC_SETTLECODE: got = GetSecSettleCodes(t.Client(), {}).has_value(); break;
            default: got = GetIndexList(t.Client(), &indexes) != 0; break;
        }
        EXPECT_FALSE(got) << c.label;
        EXPECT_TRUE(t.Has(c.label)) << c.label;
        EXPECT_FALSE(t.Client().IsSessionEstablished()) << c.label;
    }
    // The margin position of a share cut inside its figures.
    Session t;
    t.Client().GetCache().Write([](CacheStores& s) { mdtest::FillMarket(s); });
    t.Reply(RQ_MARGIN_POS, {J({P(1), P(2), W(3)})});
    EXPECT_EQ(ThrownBy([&] { MarginPosRequest(t.Client(), mdtest::kShare, 300, 0); }),
              "MarginPosRequest return incorrect buffer");
    EXPECT_TRUE(t.Has("MarginPosRequest return incorrect buffer"));
}

TEST(ServerWrappers, ClosedGatesSendNothing) {
    Session t(false, false);
    CServerConfig config;
    std::string text;
    EXPECT_FALSE(GetServerConfig(t.Client(), "x", config));
    EXPECT_FALSE(GetSettleCodes(t.Client(), 0));
    EXPECT_EQ(GetFamilyOptions(t.Client(), {}, text), 0);
    CFondPortfolio fond;
    EXPECT_FALSE(GetFondPortfolio(t.Client(), fond));
    for (const uint8_t code : {RQ_GET_CONFIG, RQ_GET_SETTLECODE, RQ_FAMILIY_OPTIONS, RQ_FOND_PORTFOLIO})
        EXPECT_TRUE(t.Sent(code).empty()) << int(code);
    tstest::Harness idle;
    EXPECT_EQ(AttachClient(*idle.client, "C1", 0, text), 65535);
}
