// Multileg orders and trades end to end: the market file gives the trader a
// multileg order over two legs and its trade, which the library takes in with
// its first trading poll. The library keeps them in its cache and shows them in
// no message: a later change of the held order is taken, while a change of an
// order it does not hold is logged and skipped, and the session reads on. A
// multileg trade reaches the client through the leg positions it moves.
#include "Session.h"
#include "TradeLog.h"
#include "support/WaitFor.h"
#include "testserver/EventWriting.h"
#include "testserver/MultilegEvents.h"

using namespace e2e;

namespace {

// Alice's multileg order 950 (buy ALFA, sell BETA) and a trade of it.
const char* const kMultileg = R"(
    <multileg-order login="alice" id="950" client="1" side="B" price="100" balance="2" number="7001" text="spread"
                    leg1="1 B 1 0" leg2="2 S 1 0"/>
    <multileg-trade login="alice" number="951" order="7001" client="1" side="B" quantity="2"
                    leg1="1 B 1 15030" leg2="2 S 1 2450"/>
)";

class MultilegTest : public SessionTest {
protected:
    // The sample market with the multileg order and trade among its orders.
    void SetUp() override {
        g_messages = &messages;
        std::string text = ReadRaw(QXA_SOURCE_DIR "/testserver/market.xml");
        const size_t end = text.find("</orders>");
        ASSERT_NE(end, std::string::npos);
        text.insert(end, Multileg());
        testserver::MarketModel model;
        std::string error;
        ASSERT_TRUE(testserver::ParseMarket(text, model, error, QXA_SOURCE_DIR "/testserver")) << error;
        server.SetMarket(model);
        ASSERT_TRUE(server.AddUser("alice", "secret"));
        ASSERT_TRUE(server.Start());
        ASSERT_EQ(Take(Initialize(dir.str().c_str(), 3)), "<null>");
        ASSERT_TRUE(SetCallback(&OnSessionMessage));
    }
    virtual const char* Multileg() const { return kMultileg; }
};

TEST_F(MultilegTest, TheFilesOrderAndTradeAreTakenInAndAChangeOfAnUnheldOrderIsSkipped) {
    ConnectReady();
    // Once an order placed after the connect shows, the poll that brought the
    // multileg order and trade has been read.
    const std::string placed = Send(
        "<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode></security>"
        "<client>C001</client><price>150.00</price><quantity>1</quantity><buysell>B</buysell></command>");
    ASSERT_NE(placed.find("success=\"true\""), std::string::npos) << placed;
    ASSERT_GE(messages.WaitFor({"<orders><order ", "<status>active</status>"}), 0) << Dump();

    testserver::MultilegChange held;
    held.transactionId = 950;
    held.status = 9;
    testserver::MultilegChange unheld = held;
    unheld.transactionId = 960;
    std::vector<uint8_t> events = testserver::EncodeMultilegChange(held);
    const std::vector<uint8_t> second = testserver::EncodeMultilegChange(unheld);
    events.insert(events.end(), second.begin(), second.end());
    server.QueueMainReply(events);
    ASSERT_TRUE(::WaitFor([&] { return TradeLogHas(dir.path(), "R_ORD_MULTILEG_MODIFY 960 not found."); })) << Dump();
    EXPECT_FALSE(TradeLogHas(dir.path(), "R_ORD_MULTILEG_MODIFY 950 not found."));
    for (const char* failure : {"R_ORD_MULTILEG_NEW:", "R_TRD_MULTILEG:", "R_ORD_MULTILEG_MODIFY:"})
        EXPECT_FALSE(TradeLogHas(dir.path(), failure)) << failure;

    // The session read on: it is still the one connection, and a later order shows.
    const std::string later = Send(
        "<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode></security>"
        "<client>C001</client><price>149.00</price><quantity>1</quantity><buysell>B</buysell></command>");
    ASSERT_NE(later.find("success=\"true\""), std::string::npos) << later;
    EXPECT_GE(messages.WaitFor({"<price>149.0</price>", "<status>active</status>"}), 0) << Dump();
    EXPECT_EQ(server.ConnectionsAccepted(), 1u);
    EXPECT_LT(messages.WaitFor({kConnectedFalse}, 0, std::chrono::milliseconds(0)), 0) << Dump();
}

// Alice's multileg trade of two spreads over the index future (buy ALFA, sell
// BETA, one of each per spread), after the first snapshot.
const char* const kMultilegTrade = R"(
    <multileg-trade login="alice" number="961" order="7002" client="1" side="B" quantity="2" security="4"
                    leg1="1 B 1 15030" leg2="2 S 1 2450"/>
)";

class MultilegPositionsTest : public MultilegTest {
protected:
    const char* Multileg() const override { return kMultilegTrade; }

    // Waits for a positions message whose sec_position line of C001 in
    // `seccode` holds every part: true when one came.
    bool WaitPosition(const std::string& seccode, std::vector<std::string> parts) {
        parts.push_back("<client>C001</client>");
        parts.push_back("<seccode>" + seccode + "</seccode>");
        for (size_t at = 0;;) {
            const int i = messages.WaitFor({"<positions>", "<sec_position>", "<seccode>" + seccode + "</seccode>"}, at);
            if (i < 0) return false;
            if (HasLine(messages.All()[static_cast<size_t>(i)], parts)) return true;
            at = static_cast<size_t>(i) + 1;
        }
    }
    static bool HasLine(const std::string& message, const std::vector<std::string>& parts) {
        const std::string open = "<sec_position>", close = "</sec_position>";
        for (size_t at = message.find(open); at != std::string::npos; at = message.find(open, at + 1)) {
            const size_t end = message.find(close, at);
            if (end == std::string::npos) return false;
            const std::string line = message.substr(at, end - at);
            bool all = true;
            for (const std::string& p : parts) all = all && line.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
};

TEST_F(MultilegPositionsTest, AMultilegTradeMovesEachLegsPositionByItsLotsRatioAndQuantity) {
    ConnectReady();
    // The opening positions of the first snapshot: 500 ALFA and 40 BETA.
    ASSERT_TRUE(WaitPosition("ALFA", {"<saldoin>500</saldoin>", "<saldo>500</saldo>"})) << Dump();
    ASSERT_TRUE(WaitPosition("BETA", {"<saldoin>40</saldoin>", "<saldo>40</saldo>"})) << Dump();
    // Two spreads: ALFA, 10 pieces a lot, ratio 1, bought 2 x 10 = 20 pieces;
    // BETA, 1 piece a lot, ratio 1, sold 2 x 1 = 2 pieces.
    EXPECT_TRUE(
        WaitPosition("ALFA", {"<saldoin>500</saldoin>", "<bought>20</bought>", "<sold>0</sold>", "<saldo>520</saldo>"}))
        << Dump();
    EXPECT_TRUE(
        WaitPosition("BETA", {"<saldoin>40</saldoin>", "<bought>0</bought>", "<sold>2</sold>", "<saldo>38</saldo>"}))
        << Dump();
}

}  // namespace
