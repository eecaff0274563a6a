// newstoporder and cancelstoporder over a small cache and a recording sender:
// the stop body each command builds from its XML, every refusal with its text,
// and the answers on acceptance, refusal and failure. The edges are the ones a
// stop order meets: percentages in hundredths, values beyond their fields, dates
// that do not parse, the reference length of each part, notes mode.
#include "commands/StopOrderCommands.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "OrderTestKit.h"
#include "commands/CommandValues.h"
#include "commands/OrderCommands.h"
#include "commands/TransactionResultText.h"

using namespace qxa;
using namespace ordertest;

namespace {

// Runs newstoporder through the kit's framing, as the cancel test's lambda does for its own
// command. Sent looks at the first transaction only, and at(0) throws when nothing was sent, so a
// wrong expectation ends as a failed test and not as a read past the end.
struct Harness : OrderHarness {
    std::string NewStop(const std::string& inner) { return Framed("newstoporder", qxa::NewStopOrder, inner); }
    const CStopBody& Sent() const { return sender.sent.at(0).stop; }
};

// The share, security 7, has prices with two decimals: 12.34 is sent as 1234, and 1.001 is
// refused. Negative prices are refused too.
const std::string kShareHead = "<secid>7</secid><client>C1</client><buysell>B</buysell>";
// The future, security 8, sends whole prices as they are and takes negative ones. It is also the
// instrument on which an expiry date is allowed.
const std::string kFutureHead = "<secid>8</secid><client>F1</client><buysell>S</buysell>";
// This stop-loss is not by market, so it needs its order price. The quantity has no percent sign
// and therefore counts lots.
const std::string kLoss =
    "<stoploss><activationprice>12.34</activationprice><orderprice>12.30</orderprice>"
    "<quantity>10</quantity></stoploss>";
// Being by market, this one does without an order price. The future's expiry cases use it so that
// the date is the only thing wrong in them.
const std::string kFutureLoss =
    "<stoploss><activationprice>10</activationprice><bymarket/><quantity>1</quantity></stoploss>";
const std::string kProfit = "<takeprofit><activationprice>13</activationprice><quantity>5</quantity></takeprofit>";

// Expected moments come from ParseDateTime, so the tests using them fix which field a date lands
// in and how far it is shifted, not how a date is parsed. The result is narrowed to 32 bits as in
// the stop body, which is enough for the 2030 dates used here.
int32_t Moment(const char* text) {
    std::string error;
    return static_cast<int32_t>(ParseDateTime(text, error));
}

}  // namespace

TEST(StopOrderCommands, BuildsTheStopBody) {
    // The check is a plain function pointer, so the lambdas below cannot capture anything and
    // judge the sent body alone.
    struct Case {
        std::string xml;
        void (*check)(const CStopBody&);
    };
    const Case cases[] = {
        {kShareHead + kLoss,
         [](const CStopBody& s) {
             // The XML gives only the security's id and the client's code; the board, 1, and the
             // client's number, 5, are looked up in the cache.
             EXPECT_EQ(s.secId, 7);
             EXPECT_EQ(s.boardId, 1);
             EXPECT_EQ(s.client, 5);
             EXPECT_EQ(s.buySell, 'B');
             EXPECT_EQ(s.slPresent, 1);
             EXPECT_EQ(s.slActivationPrice, 1234);
             EXPECT_EQ(s.slOrderPrice, 1230);
             EXPECT_EQ(s.slQuantity, 10);
             // Tells how to read the quantity: 1 means lots, 0 means hundredths of a percent.
             EXPECT_EQ(s.slQuantityInLots, 1);
             EXPECT_EQ(s.slByMarket, 0);
             EXPECT_EQ(s.slUseCredit, 0);
             EXPECT_EQ(s.slGuardTime, 0);
             // From here on the case fixes what absent elements leave behind. These fields are
             // zero, whereas the tag and the other id at the end are -1.
             EXPECT_EQ(s.tpPresent, 0);
             EXPECT_EQ(s.validBefore, 0);
             EXPECT_EQ(s.linkedOrderNo, 0);
             EXPECT_EQ(s.expDate, 0);
             EXPECT_EQ(s.stopPacketId, 0u);
             EXPECT_EQ(s.optionFlag, 0);
             EXPECT_EQ(s.stopTag, -1);
             EXPECT_EQ(s.otherId, -1);
         }},
        {kShareHead + "<stoploss><activationprice>1</activationprice><bymarket/><orderprice>oops</orderprice>"
                      "<quantity>50%</quantity><usecredit/><guardtime>0abc</guardtime></stoploss>",
         [](const CStopBody& s) {
             EXPECT_EQ(s.slByMarket, 1);
             // By market wins over an order price: the text oops is never parsed, so it neither
             // refuses the stop nor fills the field.
             EXPECT_EQ(s.slOrderPrice, 0);
             // Percentages are sent in hundredths, 50 * 100 = 5000. The largest that fits the
             // field is 21474836%, giving 2147483600; one more would give 2147483700, above
             // 2147483647, and is refused below.
             EXPECT_EQ(s.slQuantity, 5000);
             EXPECT_EQ(s.slQuantityInLots, 0);
             EXPECT_EQ(s.slUseCredit, 1);
             // The leading digit is enough here: 0abc is read as 0, while abc, with no digit in
             // front, is refused below.
             EXPECT_EQ(s.slGuardTime, 0);
         }},
        {kShareHead + "<stoploss><activationprice>1</activationprice><bymarket/><quantity>%</quantity>"
                      "<guardtime>2147483647</guardtime></stoploss>",
         [](const CStopBody& s) {
             // A percent sign with no digits counts as zero percent and is accepted, unlike an
             // empty quantity element.
             EXPECT_EQ(s.slQuantity, 0);
             EXPECT_EQ(s.slQuantityInLots, 0);
             // The upper end of the guard time; 2147483648 is among the refusals.
             EXPECT_EQ(s.slGuardTime, 2147483647);
         }},
        {kShareHead + "<stoploss><activationprice>1</activationprice><bymarket/><quantity>21474836%</quantity>"
                      "</stoploss>",
         [](const CStopBody& s) { EXPECT_EQ(s.slQuantity, 2147483600); }},
        {kShareHead + "<stoploss><activationprice>1</activationprice><bymarket/><quantity>2147483647</quantity>"
                      "</stoploss>",
         [](const CStopBody& s) { EXPECT_EQ(s.slQuantity, 2147483647); }},
        {kShareHead + "<takeprofit><activationprice>13</activationprice><quantity>5</quantity><usecredit/>"
                      "<guardtime>30</guardtime><correction>1.5%</correction><spread>0.05</spread></takeprofit>",
         [](const CStopBody& s) {
             // A take-profit on its own is a complete stop; the missing stop-loss shows only in
             // its flag.
             EXPECT_EQ(s.slPresent, 0);
             EXPECT_EQ(s.tpPresent, 1);
             EXPECT_EQ(s.tpActivationPrice, 1300);
             EXPECT_EQ(s.tpQuantity, 5);
             EXPECT_EQ(s.tpQuantityInLots, 1);
             EXPECT_EQ(s.tpUseCredit, 1);
             EXPECT_EQ(s.tpGuardTime, 30);
             // The correction and the spread each carry a flag for their unit: 0 for a percentage
             // in hundredths, so 1.5% gives 150, and 1 for a price amount in the security's
             // decimals, so 0.05 gives 5.
             EXPECT_EQ(s.tpCorrection, 150);
             EXPECT_EQ(s.tpCorrectionFlag, 0);
             EXPECT_EQ(s.tpGuardSpread, 5);
             EXPECT_EQ(s.tpGuardSpreadFlag, 1);
             EXPECT_EQ(s.tpByMarket, 0);
         }},
        {kShareHead + "<takeprofit><activationprice>13</activationprice><quantity>5%</quantity>"
                      "<correction>0.5</correction><spread>2%</spread></takeprofit>",
         [](const CStopBody& s) {
             // The units are swapped against the case before: here the correction is the price
             // amount, 0.5 giving 50, and the spread the percentage, 2% giving 200. Mixing up the
             // two flags would fail one of the two cases.
             EXPECT_EQ(s.tpQuantity, 500);
             EXPECT_EQ(s.tpQuantityInLots, 0);
             EXPECT_EQ(s.tpCorrection, 50);
             EXPECT_EQ(s.tpCorrectionFlag, 1);
             EXPECT_EQ(s.tpGuardSpread, 200);
             EXPECT_EQ(s.tpGuardSpreadFlag, 0);
         }},
        // By market on an option is a take-profit's right; its spread is not read.
        {"<secid>9</secid><client>F1</client><buysell>B</buysell><takeprofit><activationprice>100</activationprice>"
         "<quantity>1</quantity><bymarket/><spread>x</spread></takeprofit>",
         [](const CStopBody& s) {
             EXPECT_EQ(s.secId, 9);
             EXPECT_EQ(s.tpByMarket, 1);
             EXPECT_EQ(s.tpGuardSpread, 0);
         }},
        {"<security><board>TQBR</board><seccode>SBER</seccode></security><client>C1</client><buysell>Buy</buysell>"
         "<packetid>12abc</packetid><linkedorderno>9223372036854775807</linkedorderno>"
         "<validfor>till_canceled</validfor>" +
             kLoss + kProfit,
         [](const CStopBody& s) {
             // The security is named by board and code here instead of by its id, and the full
             // word Buy ends up as the same letter as B.
             EXPECT_EQ(s.buySell, 'B');
             // The packet id takes the leading digits and drops the rest. The linked order number
             // is stricter: 12a is refused there.
             EXPECT_EQ(s.stopPacketId, 12u);
             EXPECT_EQ(s.linkedOrderNo, 9223372036854775807LL);
             // Until cancelled is sent as -1. Zero means that no validity was given, and an
             // explicit 0 in the next case gives the same as leaving the element out.
             EXPECT_EQ(s.validBefore, -1);
             EXPECT_EQ(s.slPresent, 1);
             EXPECT_EQ(s.tpPresent, 1);
         }},
        {kShareHead + "<packetid>-3</packetid><validfor>0</validfor>" + kLoss,
         [](const CStopBody& s) {
             // The packet id is read as a signed 32-bit number and stored unsigned, so -3 becomes
             // 4294967293. Values outside the signed range are refused, not wrapped.
             EXPECT_EQ(s.stopPacketId, uint32_t(-3));
             EXPECT_EQ(s.validBefore, 0);
         }},
        {kShareHead + "<validfor>01.02.2030 10:05:00</validfor>" + kLoss,
         [](const CStopBody& s) { EXPECT_EQ(s.validBefore, Moment("01.02.2030 10:05:00")); }},
        // Futures take signed prices; their expiry goes as given.
        {kFutureHead + "<expdate>01.02.2030 18:45:00</expdate><stoploss><activationprice>-20</activationprice>"
                       "<orderprice>-30</orderprice><quantity>1</quantity></stoploss>",
         [](const CStopBody& s) {
             EXPECT_EQ(s.secId, 8);
             EXPECT_EQ(s.boardId, 4);
             EXPECT_EQ(s.client, 6);
             EXPECT_EQ(s.buySell, 'S');
             // The share refuses -1 as an activation price; the future accepts -20 and sends it
             // without scaling.
             EXPECT_EQ(s.slActivationPrice, -20);
             EXPECT_EQ(s.slOrderPrice, -30);
             EXPECT_EQ(s.expDate, Moment("01.02.2030 18:45:00"));
         }},
    };
    for (const Case& c : cases) {
        Harness run;
        // Has to be set before the command runs, since the sender hands this reply back during the
        // call.
        run.sender.reply = Accept(42);
        EXPECT_EQ(run.NewStop(c.xml), Accepted(42)) << c.xml;
        // Stops the test before the transaction is indexed when nothing was sent.
        ASSERT_EQ(run.sender.sent.size(), 1u) << c.xml;
        EXPECT_EQ(run.sender.sent[0].kind, TRN_STOP);
        // The checks print only field names and values, so the trace adds the XML of the case that
        // failed.
        SCOPED_TRACE(c.xml);
        c.check(run.Sent());
    }
}

TEST(StopOrderCommands, ValidityIsTheClientsTimeAndExpiryTheServers) {
    // With UTC times asked for, the validity moves by the server's zone; the
    // expiry date is taken as it stands.
    Harness run;
    run.utcTime = true;
    // The offset is in seconds: 3 * 3600 = 10800, which turns a validity of 10:05:00 into 13:05:00
    // in server time.
    run.SetZoneOffset(3 * 3600);
    run.sender.reply = Accept(42);
    EXPECT_EQ(
        run.NewStop(kFutureHead + "<validfor>01.02.2030 10:05:00</validfor><expdate>01.02.2030 18:45:00</expdate>"
                                  "<stoploss><activationprice>10</activationprice><bymarket/><quantity>1</quantity>"
                                  "</stoploss>"),
        Accepted(42));
    EXPECT_EQ(run.Sent().validBefore, Moment("01.02.2030 10:05:00") + 3 * 3600);
    // Both dates go through the same command, so this line would catch the shift being applied to
    // the expiry as well.
    EXPECT_EQ(run.Sent().expDate, Moment("01.02.2030 18:45:00"));
}

TEST(StopOrderCommands, Refusals) {
    const std::string formatText = "Incorrect DateTime format. Shuld be: \"DD.MM.YYYY hh:mm:ss\".";
    // The cases also fix the order of the checks. A stop-loss with a bad activation price has no
    // order price or quantity, yet the activation price is what gets reported; after it come the
    // order price and then the quantity. Moving a check in the command changes which text the
    // client sees.
    const struct {
        std::string xml;
        std::string message;  // empty: any text of the resolvers
    } cases[] = {
        {"<client>C1</client><buysell>B</buysell>" + kLoss, ""},
        {"<secid>70000</secid><client>C1</client><buysell>B</buysell>" + kLoss, ""},
        {kShareHead + "<packetid>2147483648</packetid>" + kLoss, "Failed to parse packetid (2147483647)"},
        {kShareHead + "<packetid>-2147483649</packetid>" + kLoss, "Failed to parse packetid (-2147483648)"},
        {"<secid>7</secid><buysell>B</buysell>" + kLoss, ""},
        {"<secid>7</secid><client>C1</client>" + kLoss, "Cannot find buysell tag."},
        {"<secid>7</secid><client>C1</client><buysell>b</buysell>" + kLoss, "Buysell can be only 'B' or 'S'."},
        {kShareHead + "<linkedorderno>12a</linkedorderno>" + kLoss, "Linked order number have to be a number."},
        {kShareHead + "<linkedorderno>-1</linkedorderno>" + kLoss, "Linked order number have to be a number."},
        {kShareHead + "<linkedorderno>9223372036854775808</linkedorderno>" + kLoss,
         "Linked order number value is out of range."},
        {kShareHead + "<validfor>31.02.2030 10:00:00</validfor>" + kLoss, "Incorrect day."},
        {kShareHead + "<validfor>2030-02-01</validfor>" + kLoss, formatText},
        {kShareHead + "<validfor>01.01.2040 10:00:00</validfor>" + kLoss, "Invalid validfor."},
        {kShareHead + "<expdate>01.02.2030 10:00:00</expdate>" + kLoss, "expdate can be specified only on FORTS."},
        {kFutureHead + "<expdate>01.13.2030 10:00:00</expdate>" + kFutureLoss, "Incorrect month"},
        {kFutureHead + "<expdate>01.01.2040 10:00:00</expdate>" + kFutureLoss, "Invalid expdate."},
        {kShareHead, "Stop loss and/or take profit should be specified."},
        {kShareHead + "<stoploss><activationprice/><quantity>1</quantity></stoploss>",
         "Cannot find stop-loss activation price."},
        {kShareHead + "<stoploss><activationprice>abc</activationprice></stoploss>", "Stop-loss activationprice: "},
        {kShareHead + "<stoploss><activationprice>-1</activationprice></stoploss>", "Stop-loss activationprice: "},
        {kShareHead + "<stoploss><activationprice>99999999999</activationprice></stoploss>",
         "Stop-loss activationprice parsing error: "},
        {"<secid>9</secid><client>F1</client><buysell>B</buysell><stoploss><activationprice>100</activationprice>"
         "<bymarket/><quantity>1</quantity></stoploss>",
         "Market orders on options are restricted."},
        {kShareHead + "<stoploss><activationprice>1</activationprice><quantity>1</quantity></stoploss>",
         "Cannot find stop-loss order price."},
        {kShareHead + "<stoploss><activationprice>1</activationprice><orderprice>1.001</orderprice></stoploss>",
         "Stop-loss orderprice: "},
        {kFutureHead + "<stoploss><activationprice>15</activationprice><orderprice>15</orderprice></stoploss>",
         "Stop-loss orderprice parsing error: "},
        {kShareHead + "<stoploss><activationprice>1</activationprice><bymarket/></stoploss>",
         "Cannot find stop-loss quantity."},
        {kShareHead + "<stoploss><activationprice>1</activationprice><bymarket/><quantity/></stoploss>",
         "Cannot find stop-loss quantity."},
        {kShareHead + "<stoploss><activationprice>1</activationprice><bymarket/><quantity>5.5%</quantity></stoploss>",
         "Stop-loss quantitiy shoud be a number"},
        {kShareHead + "<stoploss><activationprice>1</activationprice><bymarket/><quantity>-1</quantity></stoploss>",
         "Stop-loss quantitiy shoud be a number"},
        {kShareHead + "<stoploss><activationprice>1</activationprice><bymarket/><quantity>2147483648</quantity>"
                      "</stoploss>",
         "Stop-loss quantity value is out of range."},
        {kShareHead + "<stoploss><activationprice>1</activationprice><bymarket/><quantity>21474837%</quantity>"
                      "</stoploss>",
         "Stop-loss quantity value is out of range."},
        {kShareHead + "<stoploss><activationprice>1</activationprice><bymarket/><quantity>1</quantity>"
                      "<guardtime>abc</guardtime></stoploss>",
         "stoploss guardtime: wrong value"},
        {kShareHead + "<stoploss><activationprice>1</activationprice><bymarket/><quantity>1</quantity>"
                      "<guardtime>-5</guardtime></stoploss>",
         "stoploss guardtime: wrong value"},
        {kShareHead + "<stoploss><activationprice>1</activationprice><bymarket/><quantity>1</quantity>"
                      "<guardtime>2147483648</guardtime></stoploss>",
         "stoploss guardtime: wrong value"},
        {kShareHead + "<stoploss><activationprice>1</activationprice><bymarket/><quantity>1</quantity>"
                      "<brokerref>X</brokerref></stoploss>",
         "Specified RefLen is too long"},
        {kShareHead + "<takeprofit><quantity>1</quantity></takeprofit>", "Cannot find Takeprofit activation price."},
        {kShareHead + "<takeprofit><activationprice>1.001</activationprice></takeprofit>",
         "Takeprofit activationprice: "},
        {kShareHead + "<takeprofit><activationprice>99999999999</activationprice></takeprofit>",
         "Takeprofit activationprice parsing error: "},
        {kShareHead + "<takeprofit><activationprice>1</activationprice></takeprofit>",
         "Cannot find Takeprofit quantity."},
        {kShareHead + "<takeprofit><activationprice>1</activationprice><quantity>x</quantity></takeprofit>",
         "Takeprofit quantitiy shoud be a number"},
        {kShareHead + "<takeprofit><activationprice>1</activationprice><quantity>4294967297</quantity></takeprofit>",
         "Takeprofit quantity value is out of range."},
        {kShareHead + "<takeprofit><activationprice>1</activationprice><quantity>1</quantity><guardtime>x</guardtime>"
                      "</takeprofit>",
         "Takeprofit guardtime: wrong value"},
        {kShareHead + "<takeprofit><activationprice>1</activationprice><quantity>1</quantity>"
                      "<correction>-1</correction></takeprofit>",
         "correction has to be a number"},
        {kShareHead + "<takeprofit><activationprice>1</activationprice><quantity>1</quantity>"
                      "<correction>-1%</correction></takeprofit>",
         "correction has to be a number"},
        {kShareHead + "<takeprofit><activationprice>1</activationprice><quantity>1</quantity>"
                      "<correction>1.555%</correction></takeprofit>",
         "Takeprofit correction: "},
        {kShareHead + "<takeprofit><activationprice>1</activationprice><quantity>1</quantity>"
                      "<correction>99999999999</correction></takeprofit>",
         "Takeprofit correction parsing error: "},
        {kShareHead + "<takeprofit><activationprice>1</activationprice><quantity>1</quantity>"
                      "<correction>99999999999%</correction></takeprofit>",
         "Takeprofit correction parsing error: "},
        {kShareHead + "<takeprofit><activationprice>1</activationprice><quantity>1</quantity>"
                      "<spread>abc</spread></takeprofit>",
         "spread has to be a number"},
        {kShareHead + "<takeprofit><activationprice>1</activationprice><quantity>1</quantity>"
                      "<spread>0.001</spread></takeprofit>",
         "Takeprofit spread: "},
    };
    for (const auto& c : cases) {
        // The reply is left as the kit sets it, because a refused stop must not get as far as
        // asking for one.
        Harness run;
        const std::string answer = run.NewStop(c.xml);
        ExpectRefusal(answer, c.message, c.xml);
        // Guards the values that would look valid once cut: a quantity of 4294967297 is 4294967296
        // + 1 and would be sent as a single lot.
        EXPECT_TRUE(run.sender.sent.empty()) << c.xml;
    }
}

TEST(StopOrderCommands, AValueTheFieldCannotHoldIsLoggedWithWhatCameBefore) {
    // The handler is called directly instead of through NewStop, because the test needs to choose
    // what the output holds beforehand.
    Harness run;
    std::string output;
    TiXmlDocument doc;
    doc.Parse(
        ("<command>" + kShareHead + "<stoploss><activationprice>99999999999</activationprice></stoploss></command>")
            .c_str());
    output = "before. ";
    EXPECT_FALSE(NewStopOrder(*doc.RootElement(), run.Env(), output));
    // A search from the end that may only match at position 0 is a test for a prefix: the earlier
    // text must still be in front, the command's own text must follow it, and the rest of the
    // message is free.
    EXPECT_EQ(output.rfind("before. Stop-loss activationprice parsing error: ", 0), 0u) << output;
}

TEST(StopOrderCommands, BrokerReferenceLengths) {
    const std::string ten(10, 'R');
    // Both strings leave their element open so that each case can add its reference and the
    // closing tag.
    const std::string loss = "<stoploss><activationprice>1</activationprice><bymarket/><quantity>1</quantity>";
    const std::string profit = "<takeprofit><activationprice>1</activationprice><quantity>1</quantity>";
    // The limit is a signed byte of the security's type, so a negative value is a setting of its
    // own: -12 allows 12 characters less the two of C1, which leaves 10. A positive 10 allows 10
    // on the stop-loss and 9 on the take-profit.
    const struct {
        int8_t length;
        std::string xml;
        std::string refusal;  // empty: accepted
    } cases[] = {
        // The stop-loss takes the type's length, the take-profit one less.
        {10, loss + "<brokerref>" + ten + "</brokerref></stoploss>", ""},
        {10, loss + "<brokerref>" + ten + "R</brokerref></stoploss>", "Specified RefLen is too long"},
        {10, profit + "<brokerref>RRRRRRRRR</brokerref></takeprofit>", ""},
        {10, profit + "<brokerref>" + ten + "</brokerref></takeprofit>", "Specified RefLen is too long"},
        // A negative length counts the client's code ("C1") against it.
        {-12, loss + "<brokerref>" + ten + "</brokerref></stoploss>", ""},
        {-12, loss + "<brokerref>" + ten + "R</brokerref></stoploss>", "Specified RefLen is too long"},
        // Never beyond the wire's 20 characters.
        {50, loss + "<brokerref>" + std::string(20, 'R') + "</brokerref></stoploss>", ""},
        {50, loss + "<brokerref>" + std::string(21, 'R') + "</brokerref></stoploss>", "Specified RefLen is too long"},
        {0, loss + "<brokerref/></stoploss>", ""},
    };
    for (const auto& c : cases) {
        Harness run;
        run.SetRefLength(c.length);
        run.sender.reply = Accept(42);
        const std::string answer = run.NewStop(kShareHead + c.xml);
        if (!c.refusal.empty()) {
            EXPECT_EQ(answer, Fail(c.refusal)) << c.xml;
            // A refused case has sent nothing, so Sent below would throw.
            continue;
        }
        EXPECT_EQ(answer, Accepted(42)) << c.xml;
        const CStopBody& s = run.Sent();
        // No case has both parts, so the stop-loss flag is enough to pick the reference that was
        // sent.
        const std::string& sent = s.slPresent ? s.slBrokerRef : s.tpBrokerRef;
        // Looks for the reference between its tags, so one that was shortened on the way is not
        // found even though it is part of the original.
        EXPECT_NE(c.xml.find(">" + sent + "<"), std::string::npos) << c.xml << " sent " << sent;
        // With notes mode off the reference travels in the stop itself and must not be noted a
        // second time.
        EXPECT_TRUE(run.notes.empty());
    }
}

TEST(StopOrderCommands, NotesModeKeepsTheReferencesAsNotesOnly) {
    // Thirty characters exceed the 20 that can be sent, so acceptance of this stop shows that the
    // length check does not apply when references are only noted.
    const std::string xml = kShareHead +
                            "<stoploss><activationprice>1</activationprice><bymarket/><quantity>1</quantity>"
                            "<brokerref>" +
                            std::string(30, 'S') +
                            "</brokerref></stoploss><takeprofit><activationprice>2</activationprice>"
                            "<quantity>1</quantity><brokerref>TP</brokerref></takeprofit>";
    {  // Any length, never sent, noted under the stop's id once accepted.
        Harness run;
        run.notesOn = true;
        run.sender.reply = Accept(42);
        EXPECT_EQ(run.NewStop(xml), Accepted(42));
        EXPECT_EQ(run.Sent().slBrokerRef, "");
        EXPECT_EQ(run.Sent().tpBrokerRef, "");
        // Both references are noted under the one id of the stop, the stop-loss first.
        EXPECT_EQ(run.notes, (std::vector<std::string>{"42 " + std::string(30, 'S'), "42 TP"}));
    }
    {  // A refused stop leaves no note.
        Harness run;
        run.notesOn = true;
        TransactionReply r;
        // Status 1 is a refusal, so there is no id under which a note could be kept.
        r.status = 1;
        run.sender.reply = r;
        run.NewStop(xml);
        EXPECT_TRUE(run.notes.empty());
    }
}

TEST(StopOrderCommands, Answers) {
    const std::string xml = kShareHead + kLoss;
    {  // Id 0 is an id: a success, never a failure the client may send again.
        Harness run;
        run.sender.reply = Accept(0);
        EXPECT_EQ(run.NewStop(xml), Accepted(0));
    }
    {  // Nothing came back.
        Harness run;
        // There is neither a reply nor a reason from the sender, which leaves only the general
        // text.
        run.sender.reply.reset();
        EXPECT_EQ(run.NewStop(xml), Fail("Unknown error"));
    }
    {  // The trade client's reason when it knows one.
        Harness run;
        // Replaces the kit's sender by one that records the stop, gives a reason and returns no
        // reply, which is how a stop turned down before any answer from the server looks to the
        // command.
        struct Refusing final : FakeSender {
            std::optional<TransactionReply> Transact(CTransaction& t, std::string& failure) override {
                sent.push_back(t);
                failure = "RQ_TRANSACT TRN_STOP refused: stop-loss broker reference is longer than 20 characters";
                return std::nullopt;
            }
        } refusing;
        // The environment is put together by hand because the harness would pass its own sender.
        // It still borrows the harness's cache, so run has to outlive the call.
        const OrderCommandEnv env{run.f.cache, refusing, false, {}, {}};
        TiXmlDocument doc;
        doc.Parse(("<command>" + xml + "</command>").c_str());
        std::string output;
        EXPECT_FALSE(NewStopOrder(*doc.RootElement(), env, output));
        // The reason must come back word for word and in place of the general text. It has no
        // result element around it, since the handler is called without the framing.
        EXPECT_EQ(output, "RQ_TRANSACT TRN_STOP refused: stop-loss broker reference is longer than 20 characters");
    }
    {  // The server's refusal in its words, the figures as the reply holds them; escaped.
        Harness run;
        TransactionReply r;
        r.status = 9;
        r.figureA = 999;
        // The order asks for 10 lots, yet the expected text is built from 999 and 250 alone: the
        // command shows the figures it received and does not work out its own.
        r.figureB = 250;
        run.sender.reply = r;
        std::string expected;
        GetTransactionResultText(expected, 9, 0, 999, 250, "", 0);
        EXPECT_EQ(run.NewStop(xml), Fail(expected));
        // This status shows the message sent with the reply. The figures from the first half stay
        // in place and are passed along again.
        r.status = 30;
        r.message = "<b>no</b>";
        // The sender holds a copy of the reply, so changes to r count only after it is assigned
        // again.
        run.sender.reply = r;
        GetTransactionResultText(expected, 30, 0, 999, 250, "<b>no</b>", 0);
        const std::string answer = run.NewStop(xml);
        EXPECT_EQ(answer, Fail(expected));
        // Checked apart from the comparison above, so that a helper leaving markup unescaped in
        // the same way as the command would not go unnoticed.
        EXPECT_EQ(answer.find("<b>"), std::string::npos) << answer;
    }
    // An exception inside: logged once under the command's name, a plain failure.
    ExpectExceptionLoggedOnce("newstoporder", NewStopOrder, xml);
}

TEST(StopOrderCommands, CancelStopOrder) {
    Harness run;
    // Cancelling needs no cache, only the kind of transaction and the sender. Every call parses
    // its own document but shares the one harness, so the recorded cancels add up through the
    // test.
    const auto cancel = [&](const std::string& inner) {
        TiXmlDocument doc;
        doc.Parse(("<command id=\"cancelstoporder\">" + inner + "</command>").c_str());
        std::string output;
        return Harness::Answer(CancelByTransactionId(*doc.RootElement(), TRN_CANCELSTOP, run.sender, output), output);
    };
    EXPECT_EQ(cancel(""), Fail("You have to specify transactionid."));
    EXPECT_EQ(cancel("<transactionid>-5</transactionid>"), Fail("Transaction identifier have to be a number."));
    // One above the largest 32-bit id; cut to 32 bits it would become 0, which counts as an id
    // elsewhere.
    EXPECT_EQ(cancel("<transactionid>4294967296</transactionid>"), Fail("Wrong transactionid value."));
    // Covers all three refusals above at once, because the harness is shared.
    EXPECT_TRUE(run.sender.cancels.empty());

    EXPECT_EQ(cancel("<transactionid>42</transactionid>"), "<result success=\"true\"/>");
    ASSERT_EQ(run.sender.cancels.size(), 1u);
    EXPECT_EQ(run.sender.cancels[0].kind, TRN_CANCELSTOP);
    EXPECT_EQ(run.sender.cancels[0].transactionId, 42u);
    // The XML has no tag for a cancel, so -1 goes out in its place.
    EXPECT_EQ(run.sender.cancels[0].tag, -1);

    // A negative code with a text fails the command, and the text reaches the client as it is,
    // without the number.
    run.sender.cancelMove = CancelMoveOutcome{-2005, "{8} Invalid parameter 'TransactionID'.", 0};
    EXPECT_EQ(cancel("<transactionid>7</transactionid>"), Fail("{8} Invalid parameter 'TransactionID'."));
    run.sender.cancelMove = CancelMoveOutcome{-2000, "", 0};
    // With no text to show, the answer leaves the message element out instead of sending an empty
    // one or the general text.
    EXPECT_EQ(cancel("<transactionid>7</transactionid>"), "<result success=\"false\"/>");
}
