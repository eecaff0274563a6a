// The test server's positions through a raw client: the snapshot reports the
// market file's positions after the securities, an own trade moves both
// sides' security and money positions and reports them, and the holdings and
// limits requests are answered from the positions in pages. The expected
// bytes are written out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/RequestCodes.h"
#include "model/TradeCodes.h"
#include "testserver/EventWriting.h"
#include "testserver/MarketFile.h"
#include "testserver/RawClient.h"
#include "testserver/TestServer.h"
#include "transport/SocketStream.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

using rawclient::Bytes;

const char* const kMarket = R"(<test-market>
  <markets><market id="1" code="M"/><market id="4" code="F"/></markets>
  <board-types><board-type id="1" code="T"/></board-types>
  <boards><board id="1" market="1" code="B1" type="1"/><board id="2" market="4" code="B2" type="1"/></boards>
  <security-types><security-type id="0" code="S"/><security-type id="4" code="FUT"/></security-types>
  <securities>
    <security id="1" code="A" type="0" lot="10" decimals="2" boards="1"/>
    <security id="2" code="F1" type="4" boards="2"/>
    <security id="3" code="F2" type="4" boards="2"/>
    <security id="4" code="F3" type="4" boards="2" snapshot="0"/>
  </securities>
  <clients>
    <client id="1" code="C1"/>
    <client id="2" code="C2"/>
    <client id="3" code="C3" currency="3"/>
  </clients>
  <money page-size="2" derivatives-session="5">
    <position client="1" currency="1" amount="1000"/>
    <position client="3" amount="-1.5"/>
    <position client="1" security="1" quantity="500" price="150.25"/>
    <position client="1" security="2" quantity="3" initial="1" operations="-1"/>
    <position client="2" security="3" quantity="-2"/>
    <position client="2" security="4" quantity="1"/>
    <derivatives client="2" varmargin="1.5" margin="10" result="-1"/>
    <member client="2" aggregate="1"/>
    <member client="3" aggregate="1"/>
  </money>
</test-market>)";

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

bool EndsWith(const Bytes& all, const Bytes& tail) {
    return all.size() >= tail.size() && std::equal(tail.begin(), tail.end(), all.end() - tail.size());
}

// A logged-in raw client; its first poll is the snapshot.
class PositionClient {
public:
    PositionClient(uint16_t port, const char* login) : m_client(port) {
        EXPECT_EQ(rawclient::LogIn(m_client, login, "secret").result, 0);
    }
    Bytes Ask(uint8_t code, const Bytes& body = {}) {
        EXPECT_GE(m_client.Raw(code, body), 0);
        EXPECT_EQ(m_client.Code(), code);
        return m_client.Body();
    }
    Bytes Poll() { return Ask(RQ_MAIN); }
    Bytes Holdings(uint8_t kind, uint32_t client, uint16_t security) {
        return Ask(RQ_CLIENT_HOLDINGS, Written([&](CSocketStream& s) {
                       return s.WriteByte(kind) && s.WritePacked32(static_cast<int32_t>(client)) &&
                              s.WriteWord(security);
                   }));
    }
    Bytes Limits(uint32_t client) {
        return Ask(RQ_CLIENT_LIMITS,
                   Written([&](CSocketStream& s) { return s.WritePacked32(static_cast<int32_t>(client)); }));
    }

private:
    rawclient::Client m_client;
};

class PositionServer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(ParseMarket(kMarket, m_model, error)) << error;
        m_server.SetMarket(m_model);
        ASSERT_TRUE(m_server.Start());
        ASSERT_TRUE(m_server.AddUser("alice", "secret"));
        ASSERT_TRUE(m_server.AddUser("bob", "secret"));
    }

    MarketModel m_model;
    TestServer m_server;
};

TEST_F(PositionServer, TheSnapshotReportsThePositionsAfterTheSecurities) {
    PositionClient s(m_server.Port(), "alice");
    const Bytes snapshot = s.Poll();
    const Bytes positions = {
        0x3B, 0x00, 0x0E, 0x10, 0xFF, 0xFF, 0x01, 0x01, 0x02, 0x6A, 0x18,  // client 1 money: 100000 in T0
        0x07, 0x04, 0x52, 0x55, 0x52, 0x00,                                // end, "RUR"
        0x3B, 0x00, 0x0D, 0x30, 0xFF, 0xFF, 0x01, 0x01, 0x69, 0x09,        // client 3 money: -150
        0x07, 0x04, 0x55, 0x53, 0x44, 0x00,                                // in its own money, "USD"
        0x3B, 0x00, 0x10, 0x10, 0x00, 0x01, 0x01, 0x01, 0x41, 0x1F,        // client 1, security 1: 500
        0x07, 0x02, 0x31, 0x35, 0x30, 0x2E, 0x32, 0x35, 0x00,              // average price "150.25"
        0x6C, 0x10, 0x00, 0x02, 0x30,                                      // initial position: 3 of security 2
        0x3B, 0x00, 0x08, 0x20, 0x00, 0x03, 0x01, 0x01, 0x28, 0x07, 0x00,  // client 2, security 3: -2
        0x3B, 0x00, 0x08, 0x20, 0x00, 0x04, 0x01, 0x01, 0x10, 0x07, 0x00,  // security 4, not in the snapshot
        0x45, 0x10, 0x00, 0x02, 0x18,                                      // operations value -1
        0x6D, 0x08, 0x20, 0x07, 0x61, 0x09, 0x81, 0x3E, 0x49, 0x06,        // derivatives money 150, 1000, -100
        0x3C, 0x20, 0x10, 0x01, 0x3C, 0x30, 0x10, 0x01,                    // clients 2 and 3 counted in 1
        0x6B, 0x50,                                                        // derivatives session 5
        0x05};                                                             // the snapshot's end
    EXPECT_TRUE(EndsWith(snapshot, positions));
    // Security 4 of that position is not in the snapshot: the securities inquiry brings it.
    const Bytes found = s.Ask(RQ_INQUIRE_SECURITY, {0x01, 0x00, 0x04});
    ASSERT_GE(found.size(), 5u);
    EXPECT_EQ(found[0], 40);                                                      // one security record
    EXPECT_EQ(Bytes(found.begin() + 3, found.begin() + 5), (Bytes{0x00, 0x04}));  // of security 4
}

Bytes NewOrder(uint32_t client, char side, int32_t price, int32_t quantity) {
    return Written([&](CSocketStream& s) {
        return s.WriteByte(TRN_NEWORDER) && s.WritePacked32(16) && s.WriteWord(1) && s.WriteWord(1) &&
               s.WritePacked32(static_cast<int32_t>(client)) && s.WriteChar(side) && s.WriteByte(0) &&
               s.WritePacked32(price) && s.WritePacked32(quantity) && s.WriteString(21, "") && s.WriteByte(0) &&
               s.WritePacked32(0) && s.WritePacked32(0) && s.WriteByte(0) && s.WriteChar(0) && s.WritePacked32(0) &&
               s.WritePacked64(0);
    });
}

TEST_F(PositionServer, AFillMovesBothSidesSecuritiesAndMoneyAndReportsThem) {
    PositionClient alice(m_server.Port(), "alice");
    PositionClient bob(m_server.Port(), "bob");
    alice.Poll();
    bob.Poll();
    alice.Ask(RQ_TRANSACT, NewOrder(1, 'S', 15025, 2));  // rests
    alice.Poll();
    bob.Ask(RQ_TRANSACT, NewOrder(2, 'B', 15025, 2));  // takes it: 20 pieces for 3005.00
    // Bob's own trade, then his security and money positions of register 1.
    EXPECT_TRUE(EndsWith(bob.Poll(), Cat({{0x3B, 0x00, 0x0B, 0x20, 0x00, 0x01, 0x01, 0x0D,  // client 2, security 1
                                           0x00, 0x41, 0x01, 0x00, 0x07, 0x00},             // bought 20
                                          {0x3B, 0x00, 0x10, 0x20, 0xFF, 0xFF, 0x01, 0x0D,  // client 2 money
                                           0x00, 0x42, 0x5D, 0x49, 0x00,                    // paid 300500
                                           0x07, 0x04, 0x52, 0x55, 0x52, 0x00}})));
    // Alice's: sold 20 of her 500, received 300500 beside her 100000.
    EXPECT_TRUE(EndsWith(alice.Poll(), Cat({{0x3B, 0x00, 0x13, 0x10, 0x00, 0x01, 0x01, 0x0D, 0x41, 0x1F, 0x00,
                                             0x41, 0x01, 0x07, 0x02, 0x31, 0x35, 0x30, 0x2E, 0x32, 0x35, 0x00},
                                            {0x3B, 0x00, 0x12, 0x10, 0xFF, 0xFF, 0x01, 0x0D, 0x02, 0x6A, 0x18,
                                             0x00, 0x42, 0x5D, 0x49, 0x07, 0x04, 0x52, 0x55, 0x52, 0x00}})));
    const auto held = m_server.Positions().Security(1, 1);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->sold, 20);
    const auto money = m_server.Positions().Money(2, 1);
    ASSERT_TRUE(money);
    EXPECT_EQ(money->bought, 300500);

    // A later session's snapshot shows the positions as they stand, and with
    // them, before its end, the trader's orders and own trades they count.
    PositionClient later(m_server.Port(), "alice");
    const Bytes snapshot = later.Poll();
    const Bytes positionsEnd = {0x3C, 0x20, 0x10, 0x01, 0x3C, 0x30, 0x10, 0x01, 0x6B, 0x50};
    const auto at = std::search(snapshot.begin(), snapshot.end(), positionsEnd.begin(), positionsEnd.end());
    ASSERT_NE(at, snapshot.end());
    const auto after = at + static_cast<std::ptrdiff_t>(positionsEnd.size());
    ASSERT_LT(after + 1, snapshot.end());
    EXPECT_EQ(*after, 3);                                                     // R_ORD_NEW: alice's order
    EXPECT_NE(std::find(after, snapshot.end(), uint8_t{4}), snapshot.end());  // an own trade follows
    EXPECT_EQ(snapshot.back(), 0x05);
}

// A future pays no price: its fill moves the derivatives position alone, which
// the holdings request reports, and its own trade carries the derivatives
// session, so that the client moves its own record of the position.
TEST_F(PositionServer, AFillOfAFutureMovesItsPositionAndNoMoney) {
    PositionClient alice(m_server.Port(), "alice");
    PositionClient bob(m_server.Port(), "bob");
    alice.Poll();
    bob.Poll();
    const auto FutureOrder = [](uint32_t client, char side) {
        Bytes order = NewOrder(client, side, 1000, 1);
        order[4] = 0x03;  // security 3 (F2)
        order[6] = 0x02;  // on board 2
        return order;
    };
    alice.Ask(RQ_TRANSACT, FutureOrder(1, 'S'));
    alice.Poll();
    bob.Ask(RQ_TRANSACT, FutureOrder(2, 'B'));
    // The own trade ends with session 5, its three tail bytes, the tail double,
    // letter and amount: no position event follows it.
    EXPECT_TRUE(EndsWith(bob.Poll(), {0x50, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}));
    EXPECT_TRUE(EndsWith(alice.Poll(), {0x50, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}));
    EXPECT_FALSE(m_server.Positions().Money(2, 1));
    const auto alicesMoney = m_server.Positions().Money(1, 1);
    ASSERT_TRUE(alicesMoney);
    EXPECT_EQ(alicesMoney->sold, 0);
    const auto held = m_server.Positions().Security(2, 3);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->bought, 1);
}

TEST_F(PositionServer, HoldingsComeInPagesAndStartAgainAfterTheLast) {
    PositionClient s(m_server.Port(), "alice");
    s.Poll();
    const Bytes money = {0x02, 0x6A, 0x18, 0x00, 0x02, 0x6A, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00};  // 100000, 0, free
    const Bytes first = {0x10, 0x00, 0x02, 0x30, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00};   // client 1, security 2: 3
    const Bytes second = {0x20, 0x00, 0x03, 0x28, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00};  // client 2, 3: -2
    const Bytes third = {0x20, 0x00, 0x04, 0x10, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00};   // client 2, 4: 1
    // Client 1 with the clients counted in it: three records, two a page.
    EXPECT_EQ(s.Holdings(0, 1, 65535), Cat({money, first, second}));
    EXPECT_EQ(s.Holdings(0, 1, 65535), Cat({money, third, {0x18}}));
    EXPECT_EQ(s.Holdings(0, 1, 65535), Cat({money, first, second}));
    // One security: no money block, one page.
    EXPECT_EQ(s.Holdings(0, 1, 2), Cat({first, {0x18}}));
    // A client the server does not know: an empty list.
    EXPECT_EQ(s.Holdings(0, 9, 65535), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0x18}));
    EXPECT_EQ(s.Holdings(1, 9, 65535), (Bytes{0x18}));
    ASSERT_EQ(m_server.Holdings().Requests().size(), 6u);
    EXPECT_EQ(m_server.Holdings().Requests()[3].security, 2);
}

TEST_F(PositionServer, TheMoneyBlockShowsTheMarginRequirementAsBlocked) {
    PositionClient s(m_server.Port(), "alice");
    s.Poll();
    // Client 2: no money, margin requirement 10.00, variation margin 1.50: free 0 + 1.50 - 10.00.
    const Bytes money = {0x00, 0x81, 0x3E, 0x29, 0x35, 0x00, 0x00, 0x00, 0x00, 0x00};  // 0, blocked 1000, free -850
    const Bytes first = {0x20, 0x00, 0x03, 0x28, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00};   // security 3: -2
    const Bytes second = {0x20, 0x00, 0x04, 0x10, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00};  // security 4: 1
    EXPECT_EQ(s.Holdings(0, 2, 65535), Cat({money, first, second, {0x18}}));
}

TEST_F(PositionServer, LimitsComeInPagesOfTheClientAndThoseCountedInIt) {
    PositionClient s(m_server.Port(), "alice");
    s.Poll();
    // Start-up flag word 0: a bare list of client ids.
    EXPECT_EQ(s.Limits(1), (Bytes{0x10, 0x20}));
    EXPECT_EQ(s.Limits(1), (Bytes{0x30, 0x18}));
    EXPECT_EQ(s.Limits(2), (Bytes{0x20, 0x18}));
    EXPECT_EQ(s.Limits(9), (Bytes{0x18}));
}

TEST_F(PositionServer, LimitsCarryTheFiguresTheFlagWordSwitchesOn) {
    m_model.startupFlags = 6;
    m_server.SetMarket(m_model);
    PositionClient s(m_server.Port(), "alice");
    s.Poll();
    // Client 2: no money; margin requirement 1000, variation margin 150, result -100.
    EXPECT_EQ(s.Limits(2), (Bytes{0x20,                                      // client 2
                                  0x00, 0x81, 0x3E, 0x89, 0x3E, 0x61, 0x09,  // limit 0, used 1000, planned -1000, vm
                                  0x00, 0x00, 0x00,                          // coverage, liquidity
                                  0x49, 0x06, 0x00, 0x00, 0x89, 0x3E, 0x00, 0x00,  // profit -100, current 0, free -1000
                                  0x00, 0x00, 0x00, 0x61, 0x09, 0x61, 0x09, 0x00,  // vm twice
                                  0x00, 0x00, 0x00, 0x18}));
}

TEST_F(PositionServer, AMarketWithoutMoneyKeepsNothing) {
    MarketModel model = m_model;
    model.positions = PositionsModel{};
    model.money.clear();
    m_server.SetMarket(model);
    PositionClient alice(m_server.Port(), "alice");
    PositionClient bob(m_server.Port(), "bob");
    EXPECT_TRUE(EndsWith(alice.Poll(), {0x05}));
    bob.Poll();
    alice.Ask(RQ_TRANSACT, NewOrder(1, 'S', 15025, 2));
    alice.Poll();
    bob.Ask(RQ_TRANSACT, NewOrder(2, 'B', 15025, 2));
    // The own trade ends the poll: no money position follows it.
    EXPECT_FALSE(EndsWith(bob.Poll(), {0x07, 0x04, 0x52, 0x55, 0x52, 0x00}));
    EXPECT_FALSE(m_server.Positions().Security(2, 1));
}

}  // namespace
