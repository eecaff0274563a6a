// The test server's bilateral trading through raw clients: negotiated, REPO
// and OTC orders that wait for their counterparty's mirror order and then
// become a deal for both, their cancels, trade reports over the trader's
// trades, refusals by rule, and the file's multileg orders and trades.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "model/RequestCodes.h"
#include "model/TradeCodes.h"
#include "testserver/EventWriting.h"
#include "testserver/MarketFile.h"
#include "testserver/MultilegEvents.h"
#include "testserver/NegotiatedEvents.h"
#include "testserver/OrderEvents.h"
#include "testserver/RawClient.h"
#include "testserver/TestServer.h"
#include "testserver/TradeEvents.h"
#include "transport/SocketStream.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

using rawclient::Bytes;

constexpr int32_t kNow = 1000;

const char* const kMarket = R"(<test-market>
  <markets><market id="1" code="M"/></markets>
  <board-types><board-type id="1" code="T"/></board-types>
  <boards><board id="1" market="1" code="B1" type="1"/></boards>
  <security-types><security-type id="0" code="S"/></security-types>
  <securities><security id="1" code="A" type="0" step="5" boards="1"/></securities>
  <clients>
    <client id="1" code="C1"/>
    <client id="2" code="C2" flags="0"/>
  </clients>
  <orders>
    <us-trade login="alice" security="1" board="1" client="1" number="5" side="B" price="100" quantity="2"
              volume="20000" counterparty="bob"/>
    <us-trade login="alice" security="1" board="1" client="1" number="6" side="S" price="100" quantity="3"
              volume="30000"/>
    <multileg-order login="alice" id="40" security="1" client="1" side="B" price="100" balance="5"
                    leg1="1 B 1 0" leg2="1 S 2 0"/>
    <multileg-trade login="alice" number="41" order="40" client="1" side="B" quantity="5" leg1="1 B 1 100"/>
  </orders>
</test-market>)";

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Deal {
    uint8_t kind = TRN_NEWRPSORDER;
    char side = 'B';
    std::string counterparty = "bob";
    int32_t price = 100;
    int32_t quantity = 5;
    std::string match = "M1";
    uint32_t client = 1;
    uint16_t security = 1;
};

Bytes DealBody(const Deal& d) {
    return Written([&](CSocketStream& s) {
        std::array<char, 12> firm{};
        d.counterparty.copy(firm.data(), firm.size());
        bool ok = s.WriteByte(d.kind) && s.WriteWord(d.security) && s.WriteWord(1) &&
                  s.WritePacked32(static_cast<int32_t>(d.client)) && s.WriteChar(d.side);
        switch (d.kind) {
            case TRN_NEWRPSORDER:
            case TRN_NEWRPSREPO:
                ok = ok && s.WriteFixedString(12, firm.data()) && s.WritePacked32(d.price) &&
                     s.WritePacked32(d.quantity) && s.WriteString(21, "") && s.WriteString(10, d.match.c_str()) &&
                     s.WriteString(12, "") && s.WritePacked32(0);
                return ok &&
                       (d.kind == TRN_NEWRPSORDER ? s.WritePacked64(0) : s.WritePacked32(7) && s.WritePacked32(0));
            case TRN_NEWEXTREPO:
                // The security is of market 1: the refund rate ends the body.
                return ok && s.WriteFixedString(12, firm.data()) && s.WritePacked32(d.quantity) &&
                       s.WriteString(21, "") && s.WriteString(12, "") && s.WritePacked32(7) && s.WritePacked64(2600) &&
                       s.WritePacked32(3) && s.WritePacked32(0) && s.WritePacked32(0) && s.WritePacked32(0) &&
                       s.WriteChar('N') && s.WriteString(10, d.match.c_str()) && s.WritePacked32(0);
            default:
                return ok && s.WriteString(7, d.counterparty.c_str()) && s.WritePacked32(d.price) &&
                       s.WritePacked32(d.quantity) && s.WriteString(21, "");
        }
    });
}

Bytes Target(uint8_t kind, uint32_t id) {
    return Written([&](CSocketStream& s) { return s.WriteByte(kind) && s.WritePacked32(static_cast<int32_t>(id)); });
}

Bytes ReportBody(std::initializer_list<std::pair<int64_t, char>> trades) {
    return Written([&](CSocketStream& s) {
        bool ok = s.WriteByte(TRN_NEWREPORT4);
        size_t n = 0;
        for (const auto& [number, side] : trades) {
            ok = ok && s.WritePacked64(number) && s.WriteChar(side);
            ++n;
        }
        for (; n < 4; ++n) ok = ok && s.WritePacked64(0) && s.WriteChar(0);
        return ok;
    });
}

// The acceptance of a bilateral order or a report: its id and the accept time 1000.
Bytes Accepted(uint8_t id) { return {0x00, static_cast<uint8_t>(id << 4), 0x81, 0x3E}; }

EventBytes Result(uint8_t kind, uint32_t id) {
    TransactionResultEvent r;
    r.kind = kind;
    r.result = TRR_SUCCESS;
    r.transactionId = id;
    return EncodeTransactionResult(r);
}

NegotiatedOrderEvent Whole(const char* login, const char* counterparty, char side, int64_t orderNo, uint8_t status) {
    NegotiatedOrderEvent o;
    o.security = 1;
    o.board = 1;
    o.client = 1;
    o.side = side;
    o.price = 100;
    o.quantity = 5;
    o.author = login;
    o.orderNo = orderNo;
    o.status = status;
    o.time = kNow;
    o.counterparty = counterparty;
    o.matchRef = "M1";
    o.balance = status == OS_MATCHED ? 0 : 5;
    o.activationTime = kNow;
    return o;
}

EventBytes Trade(int64_t tradeNo, int64_t orderNo, char side) {
    OwnTradeEvent t;
    t.security = 1;
    t.board = 1;
    t.client = 1;
    t.tradeNo = tradeNo;
    t.orderNo = orderNo;
    t.time = kNow;
    t.side = side;
    t.price = 100;
    t.quantity = 5;
    t.value = 100 * 5 * 100;
    return EncodeOwnTrade(t);
}

class Trader {
public:
    Trader(uint16_t port, const char* login) : m_client(port) {
        EXPECT_EQ(rawclient::LogIn(m_client, login, "secret").result, 0);
        Poll();
        m_first = Poll();
    }
    Bytes Poll() {
        EXPECT_GE(m_client.Empty(RQ_MAIN), 0);
        EXPECT_EQ(m_client.Code(), RQ_MAIN);
        return m_client.Body();
    }
    Bytes Transact(const Bytes& body) {
        EXPECT_GE(m_client.Raw(RQ_TRANSACT, body), 0);
        EXPECT_EQ(m_client.Code(), RQ_TRANSACT);
        return m_client.Body();
    }
    // What the first poll after the snapshot brought: what the trader had before.
    const Bytes& First() const { return m_first; }

private:
    rawclient::Client m_client;
    Bytes m_first;
};

class BilateralServer : public ::testing::Test {
protected:
    void SetUp() override {
        MarketModel model;
        std::string error;
        ASSERT_TRUE(ParseMarket(kMarket, model, error)) << error;
        m_server.SetMarket(model);
        ClockOptions clock;
        clock.fixedTime = kNow;
        m_server.SetClock(clock);
        ASSERT_TRUE(m_server.Start());
        for (const char* login : {"alice", "bob", "carol"}) ASSERT_TRUE(m_server.AddUser(login, "secret"));
    }

    TestServer m_server;
};

TEST_F(BilateralServer, ANegotiatedOrderWaitsForItsMirrorThenBothSidesDeal) {
    Trader alice(m_server.Port(), "alice");
    Trader bob(m_server.Port(), "bob");
    Trader carol(m_server.Port(), "carol");
    ASSERT_EQ(alice.Transact(DealBody({})), Accepted(1));
    EXPECT_EQ(alice.Poll(),
              Cat({Result(TRN_NEWRPSORDER, 1), EncodeNegotiatedOrder(1, Whole("alice", "bob", 'B', 1, 8))}));

    // Not a mirror: another price, a trader it does not name, the same side.
    Deal otherPrice;
    otherPrice.side = 'S';
    otherPrice.counterparty = "alice";
    otherPrice.price = 105;
    ASSERT_EQ(bob.Transact(DealBody(otherPrice)), Accepted(2));
    Deal fromCarol = otherPrice;
    fromCarol.price = 100;
    ASSERT_EQ(carol.Transact(DealBody(fromCarol)), Accepted(3));
    Deal sameSide;
    sameSide.counterparty = "alice";
    ASSERT_EQ(bob.Transact(DealBody(sameSide)), Accepted(4));
    EXPECT_EQ(alice.Poll(), Bytes{});
    bob.Poll();

    Deal mirror = fromCarol;
    ASSERT_EQ(bob.Transact(DealBody(mirror)), Accepted(5));
    EXPECT_EQ(bob.Poll(), Cat({Result(TRN_NEWRPSORDER, 5), EncodeNegotiatedOrder(5, Whole("bob", "alice", 'S', 5, 11)),
                               Trade(1, 5, 'S')}));
    NegotiatedChange matched;
    matched.transactionId = 1;
    matched.status = OS_MATCHED;
    matched.activationTime = kNow;
    EXPECT_EQ(alice.Poll(), Cat({EncodeNegotiatedChange(matched), Trade(1, 1, 'B')}));
    EXPECT_EQ(carol.Poll(),
              Cat({Result(TRN_NEWRPSORDER, 3), EncodeNegotiatedOrder(3, Whole("carol", "alice", 'S', 3, 8))}));

    // A session new to trading learns the deal and its trade as they are.
    Trader again(m_server.Port(), "alice");
    const Bytes learnt = again.First();
    const EventBytes deal = EncodeNegotiatedOrder(1, Whole("alice", "bob", 'B', 1, 11));
    EXPECT_NE(std::search(learnt.begin(), learnt.end(), deal.begin(), deal.end()), learnt.end());
}

TEST_F(BilateralServer, EachKindPairsWithItsOwnKindOnly) {
    Trader alice(m_server.Port(), "alice");
    Trader bob(m_server.Port(), "bob");
    uint8_t id = 0;
    int32_t price = 100;
    for (const uint8_t kind : {TRN_NEWRPSREPO, TRN_NEWEXTREPO, TRN_NEWOTCORDER}) {
        Deal first;
        first.kind = kind;
        first.price = price += 5;  // no mirror of an earlier round
        Deal mirror = first;
        mirror.side = 'S';
        mirror.counterparty = "alice";
        Deal otherKind = mirror;
        otherKind.kind = kind == TRN_NEWOTCORDER ? TRN_NEWRPSORDER : TRN_NEWOTCORDER;
        ASSERT_EQ(alice.Transact(DealBody(first)), Accepted(++id)) << int(kind);
        ASSERT_EQ(bob.Transact(DealBody(otherKind)), Accepted(++id)) << int(kind);
        ASSERT_EQ(bob.Transact(DealBody(mirror)), Accepted(++id)) << int(kind);
        const auto deals = m_server.Trading().Deals();
        ASSERT_EQ(deals.size(), id);
        EXPECT_EQ(deals[id - 3].body.status, OS_MATCHED) << int(kind);
        EXPECT_EQ(deals[id - 2].body.status, OS_ACTIVE) << int(kind);
        EXPECT_EQ(deals[id - 1].body.status, OS_MATCHED) << int(kind);
        EXPECT_EQ(deals[id - 1].body.kind, kind);
    }
    EXPECT_EQ(m_server.Trading().Deals()[3].body.value, 2600);  // the REPO order's value

    // The OTC order and its deal go as events 88 and 89.
    OtcChange change;
    change.transactionId = 7;
    change.status = OS_MATCHED;
    change.client = 1;
    const Bytes events = alice.Poll();
    const EventBytes otc = EncodeOtcChange(change);
    EXPECT_NE(std::search(events.begin(), events.end(), otc.begin(), otc.end()), events.end());
    EXPECT_EQ(events.front(), kEventTransactionResult);
}

// A login of 12 characters fills the counterparty's field, with no zero byte after it.
TEST_F(BilateralServer, ALoginOfTwelveCharactersCanBeNamed) {
    ASSERT_TRUE(m_server.AddUser("alexandrovic", "secret"));
    Trader alex(m_server.Port(), "alexandrovic");
    Trader bob(m_server.Port(), "bob");
    ASSERT_EQ(alex.Transact(DealBody({})), Accepted(1));
    Deal mirror;
    mirror.side = 'S';
    mirror.counterparty = "alexandrovic";
    ASSERT_EQ(bob.Transact(DealBody(mirror)), Accepted(2));
    const auto deals = m_server.Trading().Deals();
    ASSERT_EQ(deals.size(), 2u);
    EXPECT_EQ(deals[1].counterparty, "alexandrovic");
    EXPECT_EQ(deals[0].body.status, OS_MATCHED);
    EXPECT_EQ(deals[1].body.status, OS_MATCHED);
}

TEST_F(BilateralServer, OnlyTheTradersWaitingOrderIsCancelled) {
    Trader alice(m_server.Port(), "alice");
    Trader bob(m_server.Port(), "bob");
    ASSERT_EQ(alice.Transact(DealBody({})), Accepted(1));
    Deal otc;
    otc.kind = TRN_NEWOTCORDER;
    ASSERT_EQ(alice.Transact(DealBody(otc)), Accepted(2));
    alice.Poll();
    EXPECT_EQ(bob.Transact(Target(TRN_CANCELRPSORDER, 1)), Bytes{0x05});    // not his
    EXPECT_EQ(alice.Transact(Target(TRN_CANCELOTCORDER, 1)), Bytes{0x05});  // not an OTC order
    EXPECT_EQ(alice.Transact(Target(TRN_CANCELRPSORDER, 2)), Bytes{0x05});  // an OTC order
    EXPECT_EQ(alice.Transact(Target(TRN_CANCELRPSORDER, 1)), Bytes{0x00});
    EXPECT_EQ(alice.Transact(Target(TRN_CANCELRPSORDER, 1)), Bytes{0x05});  // no longer waiting
    EXPECT_EQ(alice.Transact(Target(TRN_CANCELOTCORDER, 2)), Bytes{0x00});
    NegotiatedChange cancelled;
    cancelled.transactionId = 1;
    cancelled.status = OS_CANCELLED;
    cancelled.withdrawTime = kNow;
    cancelled.balance = 5;
    cancelled.activationTime = kNow;
    OtcChange otcCancelled;
    otcCancelled.transactionId = 2;
    otcCancelled.status = OS_CANCELLED;
    otcCancelled.withdrawTime = kNow;
    otcCancelled.balance = 5;
    otcCancelled.client = 1;
    EXPECT_EQ(alice.Poll(), Cat({Result(TRN_CANCELRPSORDER, 1), EncodeNegotiatedChange(cancelled),
                                 Result(TRN_CANCELOTCORDER, 2), EncodeOtcChange(otcCancelled)}));

    // A cancelled order is no one's mirror.
    Deal mirror;
    mirror.side = 'S';
    mirror.counterparty = "alice";
    ASSERT_EQ(bob.Transact(DealBody(mirror)), Accepted(3));
    EXPECT_EQ(m_server.Trading().Deals()[2].body.status, OS_ACTIVE);
}

TEST_F(BilateralServer, AReportOverTheTradersTradesIsSentAndWithdrawn) {
    Trader alice(m_server.Port(), "alice");
    ASSERT_EQ(alice.Transact(ReportBody({{5, 'B'}, {6, 'S'}})), Accepted(1));
    ReportEvent report;
    report.transactionId = 1;
    report.security = 1;
    report.board = 1;
    report.reportNo = 1;
    report.time = kNow;
    report.firm = "alice";
    report.counterparty = "bob";
    report.quantity = 5;
    report.volume = 50000;
    report.status = 'O';
    report.author = "alice";
    EXPECT_EQ(alice.Poll(), Cat({Result(TRN_NEWREPORT4, 1), EncodeReport(report)}));

    EXPECT_EQ(alice.Transact(Target(TRN_CANCELREPORT4, 1)), Bytes{0x00});
    EXPECT_EQ(alice.Transact(Target(TRN_CANCELREPORT4, 1)), Bytes{0x05});  // withdrawn already
    ReportUpdate withdrawn;
    withdrawn.transactionId = 1;
    withdrawn.status = 'W';
    withdrawn.withdrawTime = kNow;
    EXPECT_EQ(alice.Poll(), Cat({Result(TRN_CANCELREPORT4, 1), EncodeReportUpdate(withdrawn)}));

    // The own trade of a deal can be reported as well.
    Trader bob(m_server.Port(), "bob");
    ASSERT_EQ(alice.Transact(DealBody({})), Accepted(2));
    Deal mirror;
    mirror.side = 'S';
    mirror.counterparty = "alice";
    ASSERT_EQ(bob.Transact(DealBody(mirror)), Accepted(3));
    ASSERT_EQ(bob.Transact(ReportBody({{1, 'S'}})), Accepted(4));
    const auto reports = m_server.Trading().Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].login, "bob");
    EXPECT_EQ(reports[1].report.quantity, 5);
    EXPECT_EQ(reports[1].report.volume, 50000);
}

TEST_F(BilateralServer, RefusalsByRule) {
    struct Case {
        const char* what;
        Bytes body;
        uint8_t code;
    };
    Deal unknownClient;
    unknownClient.client = 9;
    Deal notTrading;
    notTrading.client = 2;
    Deal unknownSecurity;
    unknownSecurity.security = 7;
    Deal badSide;
    badSide.side = 'X';
    Deal noQuantity;
    noQuantity.quantity = 0;
    Deal noCounterparty;
    noCounterparty.counterparty = "";
    Deal offStep;
    offStep.price = 101;
    const Case cases[] = {
        {"unknown client", DealBody(unknownClient), 3},
        {"client without the trading flag", DealBody(notTrading), 1},
        {"unknown security", DealBody(unknownSecurity), 13},
        {"side", DealBody(badSide), 12},
        {"quantity", DealBody(noQuantity), 12},
        {"no counterparty", DealBody(noCounterparty), 12},
        {"price off the step", DealBody(offStep), 30},
        {"short body", {TRN_NEWRPSORDER, 0x00}, 12},
        {"a trade of another trader", ReportBody({{5, 'S'}}), 5},
        {"a trade it does not know", ReportBody({{77, 'B'}}), 5},
        {"a side other than B or S", ReportBody({{5, 'X'}}), 12},
        {"no trade", ReportBody({}), 12},
        {"cancel of an unknown report", Target(TRN_CANCELREPORT4, 9), 5},
        {"cancel of an unknown order", Target(TRN_CANCELRPSORDER, 9), 5},
    };
    Trader alice(m_server.Port(), "alice");
    for (const Case& c : cases) EXPECT_EQ(alice.Transact(c.body).at(0), c.code) << c.what;
    EXPECT_TRUE(m_server.Trading().Deals().empty());
    EXPECT_EQ(alice.Poll(), Bytes{});
}

TEST_F(BilateralServer, TheFilesMultilegOrdersAndTradesReachTheirTrader) {
    MultilegOrderEvent order;
    order.transactionId = 40;
    order.security = 1;
    order.client = 1;
    order.status = OS_ACTIVE;
    order.price = 100;
    order.balance = 5;
    order.legs = {{1, 'B', 1, 0}, {1, 'S', 2, 0}};
    MultilegTradeEvent trade;
    trade.numberA = 41;
    trade.numberB = 40;
    trade.client = 1;
    trade.quantity = 5;
    trade.legs = {{1, 'B', 1, 100}};
    Trader alice(m_server.Port(), "alice");
    const Bytes& first = alice.First();
    const EventBytes tail = Cat({EncodeMultilegOrder(order), EncodeMultilegTrade(trade)});
    ASSERT_GE(first.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), first.end() - static_cast<std::ptrdiff_t>(tail.size())));
    Trader bob(m_server.Port(), "bob");
    EXPECT_EQ(std::search(bob.First().begin(), bob.First().end(), tail.begin(), tail.end()), bob.First().end());

    // The trader cancels his active multileg order: its change follows the result.
    const Bytes cancel = Written(
        [](CSocketStream& s) { return s.WriteByte(TRN_CANCEL_MULTILEG) && s.WritePacked32(40) && s.WriteByte(0); });
    EXPECT_EQ(bob.Transact(cancel), Bytes{0x05});
    EXPECT_EQ(alice.Transact(cancel), Bytes{0x00});
    EXPECT_EQ(alice.Transact(cancel), Bytes{0x05});
    MultilegChange cancelled;
    cancelled.transactionId = 40;
    cancelled.status = OS_CANCELLED;
    EXPECT_EQ(alice.Poll(), Cat({Result(TRN_CANCEL_MULTILEG, 40), EncodeMultilegChange(cancelled)}));

    for (const char* leg : {"1 B 1", "1 X 1 0", "9 B 1 0", "1 B 1 0 7"}) {
        std::string market = kMarket;
        market.replace(market.find("leg1=\"1 B 1 100\""), 16, std::string("leg1=\"") + leg + "\"");
        MarketModel model;
        std::string error;
        EXPECT_FALSE(ParseMarket(market, model, error)) << leg;
        EXPECT_NE(error.find("leg1"), std::string::npos) << error;
    }
}

}  // namespace
