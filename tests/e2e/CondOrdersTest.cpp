// Conditional orders end to end against the sample market: newcondorder is
// answered with its id and the order is held, watching, until its condition
// holds (the last price, the book, the server's clock); then it trades as a
// new order would. A cancelled one is never placed; refusals reach the caller
// with their reasons.
#include <optional>
#include <string>
#include <vector>

#include "OrderTexts.h"
#include "Session.h"
#include "model/TradeCodes.h"

using namespace e2e;

namespace {

std::string NewCondOrder(const std::string& price, const char* type, const std::string& value, const char* side = "B") {
    return std::string("<command id=\"newcondorder\">") + kAlfaOnTqbr + "<client>C001</client><price>" + price +
           "</price><quantity>1</quantity><buysell>" + side + "</buysell><cond_type>" + type +
           "</cond_type><cond_value>" + value +
           "</cond_value><validafter>0</validafter><validbefore>till_canceled</validbefore></command>";
}

class CondOrdersTest : public SessionTest {};

// Each case is held until the last price meets its condition, then trades as a
// new order at its price would.
struct Conditional {
    const char* type;
    const char* value;
    const char* price;
    int32_t last;  // meets the condition
    const char* status;
};

TEST_F(CondOrdersTest, AConditionalOrderIsHeldUntilItsConditionHolds) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();

    const Conditional cases[] = {
        {"LastDown", "150.0", "150.30", 14990, "matched"},  // takes the best offer
        {"LastUp", "150.5", "150.00", 15050, "active"},     // rests under it
    };
    std::vector<int64_t> ids;
    // Both are placed first: neither condition holds yet.
    for (const Conditional& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string answer = Send(NewCondOrder(c.price, c.type, c.value));
        const int64_t id = TransactionId(answer);
        ASSERT_GE(id, 0) << answer;
        ids.push_back(id);
        EXPECT_GE(messages.WaitFor({OrderTag(static_cast<uint32_t>(id)), "<status>watching</status>",
                                    std::string("<condition>") + c.type + "</condition><conditionvalue>" + c.value +
                                        "</conditionvalue>"}),
                  0)
            << Dump();
        EXPECT_EQ(server.Trading().Order(static_cast<uint32_t>(id))->body.status, qxa::OS_WATCHING);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Conditional& c = cases[i];
        SCOPED_TRACE(c.type);
        const uint32_t id = static_cast<uint32_t>(ids[i]);
        const size_t before = messages.Count();
        server.Trading().SetLastPrice(kAlfa, kTqbr, c.last);
        EXPECT_GE(messages.WaitFor({OrderTag(id), std::string("<status>") + c.status + "</status>"}, before), 0)
            << Dump();
        // The later case still waits for its own condition.
        for (size_t later = i + 1; later < std::size(cases); ++later)
            EXPECT_EQ(server.Trading().Order(static_cast<uint32_t>(ids[later]))->body.status, qxa::OS_WATCHING);
    }
    EXPECT_EQ(server.Trading().Orders().size(), 2u);
    EXPECT_EQ(server.Trading().Transactions().size(), 2u);
}

// Every field the command takes comes back from the server in the element.
TEST_F(CondOrdersTest, EveryFieldOfAConditionalOrderComesBackInItsElement) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    const std::string command = std::string("<command id=\"newcondorder\">") + kAlfaOnTqbr +
                                "<client>C001</client><price>149.50</price><quantity>4</quantity><hidden>2</hidden>"
                                "<buysell>S</buysell><cond_type>BidOrLast</cond_type><cond_value>151.25</cond_value>"
                                "<validafter>18.03.2024 10:00:00</validafter>"
                                "<validbefore>20.03.2024 18:45:00</validbefore><within_pos/><usecredit/><nosplit/>"
                                "<brokerref>REF1</brokerref></command>";
    const std::string answer = Send(command);
    const int64_t id = TransactionId(answer);
    ASSERT_GE(id, 0) << answer;
    EXPECT_GE(
        messages.WaitFor({OrderTag(static_cast<uint32_t>(id)) + "<orderno>",
                          "<client>C001</client><status>watching</status><buysell>S</buysell>",
                          "<brokerref>REF1</brokerref>", "<price>149.5</price><quantity>4</quantity><hidden>2</hidden>",
                          "<condition>BidOrLast</condition><conditionvalue>151.25</conditionvalue>"
                          "<validafter>18.03.2024 10:00:00</validafter><validbefore>20.03.2024 18:45:00"
                          "</validbefore>",
                          "<within_pos>true</within_pos>"}),
        0)
        << Dump();
    // The flags the element does not show reached the server.
    const std::optional<testserver::PlacedOrder> order = server.Trading().Order(static_cast<uint32_t>(id));
    ASSERT_TRUE(order.has_value());
    constexpr uint8_t kUseCredit = 16;
    constexpr uint8_t kNoSplit = 8;
    EXPECT_EQ(order->body.flags & (kUseCredit | kNoSplit), kUseCredit | kNoSplit);
    EXPECT_EQ(order->body.condition.kind, qxa::COND_BID_OR_LAST);
    EXPECT_EQ(order->body.condition.value, 15125);
}

// A conditional order cancelled while it waits is never placed.
TEST_F(CondOrdersTest, ACancelledConditionalOrderIsNeverPlaced) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    const int64_t id = TransactionId(Send(NewCondOrder("150.30", "LastDown", "150.00")));
    ASSERT_GE(id, 0) << Dump();
    const uint32_t key = static_cast<uint32_t>(id);
    ASSERT_GE(messages.WaitFor({OrderTag(key), "<status>watching</status>"}), 0) << Dump();

    const size_t before = messages.Count();
    EXPECT_EQ(Send("<command id=\"cancelorder\"><transactionid>" + std::to_string(id) + "</transactionid></command>"),
              kSuccess);
    EXPECT_GE(messages.WaitFor({OrderTag(key), "<status>cancelled</status>"}, before), 0) << Dump();
    server.Trading().SetLastPrice(kAlfa, kTqbr, 14900);
    EXPECT_EQ(server.Trading().Order(key)->body.status, qxa::OS_CANCELLED);
    EXPECT_TRUE(server.Trading().Fills().empty());
    EXPECT_EQ(server.Trading().Orders().size(), 1u);
}

// An ask condition is met when the book moves: the trader's own buy takes the
// whole best offer at 150.30, and the sell waiting for an ask of 150.35 goes
// on the book.
TEST_F(CondOrdersTest, AnAskConditionIsMetWhenTheBookMoves) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    const int64_t id = TransactionId(Send(NewCondOrder("150.50", "Ask", "150.35", "S")));
    ASSERT_GE(id, 0) << Dump();
    const uint32_t key = static_cast<uint32_t>(id);
    ASSERT_GE(messages.WaitFor({OrderTag(key), "<status>watching</status>", "<condition>Ask</condition>"}), 0)
        << Dump();

    const size_t before = messages.Count();
    const std::string buy = std::string("<command id=\"neworder\">") + kAlfaOnTqbr +
                            "<client>C001</client><price>150.30</price><quantity>12</quantity><buysell>B</buysell>"
                            "</command>";
    ASSERT_GE(TransactionId(Send(buy)), 0) << Dump();
    EXPECT_EQ(server.Trading().Order(key)->body.status, qxa::OS_ACTIVE);
    EXPECT_GE(messages.WaitFor({OrderTag(key), "<status>active</status>", "<balance>1</balance>"}, before), 0)
        << Dump();
    const std::vector<testserver::BookEntry> asks = server.Trading().Book(kAlfa, kTqbr, 'S');
    ASSERT_FALSE(asks.empty());
    EXPECT_EQ(asks.front().price, 15035);
}

// A time condition given in UTC waits for the server's clock to reach that
// moment in the server's zone, three hours east of UTC.
TEST_F(CondOrdersTest, ATimeConditionInUtcWaitsForTheServersClock) {
    constexpr int32_t kNoonAtServer = 1710504000;  // 15.03.2024 12:00:00 in the server's zone
    testserver::ClockOptions clock;
    clock.fixedTime = kNoonAtServer - 3600;
    server.SetClock(clock);
    ConnectReady("<utc_time>true</utc_time>");
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();

    const int64_t id = TransactionId(Send(NewCondOrder("150.00", "Time", "15.03.2024 09:00:00")));
    ASSERT_GE(id, 0) << Dump();
    const uint32_t key = static_cast<uint32_t>(id);
    EXPECT_GE(messages.WaitFor({OrderTag(key), "<status>watching</status>",
                                "<condition>Time</condition><conditionvalue>15.03.2024 09:00:00</conditionvalue>"}),
              0)
        << Dump();
    ASSERT_EQ(server.Trading().Order(key)->body.condition.value, kNoonAtServer);
    EXPECT_EQ(server.Trading().Order(key)->body.status, qxa::OS_WATCHING);

    // The next poll at noon places it: it rests under the best offer.
    const size_t before = messages.Count();
    clock.fixedTime = kNoonAtServer;
    server.SetClock(clock);
    EXPECT_GE(messages.WaitFor({OrderTag(key), "<status>active</status>"}, before), 0) << Dump();
    EXPECT_EQ(server.Trading().Order(key)->body.status, qxa::OS_ACTIVE);
}

// What the library refuses is never sent; what the server refuses comes back
// with the server's reason.
TEST_F(CondOrdersTest, RefusalsReachTheCallerWithTheirReasons) {
    ConnectReady();
    ASSERT_GE(messages.WaitFor({"<union id=\"U001\""}), 0) << Dump();
    struct Refused {
        const char* name;
        std::string command;
        const char* reason;
        size_t sent;  // transactions the server saw for it
    };
    const Refused cases[] = {
        {"unknown condition", NewCondOrder("150.00", "lastdown", "150.00"), "Incorrect condition type.", 0},
        {"cover condition", NewCondOrder("150.00", "CovDown", "10.5"), kNotAllowed, 1},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t seen = server.Trading().Transactions().size();
        const std::string answer = Send(c.command);
        EXPECT_NE(answer.find("success=\"false\""), std::string::npos) << answer;
        EXPECT_NE(answer.find(c.reason), std::string::npos) << answer;
        EXPECT_EQ(server.Trading().Transactions().size(), seen + c.sent);
    }
}

}  // namespace
