// newcondorder over a small cache and a recording sender: the conditional order
// each command builds from its XML, every refusal with its text, the checks of
// the alternative account, the times taken as the client's, notes mode, and the
// answers on acceptance, refusal and failure.
#include "commands/CondOrderCommands.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "OrderTestKit.h"
#include "commands/CommandValues.h"
#include "commands/TransactionResultText.h"

using namespace qxa;
using namespace ordertest;

namespace {

// Runs the command through the shared frame and reads back what the sender recorded. Sent() is the
// harness's first order, not its latest, so after several commands it still shows the first. With
// nothing sent, at() throws.
struct Harness : OrderHarness {
    std::string NewCond(const std::string& inner) { return Framed("newcondorder", qxa::NewCondOrder, inner); }
    const COrderBody& Sent() const { return sender.sent.at(0).order; }
};

// Reaches the order as validAfter 0 and validBefore -1. It must stay above the strings built from
// it: globals of one file are initialised in the order they are written, and kShareBid would
// otherwise append a string not yet constructed.
const std::string kWindow = "<validafter>0</validafter><validbefore>till_canceled</validbefore>";
// A complete command, so tests can append a single tag to it. At the share's 2 decimals the price
// becomes 1234 and the condition value 1050.
const std::string kShareBid =
    "<secid>7</secid><client>C1</client><price>12.34</price><quantity>10</quantity>"
    "<buysell>B</buysell><cond_type>Bid</cond_type><cond_value>10.5</cond_value>" +
    kWindow;
// Lacks the price, the condition and the window, which the tests add. Prices of this security are
// whole numbers that may be negative, and its step lets 20 through but not 15.
const std::string kFutureHead = "<secid>8</secid><client>F1</client><quantity>1</quantity><buysell>S</buysell>";

// The error text is dropped, so a mistyped date would quietly give 0. The cast suits dates up to
// January 2038, where signed 32-bit seconds end.
int32_t Moment(const char* text) {
    std::string error;
    return static_cast<int32_t>(ParseDateTime(text, error));
}

}  // namespace

TEST(CondOrderCommands, BuildsTheOrder) {
    struct Case {
        std::string xml;
        void (*check)(const COrderBody&);
    };
    // The second row is a market order: its price text "oops" does no harm and the order carries
    // 0. Its quantity, 4294967295, is the largest accepted and does not fit a signed 32-bit field,
    // and the packet id -3 wraps to its unsigned form. CovUp and CovDown values are scaled by one
    // decimal whatever the security: 12.5 becomes 125 on the share and 0.5 becomes 5 on the
    // future. The Time row puts a moment into the same conditionValue field that otherwise holds a
    // price.
    const Case cases[] = {
        {kShareBid,
         [](const COrderBody& o) {
             EXPECT_EQ(o.secId, 7);
             EXPECT_EQ(o.boardId, 1);
             EXPECT_EQ(o.client, 5);
             EXPECT_EQ(o.buySell, 'B');
             EXPECT_EQ(o.flags, 0);
             EXPECT_EQ(o.price, 1234);
             EXPECT_EQ(o.quantity, 10);
             EXPECT_EQ(o.hidden, 0);
             EXPECT_EQ(o.packetId, 0u);
             EXPECT_EQ(o.condition, COND_BID);
             EXPECT_EQ(o.conditionValue, 1050);
             EXPECT_EQ(o.validAfter, 0);
             EXPECT_EQ(o.validBefore, -1);
             EXPECT_EQ(o.withinPos, 0);
             EXPECT_EQ(o.expDate, 0);
             EXPECT_EQ(std::string(o.brokerRef.data()), "");
         }},
        {"<security><board>TQBR</board><seccode>SBER</seccode></security><client>C1</client><bymarket/>"
         "<price>oops</price><hidden>5</hidden><quantity>4294967295</quantity><buysell>Buy</buysell>"
         "<cond_type>CovUp</cond_type><cond_value>12.5</cond_value><packetid>-3</packetid><usecredit/><nosplit/>"
         "<within_pos/>" +
             kWindow,
         [](const COrderBody& o) {
             EXPECT_EQ(o.flags, 4 | 8 | 16);
             EXPECT_EQ(o.price, 0);
             EXPECT_EQ(o.hidden, 5);
             EXPECT_EQ(o.quantity, 4294967295LL);
             EXPECT_EQ(o.buySell, 'B');
             EXPECT_EQ(o.condition, COND_COV_UP);
             EXPECT_EQ(o.conditionValue, 125);
             EXPECT_EQ(o.packetId, uint32_t(-3));
             EXPECT_EQ(o.withinPos, 1);
         }},
        // Off market 1 the hidden part is not sent; futures take signed prices,
        // and the condition's price has no step check (the order's price has).
        {kFutureHead +
             "<price>-20</price><hidden>500</hidden><cond_type>LastDown</cond_type><cond_value>-35</cond_value>"
             "<validafter>01.02.2030 10:00:00</validafter><validbefore>01.02.2030 18:45:00</validbefore>"
             "<expdate>01.03.2030 18:45:00</expdate>",
         [](const COrderBody& o) {
             EXPECT_EQ(o.secId, 8);
             EXPECT_EQ(o.boardId, 4);
             EXPECT_EQ(o.client, 6);
             EXPECT_EQ(o.buySell, 'S');
             EXPECT_EQ(o.price, -20);
             EXPECT_EQ(o.hidden, 0);
             EXPECT_EQ(o.condition, COND_LAST_DOWN);
             EXPECT_EQ(o.conditionValue, -35);
             EXPECT_EQ(o.validAfter, Moment("01.02.2030 10:00:00"));
             EXPECT_EQ(o.validBefore, Moment("01.02.2030 18:45:00"));
             EXPECT_EQ(o.expDate, Moment("01.03.2030 18:45:00"));
         }},
        {kFutureHead + "<price>20</price><cond_type>Time</cond_type><cond_value>01.02.2030 10:05:00</cond_value>" +
             kWindow,
         [](const COrderBody& o) {
             EXPECT_EQ(o.condition, COND_TIME);
             EXPECT_EQ(o.conditionValue, Moment("01.02.2030 10:05:00"));
         }},
        {kFutureHead + "<price>20</price><cond_type>CovDown</cond_type><cond_value>0.5</cond_value>" + kWindow,
         [](const COrderBody& o) {
             EXPECT_EQ(o.condition, COND_COV_DOWN);
             EXPECT_EQ(o.conditionValue, 5);
         }},
    };
    for (const Case& c : cases) {
        // A new harness for each case, so that element 0 of the sent list is this case's own
        // order.
        Harness run;
        run.sender.reply = Accept(42);
        EXPECT_EQ(run.NewCond(c.xml), Accepted(42)) << c.xml;
        // Has to be an ASSERT: the next line indexes the list, which would be out of bounds if
        // nothing was sent.
        ASSERT_EQ(run.sender.sent.size(), 1u) << c.xml;
        EXPECT_EQ(run.sender.sent[0].kind, TRN_NEWORDER);
        // The checks sit in lambdas that do not know the XML; the trace adds it to their failure
        // messages and ends with the loop pass.
        SCOPED_TRACE(c.xml);
        c.check(run.Sent());
    }
}

TEST(CondOrderCommands, ConditionWords) {
    // The words are case-sensitive, as the refusal of "bid" further down shows. Time is not in
    // this list, since its value is a date and the loop sends the number 15.
    const struct {
        const char* word;
        uint8_t code;
    } words[] = {{"Bid", COND_BID},          {"BidOrLast", COND_BID_OR_LAST},
                 {"Ask", COND_ASK},          {"AskOrLast", COND_ASK_OR_LAST},
                 {"CovDown", COND_COV_DOWN}, {"CovUp", COND_COV_UP},
                 {"LastUp", COND_LAST_UP},   {"LastDown", COND_LAST_DOWN}};
    for (const auto& w : words) {
        Harness run;
        run.sender.reply = Accept(1);
        EXPECT_EQ(run.NewCond(kFutureHead + "<price>20</price><cond_type>" + w.word + "</cond_type><cond_value>15" +
                              "</cond_value>" + kWindow),
                  Accepted(1))
            << w.word;
        EXPECT_EQ(run.Sent().condition, w.code) << w.word;
        // 15 stays 15 on a security without decimals, while the two Cov conditions scale it by one
        // decimal to 150. As an order price 15 would be refused, but a condition value is not held
        // to the step.
        EXPECT_EQ(run.Sent().conditionValue, (w.code == COND_COV_DOWN || w.code == COND_COV_UP) ? 150 : 15) << w.word;
    }
}

TEST(CondOrderCommands, EveryTimeIsTheClientsTime) {
    // With UTC times asked for, each time moves by the server's zone, whatever
    // its time of day.
    for (const char* at : {"01.02.2030 10:05:00", "01.02.2030 00:00:00", "01.02.2030 07:07:01"}) {
        Harness run;
        run.utcTime = true;
        // Three hours ahead, so 10:05 given as UTC must be sent as 13:05. This and utcTime have to
        // be set before the command runs.
        run.SetZoneOffset(3 * 3600);
        run.sender.reply = Accept(42);
        const std::string when(at);
        EXPECT_EQ(run.NewCond(kFutureHead + "<price>20</price><cond_type>Time</cond_type><cond_value>" + when +
                              "</cond_value><validafter>" + when + "</validafter><validbefore>" + when +
                              "</validbefore><expdate>" + when + "</expdate>"),
                  Accepted(42))
            << at;
        // One value serves all four fields. The midnight row must shift as well, to 03:00, and not
        // be taken as a bare date.
        const int32_t server = Moment(at) + 3 * 3600;
        EXPECT_EQ(run.Sent().conditionValue, server) << at;
        EXPECT_EQ(run.Sent().validAfter, server) << at;
        EXPECT_EQ(run.Sent().validBefore, server) << at;
        EXPECT_EQ(run.Sent().expDate, server) << at;
    }
}

TEST(CondOrderCommands, Refusals) {
    const std::string formatText = "Incorrect DateTime format. Shuld be: \"DD.MM.YYYY hh:mm:ss\".";
    // Has no price, so rows can add a wrong one or none. share adds a good price and condition but
    // no window, so the validafter and validbefore rows can supply their own.
    const std::string head = "<secid>7</secid><client>C1</client><quantity>10</quantity><buysell>B</buysell>";
    const std::string bid = "<cond_type>Bid</cond_type><cond_value>10</cond_value>";
    const std::string share = head + "<price>1</price>" + bid;
    // The prefix tells the kind of failure: digits beyond the decimals, as in 0.005, give "Price:
    // ", while a value too large or off the step gives "Price parsing error: ". cond_value has a
    // similar split, and 1.55 fails for CovUp because that takes one decimal. CovUp refuses a
    // minus even on the future, whose prices may be negative. Limits are tried one past the end:
    // 2147483648 for hidden and packetid, 4294967296 for quantity. Dates in 2040 exist, but their
    // seconds exceed a signed 32-bit field, hence "Invalid" and not a complaint about the format.
    const struct {
        std::string xml;
        std::string message;  // empty: any text of the resolvers; ending in a blank: the start of the text
    } cases[] = {
        {"<client>C1</client><price>1</price><quantity>1</quantity><buysell>B</buysell>" + bid + kWindow, ""},
        {"<secid>70000</secid><client>C1</client><price>1</price><quantity>1</quantity><buysell>B</buysell>" + bid +
             kWindow,
         ""},
        {share + kWindow + "<packetid>2147483648</packetid>", "Failed to parse packetid (2147483647)"},
        {"<secid>7</secid><price>1</price><quantity>1</quantity><buysell>B</buysell>" + bid + kWindow, ""},
        {share + kWindow + "<brokerref>X</brokerref>", "Specified broker ref is too long."},
        {head + bid + kWindow, "Price not found."},
        {head + "<price/>" + bid + kWindow, "Price not found."},
        {head + "<price>-1</price>" + bid + kWindow, "Price have to be a number."},
        {head + "<price>0.005</price>" + bid + kWindow, "Price: "},
        {head + "<price>99999999999</price>" + bid + kWindow, "Price parsing error: "},
        {kFutureHead + "<price>15</price>" + bid + kWindow, "Price parsing error: "},
        {share + kWindow + "<hidden/>", "Hidden quantity value is empty."},
        {share + kWindow + "<hidden>-1</hidden>", "Hidden quantity have to be a number."},
        {share + kWindow + "<hidden>2147483648</hidden>", "Hidden quantity value is out of range."},
        {"<secid>7</secid><client>C1</client><price>1</price><buysell>B</buysell>" + bid + kWindow,
         "Cannot find quantity."},
        {"<secid>7</secid><client>C1</client><price>1</price><quantity>1x</quantity><buysell>B</buysell>" + bid +
             kWindow,
         "Quantity have to be a number."},
        {"<secid>7</secid><client>C1</client><price>1</price><quantity>4294967296</quantity><buysell>B</buysell>" +
             bid + kWindow,
         "Quantity value is out of range."},
        {"<secid>7</secid><client>C1</client><price>1</price><quantity>1</quantity>" + bid + kWindow,
         "Cannot find buysell tag."},
        {"<secid>7</secid><client>C1</client><price>1</price><quantity>1</quantity><buysell>b</buysell>" + bid +
             kWindow,
         "Buysell can be only 'B' or 'S'."},
        {head + "<price>1</price><cond_value>10</cond_value>" + kWindow, "You have to specify condition type."},
        {head + "<price>1</price><cond_type>bid</cond_type><cond_value>10</cond_value>" + kWindow,
         "Incorrect condition type."},
        {head + "<price>1</price><cond_type>Bid</cond_type>" + kWindow, "You have to specify cond_value"},
        {head + "<price>1</price><cond_type>Bid</cond_type><cond_value>abc</cond_value>" + kWindow,
         "cond_value have to be a number."},
        {head + "<price>1</price><cond_type>Bid</cond_type><cond_value>-1</cond_value>" + kWindow,
         "cond_value have to be a number."},
        {kFutureHead + "<price>10</price><cond_type>CovUp</cond_type><cond_value>-1</cond_value>" + kWindow,
         "cond_value have to be a number."},
        {head + "<price>1</price><cond_type>Bid</cond_type><cond_value>1.001</cond_value>" + kWindow, "Cond_value: "},
        {head + "<price>1</price><cond_type>Bid</cond_type><cond_value>99999999999</cond_value>" + kWindow,
         "Cond_value parsing internal error: "},
        {head + "<price>1</price><cond_type>CovUp</cond_type><cond_value>1.55</cond_value>" + kWindow, "Cond_value: "},
        {head + "<price>1</price><cond_type>Time</cond_type><cond_value>31.02.2030 10:00:00</cond_value>" + kWindow,
         "Incorrect day."},
        {head + "<price>1</price><cond_type>Time</cond_type><cond_value>01.01.2040 10:00:00</cond_value>" + kWindow,
         "Invalid cond_value."},
        {share + "<validbefore>0</validbefore>", "Cannot find validafter param."},
        {share + "<validafter>2024-01-01</validafter><validbefore>0</validbefore>", formatText},
        {share + "<validafter>01.01.2040 10:00:00</validafter><validbefore>0</validbefore>", "Invalid validafter."},
        {share + "<validafter>0</validafter>", "Cannot find validbefore param."},
        {share + "<validafter>0</validafter><validbefore>29.02.2031 10:00:00</validbefore>", "Incorrect day."},
        {share + kWindow + "<expdate>01.02.2030 10:00:00</expdate>", "expdate can be specified only on FORTS."},
        {kFutureHead + "<price>10</price>" + bid + kWindow + "<expdate>01.13.2030 10:00:00</expdate>",
         "Incorrect month"},
        {kFutureHead + "<price>10</price>" + bid + kWindow + "<expdate>01.01.2040 10:00:00</expdate>",
         "Invalid expdate."},
    };
    for (const auto& c : cases) {
        Harness run;
        const std::string answer = run.NewCond(c.xml);
        ExpectRefusal(answer, c.message, c.xml);
        // The text alone would not prove that the order was held back; a refusal has to come
        // before the sender is reached.
        EXPECT_TRUE(run.sender.sent.empty()) << c.xml;
    }
}

TEST(CondOrderCommands, AValueTheFieldCannotHoldIsLoggedWithWhatCameBefore) {
    Harness run;
    // The handler is called directly here, so that output can already hold text. The document must
    // outlive the call, as the element passed belongs to it.
    TiXmlDocument doc;
    doc.Parse(("<command>" + kFutureHead + "<price>15</price><cond_type>Bid</cond_type></command>").c_str());
    std::string output = "before. ";
    EXPECT_FALSE(NewCondOrder(*doc.RootElement(), run.Env(), output));
    // rfind from position 0 matches at the start or not at all, so this is a starts-with test: the
    // earlier text survives and the new one follows it. The command also lacks cond_value and the
    // window, so the price is judged before them.
    EXPECT_EQ(output.rfind("before. Price parsing error: ", 0), 0u) << output;
}

TEST(CondOrderCommands, AlternativeAccount) {
    struct Setup {
        uint8_t clientFlag;     // 2: the client may not
        bool types;             // the security types are loaded
        uint8_t typeId;         // the type present
        uint8_t typeOptions;    // 0x20: the type allows it
        uint8_t securityFlags;  // 0x80: the security allows it
    };
    // Each refused row spoils one condition of the accepted last row. In the third, types are
    // loaded but hold just id 3, while the share's type is 0; that is a different error from
    // having no types at all. The type and the security can each forbid it, with the same text.
    const struct {
        Setup setup;
        std::string refusal;  // empty: accepted with flag 32
    } cases[] = {
        {{2, true, 0, 0x20, 0x80}, "Specified client cannot use alternative account."},
        {{0, false, 0, 0x20, 0x80}, "Internal error: cannot load sectypes vector"},
        {{0, true, 3, 0x20, 0x80}, "Internal error: cannot find sectype for specifiled security"},
        {{0, true, 0, 0x00, 0x80}, "Cannot use alternative account for specified security"},
        {{0, true, 0, 0x20, 0x00}, "Cannot use alternative account for specified security"},
        {{0, true, 0, 0x20, 0x80}, ""},
    };
    for (const auto& c : cases) {
        Harness run;
        const Setup& s = c.setup;
        // Stores client 5 and the share with this case's flags. kShareBid refers to both, so this
        // must happen before the command runs.
        run.f.cache.Write([&](CacheStores& st) {
            CClient client = Client(5, "C1", 1);
            client.m_secondFlag = s.clientFlag;
            PutClient(st, client);
            CSecurityData share = Security(kShare, 1, 0, "SBER", Pit(1, "TQBR", 2, 1, 100));
            share.m_extraFlags = s.securityFlags;
            PutSecurity(st, share);
            if (s.types) {
                CSecType type;
                type.id = s.typeId;
                type.orderOptions = s.typeOptions;
                st.lists.PutSecType(type);
            }
            return 0;
        });
        run.sender.reply = Accept(42);
        const std::string answer = run.NewCond(kShareBid + "<usealteracc/>");
        if (!c.refusal.empty()) {
            EXPECT_EQ(answer, Fail(c.refusal));
            EXPECT_TRUE(run.sender.sent.empty());
            continue;
        }
        EXPECT_EQ(answer, Accepted(42));
        // Equality, not a bit test: no other flag may be set along with 32.
        EXPECT_EQ(run.Sent().flags, 32);
    }
}

TEST(CondOrderCommands, BrokerReference) {
    {  // The type's length bounds it, and a negative length counts the client's code.
        Harness run;
        run.SetRefLength(5);
        run.sender.reply = Accept(42);
        EXPECT_EQ(run.NewCond(kShareBid + "<brokerref>REFRE</brokerref>"), Accepted(42));
        EXPECT_EQ(std::string(run.Sent().brokerRef.data()), "REFRE");
        EXPECT_EQ(run.NewCond(kShareBid + "<brokerref>REFREF</brokerref>"), Fail("Specified broker ref is too long."));
        // Twelve characters shared with the client's code: 12 - 2 = 10, so ten pass and eleven are
        // refused.
        run.SetRefLength(-12);  // "C1": 10 characters left
        EXPECT_EQ(run.NewCond(kShareBid + "<brokerref>" + std::string(10, 'R') + "</brokerref>"), Accepted(42));
        EXPECT_EQ(run.NewCond(kShareBid + "<brokerref>" + std::string(11, 'R') + "</brokerref>"),
                  Fail("Specified broker ref is too long."));
        run.SetRefLength(100);  // never beyond the field's 21 characters
        EXPECT_EQ(run.NewCond(kShareBid + "<brokerref>" + std::string(21, 'R') + "</brokerref>"), Accepted(42));
        EXPECT_EQ(run.NewCond(kShareBid + "<brokerref>" + std::string(22, 'R') + "</brokerref>"),
                  Fail("Specified broker ref is too long."));
        EXPECT_TRUE(run.notes.empty());
        EXPECT_TRUE(run.keyedNotes.empty());
    }
    {  // Notes mode: any length, never sent, noted after acceptance under what the order shows.
        Harness run;
        run.notesOn = true;
        run.sender.reply = Accept(42);
        // Longer than the 21 characters the order's field can take, so with notes off it would be
        // refused.
        const std::string ref(40, 'N');
        EXPECT_EQ(run.NewCond(kShareBid + "<brokerref>" + ref + "</brokerref>"), Accepted(42));
        EXPECT_EQ(std::string(run.Sent().brokerRef.data()), "");
        EXPECT_EQ(run.NewCond("<secid>7</secid><client>C1</client><bymarket/><quantity>1</quantity>"
                              "<buysell>S</buysell><cond_type>Ask</cond_type><cond_value>9</cond_value>" +
                              kWindow + "<brokerref>M</brokerref>"),
                  Accepted(42));
        // The first note shows the limit price 1234. The second belongs to a market order and
        // holds 4294967295 in that place; its condition value 9 appears as 900 at 2 decimals.
        EXPECT_EQ(run.keyedNotes,
                  (std::vector<std::string>{"SBER 1 5 1000 B 1234 1050 " + ref, "SBER 1 5 1000 S 4294967295 900 M"}));
        // Conditional orders are noted by their details in keyedNotes, so the other list must stay
        // empty.
        EXPECT_TRUE(run.notes.empty());
    }
    {  // A refused order leaves no note.
        Harness run;
        run.notesOn = true;
        TransactionReply r;
        r.status = 1;
        run.sender.reply = r;
        run.NewCond(kShareBid + "<brokerref>R</brokerref>");
        EXPECT_TRUE(run.keyedNotes.empty());
    }
}

TEST(CondOrderCommands, Answers) {
    {  // Id 0 is an id: a success, never a failure the client may send again.
        Harness run;
        run.sender.reply = Accept(0);
        EXPECT_EQ(run.NewCond(kShareBid), Accepted(0));
    }
    {  // Nothing came back.
        Harness run;
        // The reply is optional, and emptied it stands for a send without a result. The command
        // still has to answer, with a text of its own.
        run.sender.reply.reset();
        EXPECT_EQ(run.NewCond(kShareBid), Fail("Unknown error"));
    }
    {  // Shortfall: 10 lots of 100 with 250 missing leave 7 lots.
        Harness run;
        TransactionReply r;
        r.status = 9;
        // 10 * 100 = 1000 are wanted and 1000 - 250 = 750 are covered, which rounds down to 7
        // whole lots. For status 9 this 7 takes the place of figureA, so the 999 must not show up
        // in the answer.
        r.figureB = 250;
        r.figureA = 999;
        run.sender.reply = r;
        std::string expected;
        GetTransactionResultText(expected, 9, 0, 7, 250, "", 0);
        EXPECT_EQ(run.NewCond(kShareBid), Fail(expected));
        // Under this status figureA goes into the text unchanged, as 999. The sender holds a copy
        // of the reply, so the changed one has to be assigned again.
        r.status = 11;  // a refusal like any other
        run.sender.reply = r;
        GetTransactionResultText(expected, 11, 0, 999, 250, "", 0);
        EXPECT_EQ(run.NewCond(kShareBid), Fail(expected));
    }
    // An exception inside: logged once under the command's name, a plain failure.
    ExpectExceptionLoggedOnce("newcondorder", NewCondOrder, kShareBid);
}

// Anything but a standard exception is logged with the command's own text:
// newcondorder writes it with a capital, the others without.
TEST(OrderCommandFrame, AnUnknownExceptionIsLoggedWithTheCommandsText) {
    // The name handed to the frame selects the wording, so it is more than a label for the log.
    const std::pair<const char*, const char*> cases[] = {{"newcondorder", "Unknown exception"},
                                                         {"neworder", "unknown exception"}};
    for (const auto& [name, text] : cases) {
        OrderHarness run;
        const OrderCommandEnv env = run.Env();
        std::string output;
        // An int is not a std::exception, so a handler for that type does not catch it. The lambda
        // spells out its return type because a body that just throws would deduce void. The frame
        // must turn the exception into false and not let it escape.
        EXPECT_FALSE(RunOrderCommand(
            env, name, [](std::string&) -> std::optional<uint32_t> { throw 42; }, output));
        // Comparing the whole vector also proves that exactly one line was logged.
        EXPECT_EQ(run.logs, std::vector<std::string>{std::string(name) + ": " + text});
    }
}
