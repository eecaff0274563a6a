// Own trades end to end against the sample market: a crossing order gives one
// `trades` message with the fill's price, quantity and time while its order
// shows matched; when the poll that carries a trade loses its reply and the
// session is recovered, or its reply comes twice, the trade reaches the client
// once, and a later fill's message comes without it.
#include "Session.h"
#include "common/Calendar.h"
#include "model/RequestCodes.h"
#include "model/TradeCodes.h"
#include "support/WaitFor.h"
#include "testserver/EventWriting.h"
#include "testserver/RawClient.h"
#include "transport/SocketStream.h"

using namespace e2e;
using qxa::testserver::Fault;
using qxa::testserver::Misbehaviour;

namespace {

constexpr uint16_t kAlfa = 1;  // ALFA on TQBR (board 1), lots of 10
constexpr uint32_t kC001 = 1;

std::string NewAlfaOrder(const std::string& price, const std::string& quantity, const char* side) {
    return "<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode></security>"
           "<client>C001</client><price>" +
           price + "</price><quantity>" + quantity + "</quantity><buysell>" + side + "</buysell></command>";
}

// The id of a success answer's transactionid attribute; -1 for any other answer.
int64_t TransactionId(const std::string& answer) {
    const std::string key = "transactionid=\"";
    const size_t at = answer.find(key);
    if (answer.find("success=\"true\"") == std::string::npos || at == std::string::npos) return -1;
    return std::stoll(answer.substr(at + key.size()));
}

// The text the messages show for a server moment with utc_time off.
std::string MomentText(int64_t t) {
    const qxa::calendar::Civil c = qxa::calendar::CivilFromSeconds(t);
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", c.day, c.month, static_cast<int>(c.year), c.hour,
                  c.minute, c.second);
    return text;
}

std::string TradeNo(int64_t n) { return "<tradeno>" + std::to_string(n) + "</tradeno>"; }

class TradesTest : public SessionTest {
protected:
    // The `trades` messages received so far that show the trade.
    size_t TradesMessagesWith(int64_t tradeNo) {
        size_t n = 0;
        for (const std::string& m : messages.All())
            if (m.rfind("<trades>", 0) == 0 && m.find(TradeNo(tradeNo)) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(TradesTest, ACrossingOrderGivesOneTradesMessageWithTheFill) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();

    // At the best offer of 150.30: it takes one lot of the resting offer.
    const int64_t id = TransactionId(Send(NewAlfaOrder("150.30", "1", "B")));
    ASSERT_GE(id, 0) << Dump();
    EXPECT_GE(messages.WaitFor({"<order transactionid=\"" + std::to_string(id) + "\">", "<status>matched</status>"}), 0)
        << Dump();
    const std::vector<testserver::TradeFill> fills = server.Trading().Fills();
    ASSERT_EQ(fills.size(), 1u);
    const testserver::TradeFill& fill = fills[0];
    const int shown = messages.WaitFor({"<trades><trade>", TradeNo(fill.tradeNo)});
    ASSERT_GE(shown, 0) << Dump();
    const std::string trades = messages.All()[static_cast<size_t>(shown)];
    EXPECT_NE(trades.find("<seccode>ALFA</seccode><client>C001</client><buysell>B</buysell>"), std::string::npos)
        << trades;
    EXPECT_NE(trades.find("<time>" + MomentText(fill.time) + "</time>"), std::string::npos) << trades;
    EXPECT_NE(trades.find("<price>150.3</price><quantity>1</quantity><items>10</items>"), std::string::npos) << trades;
    EXPECT_NE(trades.find("<value>1503</value>"), std::string::npos) << trades;
    // C001 held 500 pieces: the trade shows the position after it.
    EXPECT_NE(trades.find("<currentpos>510</currentpos>"), std::string::npos) << trades;
    // Only the order's side traded a placed order: one trade in the message.
    EXPECT_EQ(trades.find("<trade>", 1), trades.rfind("<trade>")) << trades;

    // A later change arrives, and the fill has still been shown once.
    const int64_t resting = TransactionId(Send(NewAlfaOrder("150.00", "1", "B")));
    ASSERT_GE(resting, 0) << Dump();
    ASSERT_GE(
        messages.WaitFor({"<order transactionid=\"" + std::to_string(resting) + "\">", "<status>active</status>"}), 0)
        << Dump();
    EXPECT_EQ(TradesMessagesWith(fill.tradeNo), 1u) << Dump();
}

// The scripted tape is served on the session's trade date, the day of the
// server's clock: its trades and the session's own trade carry one date.
TEST_F(TradesTest, TheTapeAndTheOwnTradesOfASessionCarryItsTradeDate) {
    constexpr int32_t kServerMoment = 1747740600;  // 20.05.2025 11:30:00 on the server's clock
    testserver::ClockOptions clock;
    clock.fixedTime = kServerMoment;
    server.SetClock(clock);
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    ASSERT_EQ(Send("<command id=\"subscribe\"><alltrades><security><board>TQBR</board><seccode>ALFA</seccode>"
                   "</security></alltrades></command>"),
              kSuccess);
    // Written for 15.03.2024 10:01:02 in the market file.
    EXPECT_GE(messages.WaitFor({"<alltrades>",
                                "<tradeno>1002</tradeno><board>TQBR</board>"
                                "<time>20.05.2025 10:01:02</time>"}),
              0)
        << Dump();
    const int64_t id = TransactionId(Send(NewAlfaOrder("150.30", "1", "B")));
    ASSERT_GE(id, 0) << Dump();
    const int own = messages.WaitFor({"<trades><trade>", "<client>C001</client>"});
    ASSERT_GE(own, 0) << Dump();
    EXPECT_NE(messages.All()[static_cast<size_t>(own)].find("<time>20.05.2025 11:30:00</time>"), std::string::npos)
        << messages.All()[static_cast<size_t>(own)];
}

struct LossCase {
    const char* name;
    Misbehaviour loss;
    bool reconnects;
    // A second answer to one poll: which of the two was the poll's cannot be
    // told, so the session ends as at a protocol fault.
    bool endsSession = false;
};

class TradeRecovery : public TradesTest, public ::testing::WithParamInterface<LossCase> {};

// A sell of C001's at 150.25, for ALFA on TQBR, sent by another session of the trader.
std::vector<uint8_t> RawSell() {
    return testserver::Written([](qxa::CSocketStream& s) {
        return s.WriteByte(qxa::TRN_NEWORDER) && s.WritePacked32(1) && s.WriteWord(kAlfa) && s.WriteWord(1) &&
               s.WritePacked32(kC001) && s.WriteChar('S') && s.WriteByte(0) && s.WritePacked32(15025) &&
               s.WritePacked32(1) && s.WriteString(21, "") && s.WriteByte(0) && s.WritePacked32(0) &&
               s.WritePacked32(0) && s.WriteByte(0) && s.WriteChar(0) && s.WritePacked32(0) && s.WritePacked64(0);
    });
}

TEST_P(TradeRecovery, ATradeWhosePollIsRecoveredReachesTheClientOnce) {
    // A copy is told from an answer only while it waits before the next poll
    // is sent: the polls leave room for it to arrive (see below).
    if (GetParam().endsSession) pollDelayMs = 1000;
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    // The best bid: another session's sell trades with it.
    const int64_t resting = TransactionId(Send(NewAlfaOrder("150.25", "2", "B")));
    ASSERT_GE(resting, 0) << Dump();
    const std::string tag = "<order transactionid=\"" + std::to_string(resting) + "\">";
    ASSERT_GE(messages.WaitFor({tag, "<status>active</status>"}), 0) << Dump();

    // The connection breaks under a poll, and the session waits in its relogin.
    server.Script(Fault{Misbehaviour::Stall, qxa::RQ_RELOGIN, 1, 1, 0});
    server.Script(Fault{Misbehaviour::DropBeforeProcessing, qxa::RQ_MAIN});
    ASSERT_TRUE(::WaitFor([&] { return server.StallsWaiting() > 0; }, std::chrono::seconds(20))) << Dump();
    {
        rawclient::Client raw(server.Port());
        ASSERT_EQ(rawclient::LogIn(raw, "alice", "secret").result, 0);
        ASSERT_GE(raw.Empty(qxa::RQ_MAIN), 0);
        ASSERT_GE(raw.Raw(qxa::RQ_TRANSACT, RawSell()), 0);
        // Logged out, so that the library's relogin finds its own session again.
        raw.Empty(qxa::RQ_LOGOUT);
    }
    const std::vector<testserver::TradeFill> fills = server.Trading().Fills();
    ASSERT_EQ(fills.size(), 1u);
    const int64_t first = fills[0].tradeNo;
    // The poll that brings the trade is processed and its reply lost (the
    // recovery hands the reply back) or sent twice.
    const uint32_t connections = server.ConnectionsAccepted();
    server.Script(Fault{GetParam().loss, qxa::RQ_MAIN});
    int shown = -1;
    const std::vector<std::string> trade = {"<trades>", TradeNo(first), "<buysell>B</buysell>"};
    if (GetParam().endsSession) {
        // The relogin goes on; the copy of the poll's reply leaves only once
        // the client has taken the reply, so that the two never share a read.
        server.ReleaseStalled();
        shown = messages.WaitFor(trade, 0, std::chrono::seconds(30));
        ASSERT_GE(shown, 0) << Dump();
        ASSERT_TRUE(::WaitFor([&] { return server.StallsWaiting() > 0; })) << Dump();
        server.ReleaseStalled();
    } else {
        ASSERT_TRUE(::WaitFor(
            [&] {
                server.ReleaseStalled();
                shown = messages.WaitFor(trade, 0, std::chrono::milliseconds(0));
                return shown >= 0;
            },
            std::chrono::seconds(30)))
            << Dump();
    }
    if (GetParam().reconnects) {
        EXPECT_GT(server.ConnectionsAccepted(), connections);
    }
    if (GetParam().endsSession) {
        EXPECT_GE(messages.WaitFor({"<server_status", kConnectedFalse}, static_cast<size_t>(shown)), 0) << Dump();
        EXPECT_EQ(TradesMessagesWith(first), 1u) << Dump();
        return;
    }
    EXPECT_GE(messages.WaitFor({tag, "<status>active</status>", "<balance>1</balance>"}), 0) << Dump();

    // A later fill's message comes without the first trade.
    const int64_t crossing = TransactionId(Send(NewAlfaOrder("150.30", "1", "B")));
    ASSERT_GE(crossing, 0) << Dump();
    ASSERT_TRUE(::WaitFor([&] { return server.Trading().Fills().size() == 2; }, std::chrono::seconds(20)));
    const int64_t second = server.Trading().Fills()[1].tradeNo;
    const int later = messages.WaitFor({"<trades>", TradeNo(second)});
    ASSERT_GE(later, 0) << Dump();
    EXPECT_EQ(messages.All()[static_cast<size_t>(later)].find(TradeNo(first)), std::string::npos) << Dump();
    EXPECT_EQ(TradesMessagesWith(first), 1u) << Dump();
}

INSTANTIATE_TEST_SUITE_P(TradeRecovery, TradeRecovery,
                         ::testing::Values(
                             // Processed, its reply lost.
                             LossCase{"ReplyLost", Misbehaviour::DropAfterProcessing, true},
                             // Processed, half of its reply came.
                             LossCase{"ReplyCut", Misbehaviour::CutReply, true},
                             // Its reply comes, and then once more, unasked.
                             LossCase{"ReplyRepeated", Misbehaviour::RepeatReply, false, true}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
