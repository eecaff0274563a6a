// Multileg orders and trades end to end: the market file gives the trader a
// multileg order over two legs and its trade, which the library takes in with
// its first trading poll. The library keeps them in its cache and shows them in
// no message: a later change of the held order is taken, while a change of an
// order it does not hold is logged and skipped, and the session reads on.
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
        text.insert(end, kMultileg);
        testserver::MarketModel model;
        std::string error;
        ASSERT_TRUE(testserver::ParseMarket(text, model, error, QXA_SOURCE_DIR "/testserver")) << error;
        server.SetMarket(model);
        ASSERT_TRUE(server.AddUser("alice", "secret"));
        ASSERT_TRUE(server.Start());
        ASSERT_EQ(Take(Initialize(dir.str().c_str(), 3)), "<null>");
        ASSERT_TRUE(SetCallback(&OnSessionMessage));
    }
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

}  // namespace
