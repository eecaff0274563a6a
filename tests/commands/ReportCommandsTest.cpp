// The trade report and its withdrawal over a small cache and a recording
// sender: the legs a report carries, the refusals of a leg that names no trade
// or no side, the report kept among the orders once accepted, and the answers
// of a withdrawal.
#include "commands/ReportCommands.h"

#include <gtest/gtest.h>

#include <string>

#include "OrderTestKit.h"
#include "commands/OrderCommands.h"
#include "commands/TransactionResultText.h"

using namespace qxa;
using namespace ordertest;

namespace {

// Adds the two report commands to the kit's order harness. The cases of a table each build a new
// one, so the count of sent transactions starts from zero and no order is left over from the case
// before.
struct Harness : OrderHarness {
    std::string Report(const std::string& inner) { return Framed("newreport4", qxa::NewReport4, inner); }
    // The qxa qualifier is needed, since inside this struct the plain name finds this member and
    // not the command. The document stays alive through the call because the root element belongs
    // to it.
    std::string CancelReport(const std::string& inner) {
        TiXmlDocument doc;
        doc.Parse(("<command id=\"cancelreport4\">" + inner + "</command>").c_str());
        std::string output;
        return Answer(qxa::CancelReport(*doc.RootElement(), Env(), output), output);
    }
    // Looks the order up inside the cache's read call and hands back an optional, empty when no
    // order has that id.
    std::optional<CTradeOrder> Order(uint32_t id) {
        return f.cache.Read([&](const CacheStores& s) { return s.orders.GetOrder(id); });
    }
};

// Neither argument is checked or escaped, which lets the refusal cases pass letters, negative
// numbers and unknown sides through the same helper.
std::string Leg(const std::string& number, const std::string& side) {
    return "<ustrade_leg><ustradeno>" + number + "</ustradeno><buysell>" + side + "</buysell></ustrade_leg>";
}

}  // namespace

TEST(ReportCommands, NewReportCarriesItsLegs) {
    const struct {
        std::string xml;
        std::array<uint64_t, 4> numbers;
        std::array<char, 4> sides;
    } cases[] = {
        {Leg("5", "B"), {5, 0, 0, 0}, {'B', 0, 0, 0}},
        // Other elements between the legs do not end them.
        {Leg("123", "Buy") + "<note>x</note>" + Leg("9223372036854775807", "S"),
         {123, 9223372036854775807ULL, 0, 0},
         {'B', 'S', 0, 0}},
        {Leg("1", "B") + Leg("2", "S") + Leg("3", "B") + Leg("4", "S"), {1, 2, 3, 4}, {'B', 'S', 'B', 'S'}},
    };
    for (const auto& c : cases) {
        Harness run;
        TransactionReply accepted = Accept(42);
        // An unusual accept time makes it possible to see below that the kept order takes its time
        // from the reply.
        accepted.acceptTime = 777;
        run.sender.reply = accepted;
        EXPECT_EQ(run.Report(c.xml), Accepted(42)) << c.xml;
        ASSERT_EQ(run.sender.sent.size(), 1u) << c.xml;
        const CTransaction& t = run.sender.sent[0];
        EXPECT_EQ(t.kind, TRN_NEWREPORT4);
        // All four slots are compared, so the ones behind the last leg must be zero. With legs 123
        // and 9223372036854775807 the note between them takes no slot, and Buy is stored as the
        // single letter B.
        EXPECT_EQ(t.order.tradeNo, c.numbers) << c.xml;
        EXPECT_EQ(t.order.tradeKind, c.sides) << c.xml;
        // A report names trades and not an instrument or an account, so the security stays 0 and
        // the client -1.
        EXPECT_EQ(t.order.secId, 0) << c.xml;
        EXPECT_EQ(t.order.client, -1) << c.xml;

        // Kept among the orders, forwarded, until the server's report replaces it.
        const std::optional<CTradeOrder> order = run.Order(42);
        // Must stop the test when the order is missing, because the lines below dereference it.
        ASSERT_TRUE(order) << c.xml;
        EXPECT_EQ(order->kind, TRN_NEWREPORT4);
        EXPECT_EQ(order->status, OS_FORWARDING);
        EXPECT_EQ(order->stateFlags, 1);
        EXPECT_EQ(order->acceptTime, 777);
        EXPECT_EQ(order->orderNo, 0);
        EXPECT_EQ(order->balance, 0);
        for (std::size_t i = 0; i < 4; ++i) {
            // The kept order holds each leg's trade number as the amount and its side as the
            // value. The cast loses nothing: the largest number accepted, 9223372036854775807, is
            // also the largest int64_t.
            EXPECT_EQ(order->legs[i].amount, static_cast<int64_t>(c.numbers[i])) << c.xml;
            EXPECT_EQ(order->legs[i].value, static_cast<uint8_t>(c.sides[i])) << c.xml;
        }
    }
}

TEST(ReportCommands, NewReportRefusals) {
    // Four legs are accepted in the test above, so the fifth alone causes the refusal. An empty
    // fifth leg is still answered with the count, not with its missing number.
    const std::string four = Leg("1", "B") + Leg("2", "S") + Leg("3", "B") + Leg("4", "S");
    const struct {
        std::string xml;
        std::string message;
    } cases[] = {
        {"", "No \"ustrade_leg\" element found"},
        {"<ustradeleg/>", "No \"ustrade_leg\" element found"},
        {four + Leg("5", "B"), "More than 4 \"ustrade_leg\" elements found"},
        {four + "<ustrade_leg/>", "More than 4 \"ustrade_leg\" elements found"},
        // The number is looked at before the side.
        {"<ustrade_leg><ustradeno/></ustrade_leg>", "\"ustradeno\" element not found"},
        {"<ustrade_leg><buysell>B</buysell></ustrade_leg>", "\"ustradeno\" element not found"},
        {"<ustrade_leg><ustradeno>7</ustradeno><buysell/></ustrade_leg>", "\"buysell\" element not found"},
        {Leg("1", "B") + "<ustrade_leg><ustradeno>7</ustradeno></ustrade_leg>", "\"buysell\" element not found"},
        // Only the digits of a trade number: no part of one, no other trade.
        {Leg("123abc", "B"), "Ustradeno have to be a number."},
        {Leg("abc", "B"), "Ustradeno have to be a number."},
        {Leg("-5", "B"), "Ustradeno have to be a number."},
        {Leg("0", "B"), "Ustradeno value is out of range."},
        {Leg("9223372036854775808", "B"), "Ustradeno value is out of range."},
        // Only a buy or a sell.
        {Leg("5", "X"), "Buysell can be only 'B' or 'S'."},
        {Leg("5", "s"), "Buysell can be only 'B' or 'S'."},
        {Leg("1", "B") + Leg("5", "X"), "Buysell can be only 'B' or 'S'."},
    };
    for (const auto& c : cases) {
        Harness run;
        ExpectRefusal(run.Report(c.xml), c.message, c.xml);
        // One bad leg refuses the whole report: in the cases that start with a good leg, that leg
        // is not sent on its own.
        EXPECT_TRUE(run.sender.sent.empty()) << c.xml;
    }
}

TEST(ReportCommands, NewReportAnswers) {
    {  // Refused: the server's figures as they came, nothing kept.
        Harness run;
        TransactionReply r;
        r.status = 9;
        r.figureA = 3;
        r.figureB = 250;
        // The figure becomes 42 * 4294967296 + 250 = 180388626682, too wide for 32 bits, so a
        // figure cut on its way into the text would give a different answer.
        r.figureB |= int64_t{42} << 32;
        run.sender.reply = r;
        std::string expected;
        GetTransactionResultText(expected, 9, 0, 3, r.figureB, "", 0);
        EXPECT_EQ(run.Report(Leg("5", "B")), Fail(expected));
        // 250 is the lower half of the figure; a refusal must not be mistaken for an acceptance
        // and leave an order under that number.
        EXPECT_FALSE(run.Order(250));
    }
    {  // No reply.
        Harness run;
        // An empty optional stands for no reply at all. The sender gives no reason either, so the
        // command falls back to its general text, and no order may appear under id 0.
        run.sender.reply.reset();
        EXPECT_EQ(run.Report(Leg("5", "B")), Fail("Unknown error"));
        EXPECT_FALSE(run.Order(0));
    }
}

// An id has to be digits only and fit 32 bits. 4294967338 is 4294967296 + 42, so cutting it would
// withdraw report 42, and clamping it would give 4294967295, which is itself a valid id and is
// accepted in the next case.
TEST(ReportCommands, CancelReport) {
    const struct {
        std::string xml;
        std::string message;  // empty: accepted
    } cases[] = {
        {"", "You have to specify reportid."},
        {"<reportid/>", "Reportid identifier have to be a number."},
        {"<reportid>12a</reportid>", "Reportid identifier have to be a number."},
        {"<reportid>-5</reportid>", "Reportid identifier have to be a number."},
        // No report has an id beyond 32 bits: never sent cut or clamped.
        {"<reportid>4294967338</reportid>", "Wrong reportid value."},
        {"<reportid>4294967295</reportid>", ""},
    };
    for (const auto& c : cases) {
        Harness run;
        const std::string answer = run.CancelReport(c.xml);
        if (c.message.empty()) {
            EXPECT_EQ(answer, "<result success=\"true\"/>") << c.xml;
            ASSERT_EQ(run.sender.sent.size(), 1u) << c.xml;
            EXPECT_EQ(run.sender.sent[0].kind, TRN_CANCELREPORT4);
            // The largest 32-bit id must arrive unchanged, not turned into a negative or special
            // value.
            EXPECT_EQ(run.sender.sent[0].targetTransactionId, 4294967295u);
        } else {
            EXPECT_EQ(answer, Fail(c.message)) << c.xml;
            EXPECT_TRUE(run.sender.sent.empty()) << c.xml;
        }
    }
    {  // No reply; a refusal in the server's words.
        Harness run;
        run.sender.reply.reset();
        EXPECT_EQ(run.CancelReport("<reportid>42</reportid>"), Fail("Unknown error"));
        TransactionReply r;
        r.status = 3;
        // The angle brackets show that a server message containing markup still comes out in the
        // form Fail builds, rather than breaking the answer's XML.
        r.message = "<gone>";
        run.sender.reply = r;
        std::string expected;
        GetTransactionResultText(expected, 3, 0, 0, 0, "<gone>", 0);
        EXPECT_EQ(run.CancelReport("<reportid>42</reportid>"), Fail(expected));
    }
}
