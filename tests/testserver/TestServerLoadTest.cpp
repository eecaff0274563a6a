// What the test server answers after the login: golden bytes written out by
// hand for RQ_LOGIN_EXT, RQ_TIME and one reply of each start-up list, and the
// start-up data cut into replies at record boundaries.
#include <gtest/gtest.h>

#include <vector>

#include "testserver/StartupData.h"
#include "testserver/TestServer.h"
#include "model/RequestCodes.h"
#include "testserver/RawClient.h"

using namespace qxa;

namespace {

using rawclient::Bytes;
using rawclient::Client;
using testserver::StartupList;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One record of each list, and a second market.
testserver::MarketModel SmallMarket() {
    testserver::MarketModel m;
    m.markets = {{1, "MX", "Moscow", 1, 30, 2, 3}, {7, "FX", "", 0, 0, 0, 0}};
    m.startupFlags = 5;
    m.boardTypes = {{2, "Main", "T", 7}};
    m.boards = {{0x0102, 1, "TQBR", "Shares", 0x0304, 5, "EQ", 6, 2}};
    m.secTypes = {{3, "SH", "Share", 9, 0x11, 'E'}};
    m.candleKinds = {{4, "M1", 60, -1}};
    m.columns = {{30, 2, "*Last", "LAST"}};
    m.zone = testserver::ZoneRule{-180, 0, -60, {3, 0, 5, 2, 0}, {10, 0, 5, 3, 0}};
    return m;
}

// Market 1: id, Z10 "MX", Z24 "Moscow", pipe flag 1, key column 30, byte 2, currency 3.
const Bytes kMarket1 = {0x01, 0x4D, 0x58, 0x00, 0x4D, 0x6F, 0x73, 0x63, 0x6F, 0x77, 0x00, 0x01, 0x1E, 0x02, 0x03};
// Market 7 with empty texts and zero bytes.
const Bytes kMarket7 = {0x07, 0x46, 0x58, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// The end marker, then the start-up flag word 5 (big-endian).
const Bytes kMarketsEnd = {0xFF, 0x00, 0x05};
// Board type 2: Z32 "Main", Z8 "T", byte 7; end marker.
const Bytes kBoardType2 = {0x02, 0x4D, 0x61, 0x69, 0x6E, 0x00, 0x54, 0x00, 0x07};
// Board 258: market 1, Z7 "TQBR", Z30 "Shares", kinds 0x0304, kind 5, Z8 "EQ", byte 6, type 2.
const Bytes kBoard258 = {0x01, 0x02, 0x01, 0x54, 0x51, 0x42, 0x52, 0x00, 0x53, 0x68, 0x61, 0x72,
                         0x65, 0x73, 0x00, 0x03, 0x04, 0x05, 0x45, 0x51, 0x00, 0x06, 0x02};
// Security type 3: Z10 "SH", Z24 "Share", then last byte 9, options 0x11, character 'E'.
const Bytes kSecType3 = {0x03, 0x53, 0x48, 0x00, 0x53, 0x68, 0x61, 0x72, 0x65, 0x00, 0x09, 0x11, 0x45};
// Candle kind 4: Z12 "M1", P32 60, P32 -1.
const Bytes kCandle4 = {0x04, 0x4D, 0x31, 0x00, 0xC1, 0x03, 0x18};
// Column 30: format 2, Z32 "*Last" (the star goes as it is), Z16 "LAST".
const Bytes kColumn30 = {0x1E, 0x02, 0x2A, 0x4C, 0x61, 0x73, 0x74, 0x00, 0x4C, 0x41, 0x53, 0x54, 0x00};
const Bytes kByteEnd = {0xFF};
const Bytes kBoardEnd = {0xFF, 0xFF};

class LoadServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.Start());
        ASSERT_TRUE(m_server.AddUser("alice", "secret"));
        m_server.SetMarket(SmallMarket());
    }

    void LogIn(Client& c) { ASSERT_EQ(rawclient::LogIn(c, "alice", "secret").result, 0); }

    // RQ_STARTUP replies until one comes empty.
    std::vector<Bytes> Portions(Client& c) {
        std::vector<Bytes> out;
        for (int i = 0; i < 64; ++i) {
            if (c.Empty(RQ_STARTUP) < 0 || c.Code() != RQ_STARTUP) {
                ADD_FAILURE() << "RQ_STARTUP exchange failed";
                break;
            }
            if (c.Body().empty()) break;
            out.push_back(c.Body());
        }
        return out;
    }

    testserver::TestServer m_server;
};

TEST_F(LoadServer, OneReplyOfEachListGolden) {
    // A cut before each list's first unit: one list per reply.
    const auto units = m_server.StartupRecords();
    testserver::StartupOptions o;
    for (auto list : {StartupList::BoardTypes, StartupList::Boards, StartupList::SecTypes, StartupList::CandleKinds,
                      StartupList::Columns})
        o.cuts.push_back(testserver::FirstOfList(units, list));
    m_server.SetStartupOptions(o);
    Client c(m_server.Port());
    LogIn(c);
    const std::vector<Bytes> p = Portions(c);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0], Cat({kMarket1, kMarket7, kMarketsEnd}));
    EXPECT_EQ(p[1], Cat({kBoardType2, kByteEnd}));
    EXPECT_EQ(p[2], Cat({kBoard258, kBoardEnd}));
    EXPECT_EQ(p[3], Cat({kSecType3, kByteEnd}));
    EXPECT_EQ(p[4], Cat({kCandle4, kByteEnd}));
    EXPECT_EQ(p[5], Cat({kColumn30, kByteEnd}));
    // Past the end every reply is empty.
    ASSERT_GE(c.Empty(RQ_STARTUP), 0);
    EXPECT_TRUE(c.Body().empty());
}

TEST_F(LoadServer, WholeStreamInOneReplyByDefault) {
    Client c(m_server.Port());
    LogIn(c);
    const std::vector<Bytes> p = Portions(c);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0], Cat({kMarket1, kMarket7, kMarketsEnd, kBoardType2, kByteEnd, kBoard258, kBoardEnd, kSecType3,
                         kByteEnd, kCandle4, kByteEnd, kColumn30, kByteEnd}));
}

TEST_F(LoadServer, ListSplitBetweenTwoRecords) {
    // The market list cut between its two markets, and again before its end marker.
    testserver::StartupOptions o;
    o.cuts = {1, 2};
    m_server.SetStartupOptions(o);
    Client c(m_server.Port());
    LogIn(c);
    const std::vector<Bytes> p = Portions(c);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0], kMarket1);
    EXPECT_EQ(p[1], kMarket7);
    EXPECT_EQ(p[2], Cat({kMarketsEnd, kBoardType2, kByteEnd, kBoard258, kBoardEnd, kSecType3, kByteEnd, kCandle4,
                         kByteEnd, kColumn30, kByteEnd}));
}

TEST_F(LoadServer, OneRecordPerReplyAndSessionsReadApart) {
    testserver::StartupOptions o;
    o.portionRecords = 1;
    m_server.SetStartupOptions(o);
    const auto units = m_server.StartupRecords();
    Client a(m_server.Port());
    Client b(m_server.Port());
    LogIn(a);
    LogIn(b);
    // b's first reply does not move a's position.
    ASSERT_GE(b.Empty(RQ_STARTUP), 0);
    EXPECT_EQ(b.Body(), kMarket1);
    const std::vector<Bytes> p = Portions(a);
    ASSERT_EQ(p.size(), units.size());
    for (size_t i = 0; i < units.size(); ++i) EXPECT_EQ(p[i], units[i].bytes) << "unit " << i;
    ASSERT_GE(b.Empty(RQ_STARTUP), 0);
    EXPECT_EQ(b.Body(), kMarket7);
}

TEST_F(LoadServer, ResumedSessionKeepsItsPosition) {
    testserver::StartupOptions o;
    o.portionRecords = 1;
    m_server.SetStartupOptions(o);
    rawclient::Login login;
    {
        Client c(m_server.Port());
        login = rawclient::LogIn(c, "alice", "secret");
        ASSERT_EQ(login.result, 0);
        ASSERT_GE(c.Empty(RQ_STARTUP), 0);
        EXPECT_EQ(c.Body(), kMarket1);
    }
    // A new connection resumes the session; RQ_STARTUP, not processed yet, comes again.
    Client c(m_server.Port());
    ASSERT_GE(c.Raw(RQ_RELOGIN, {'a', 'l', 'i', 'c', 'e', 0}), 0);
    uint8_t n = 0;
    ASSERT_TRUE(c.Stream().ReadByte(n));
    Bytes data(n);
    ASSERT_TRUE(c.Stream().ReadBytes(n, data.data(), false));
    c.UseKeys(login.synchro, login.key);
    c.Stream().Reset(true);
    c.Stream().WriteBytes(n, data.data(), false);
    c.Stream().WritePacked32(4);  // RQ_LOGIN, RQ_PWD, RQ_STARTUP, and the one to resend
    ASSERT_GE(c.Exchange(RQ_RECOVER), 0);
    ASSERT_EQ(c.Code(), RQ_RECOVER);
    ASSERT_GE(c.Empty(RQ_STARTUP), 0);
    EXPECT_EQ(c.Body(), kMarket7);
}

TEST_F(LoadServer, EmptyMarketListIsItsEndMarkerAlone) {
    testserver::MarketModel m = SmallMarket();
    m.markets.clear();
    m_server.SetMarket(m);
    testserver::StartupOptions o;
    o.portionRecords = 1;
    m_server.SetStartupOptions(o);
    Client c(m_server.Port());
    LogIn(c);
    ASSERT_GE(c.Empty(RQ_STARTUP), 0);
    EXPECT_EQ(c.Body(), kMarketsEnd);
}

TEST(StartupPortions, CutOnlyBetweenUnits) {
    std::vector<testserver::StartupRecord> units(5);
    for (size_t i = 0; i < units.size(); ++i) units[i].bytes.assign(20000, static_cast<uint8_t>(i));
    struct Case {
        uint32_t count;
        std::vector<size_t> cuts;
        size_t first;
        size_t end;
    };
    const Case cases[] = {
        {0, {}, 0, 3},  // three units fill what one reply may carry
        {0, {}, 3, 5},  {2, {}, 1, 3},
        {0, {2}, 0, 2}, {0, {0, 1}, 0, 1},  // a cut at the first unit itself does not stop it
        {1, {}, 4, 5},  {0, {}, 5, 5},      // past the end: nothing
    };
    for (const Case& k : cases) {
        testserver::StartupOptions o;
        o.portionRecords = k.count;
        o.cuts = k.cuts;
        EXPECT_EQ(testserver::PortionEnd(units, k.first, o), k.end) << "from " << k.first << " count " << k.count;
    }
}

TEST_F(LoadServer, TimeGolden) {
    testserver::ClockOptions clock;
    clock.fixedTime = 1700000000;
    m_server.SetClock(clock);
    Client c(m_server.Port());
    LogIn(c);
    ASSERT_GE(c.Empty(RQ_TIME), 0);
    EXPECT_EQ(c.Code(), RQ_TIME);
    // P32 1700000000, then bias -180, standard 0, daylight -60 (little-endian)
    // and the daylight and standard starts; nothing after.
    EXPECT_EQ(c.Body(), (Bytes{0x04, 0x10, 0x3F, 0x55, 0x06, 0x4C, 0xFF, 0x00, 0x00, 0xC4, 0xFF,
                               0x03, 0x00, 0x05, 0x02, 0x00, 0x0A, 0x00, 0x05, 0x03, 0x00}));
}

TEST_F(LoadServer, ClockFollowsTheWallClockWithItsOffset) {
    const int32_t before = m_server.ServerTime();
    testserver::ClockOptions clock;
    clock.offsetSeconds = 3600;
    m_server.SetClock(clock);
    const int32_t after = m_server.ServerTime();
    EXPECT_GE(after - before, 3600);
    EXPECT_LE(after - before, 3602);
}

TEST_F(LoadServer, LoginExtGolden) {
    m_server.SetLoginExtReply(3, {6, 120, "Sent", 0});
    m_server.SetLoginExtReply(4, {7, 0, "", 300});
    m_server.SetLoginExtReply(1, {8, 0, "", 0});
    Client c(m_server.Port());
    LogIn(c);
    struct Case {
        Bytes request;
        Bytes reply;
    };
    const Case cases[] = {
        // Kind 3, Z12 "": action 6, 120, Z256 "Sent".
        {{0x30, 0x00}, {0x60, 0x81, 0x07, 0x53, 0x65, 0x6E, 0x74, 0x00}},
        // Kind 4 carries its value (5): action 7 brings one too (300).
        {{0x40, 0x31, 0x32, 0x33, 0x34, 0x00, 0x50}, {0x70, 0x00, 0x00, 0xC1, 0x12}},
        // A kind without an answer of its own: action 1, no second step.
        {{0x00, 0x00}, {0x10, 0x00, 0x00}},
        // An action the client must refuse goes out as configured.
        {{0x10, 0x39, 0x39, 0x00}, {0x80, 0x00, 0x00}},
    };
    for (const Case& k : cases) {
        ASSERT_GE(c.Raw(RQ_LOGIN_EXT, k.request), 0);
        EXPECT_EQ(c.Code(), RQ_LOGIN_EXT);
        EXPECT_EQ(c.Body(), k.reply);
    }
    const auto seen = m_server.LoginExtRequests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].kind, 4);
    EXPECT_EQ(seen[1].code, "1234");
    EXPECT_EQ(seen[1].value, 5);
    EXPECT_EQ(seen[3].code, "99");
    EXPECT_FALSE(seen[3].value.has_value());
}

TEST_F(LoadServer, ASubmittedCodeCanHaveAnAnswerOfItsOwn) {
    m_server.SetLoginExtReply(1, {3, 0, "", 0});         // any code: wrong
    m_server.SetLoginExtCodeReply("42", {4, 0, "", 0});  // this one: accepted
    Client c(m_server.Port());
    LogIn(c);
    const std::pair<Bytes, Bytes> cases[] = {
        {{0x10, 0x34, 0x31, 0x00}, {0x30, 0x00, 0x00}},  // kind 1, "41": the kind's answer
        {{0x10, 0x34, 0x32, 0x00}, {0x40, 0x00, 0x00}},  // kind 1, "42": the code's
        {{0x00, 0x34, 0x32, 0x00}, {0x10, 0x00, 0x00}},  // a poll with the same text: not a submission
    };
    for (const auto& [request, reply] : cases) {
        ASSERT_GE(c.Raw(RQ_LOGIN_EXT, request), 0);
        EXPECT_EQ(c.Body(), reply);
    }
}

TEST_F(LoadServer, MalformedRequestsCloseTheConnection) {
    const Bytes bodies[] = {{0x40, 0x00}, {0x30, 0x00, 0x01}};  // kind 4 without its value; a byte too many
    for (const Bytes& body : bodies) {
        Client c(m_server.Port());
        LogIn(c);
        EXPECT_LT(c.Raw(RQ_LOGIN_EXT, body, 1000), 0);
    }
    Client c(m_server.Port());
    LogIn(c);
    EXPECT_LT(c.Raw(RQ_STARTUP, {0x00}, 1000), 0);
}

TEST_F(LoadServer, SecondStepByteAndPipeStatusFromTheMarket) {
    testserver::MarketModel m = SmallMarket();
    m.secondStep = 2;
    m.pipeStatus = 0x30;
    m_server.SetMarket(m);
    EXPECT_EQ(m_server.GetSessionOptions().secondStep, 2);
    EXPECT_EQ(m_server.GetSessionOptions().pipeStatus, 0x30u);
    // A market without them keeps what the session options hold.
    m_server.SetMarket(SmallMarket());
    EXPECT_EQ(m_server.GetSessionOptions().pipeStatus, 0x30u);
}

}  // namespace
