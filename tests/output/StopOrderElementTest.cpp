// The `stoporder` element of the `orders` message: the cached stop order field
// by field in its order, the stop-loss and take-profit parts in their price and
// percentage forms, the state and result texts, the moments with and without
// utc_time, which changes get an element, the marks each change leaves, and
// texts from the server that would break the message.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/OrderOps.h"
#include "cache/stores/TSCache.h"
#include "common/ErrorTexts.h"
#include "common/ProcessSwitches.h"
#include "model/FixedChars.h"
#include "output/BatchOutput.h"
#include "output/HostileTexts.h"
#include "output/MarketFixture.h"
#include "output/OrdersKit.h"
#include "output/OrdersMessage.h"
#include "output/StopOrderElement.h"
#include "output/Support.h"
#include "support/AccountRecords.h"

using namespace qxa;
using namespace qxa::test;

namespace {

// Ids under which the fixture stores the clients. The codes in quotes are what the client element
// shows, so a test compares with "C2" and not with 2.
constexpr uint32_t kPlainClient = 1;     // "C1", no union
constexpr uint32_t kUnionClient = 2;     // "C2", union 7 "U7"
// Seconds since 1970. The moments in BondStop are offsets from it: 90 seconds earlier reads
// 23:30:00 and 60 seconds later 23:32:30.
constexpr int32_t kMoment = 1234567890;  // 13.02.2009 23:31:30

using StopsHost = AccountMarksHost;

// The market fixture's cache with one client outside a union and one inside, so both the empty and
// the filled union element can be produced, and a union mark can be told from none.
struct StopsCache : MarketCache {
    StopsCache() {
        cache.Write([](CacheStores& s) {
            PutUnion(s, 7, accounttest::Union("U7"));
            PutClient(s, accounttest::Client(kPlainClient, "C1"));
            PutClient(s, accounttest::Client(kUnionClient, "C2", 7));
        });
    }
    // A stop order has to be stored before its change is sent: the element is written from the
    // cached record, and a change whose id is not cached ends in the log instead. Storing the same
    // id again replaces the state that the next message shows.
    void Put(const CTradeStop& stop) {
        cache.Write([&](CacheStores& s) { SetStopOrder(s, stop, 0, nullptr); });
    }
    void Put(const CTradeOrder& order) {
        cache.Write([&](CacheStores& s) { PutOrder(s, 0, order, ""); });
    }
    CTSCache& operator*() { return cache; }
};

// Sets the process-wide language of the texts for one test. The old value is read in the
// initialiser, before the body overwrites it, and put back in the destructor, so a failed ASSERT
// that returns early still restores it. It must be a named local: a temporary would restore the
// language at once.
struct LanguageScope {
    explicit LanguageScope(uint32_t v) : saved(LanguageSwitch.load()) { LanguageSwitch = v; }
    ~LanguageScope() { LanguageSwitch = saved; }
    uint32_t saved;
};

// A watching stop order on the bond (3 decimals) of the union client, with both parts.
CTradeStop BondStop(uint32_t transactionId = 501) {
    // Prices are whole numbers in units of the security's last decimal, so with three decimals the
    // level 101250 reads 101.25 and the activation 99500 reads 99.5.
    CTradeStop s;
    s.kind = 20;
    s.transactionId = transactionId;
    s.activeOrderNo = 7001;
    s.allTradeNo = 8001;
    s.status = 1;
    s.stateFlags = 8;
    s.acceptTime = kMoment - 90;
    s.extremum = 101500;
    s.level = 101250;
    SetFixedChars(s.author, "trader");
    SetFixedChars(s.canceller, "boss");
    CStopBody& b = s.body;
    b.secId = kBond;
    b.boardId = 3;
    b.client = kUnionClient;
    b.buySell = 'S';
    b.validBefore = kMoment + 60;
    b.linkedOrderNo = 9001;
    b.expDate = kMoment;
    b.slPresent = 1;
    b.slActivationPrice = 99500;
    b.slOrderPrice = 99000;
    b.slQuantity = 10;
    // Together with the flags of the other part this covers both readings of a quantity: 10 in
    // lots stays 10, while the take-profit's 2500 without the flag is hundredths of a percent and
    // reads 25.0%.
    b.slQuantityInLots = 1;
    b.slGuardTime = 60;
    b.slUseCredit = 1;
    b.slBrokerRef = "slref";
    b.tpPresent = 1;
    b.tpActivationPrice = 102000;
    b.tpCorrection = 250;
    // Set, the flag makes the correction a price, so 250 reads 0.25 on the bond. The spread's flag
    // below is clear, so its 50 is a percentage and reads 0.5%.
    b.tpCorrectionFlag = 1;
    b.tpQuantity = 2500;
    b.tpQuantityInLots = 0;
    b.tpGuardTime = 120;
    b.tpBrokerRef = "tpref";
    b.tpGuardSpread = 50;
    b.tpGuardSpreadFlag = 0;
    return s;
}

// A stop order with nothing but what every element shows: the share (2
// decimals) of the plain client, no parts, no moments.
CTradeStop BareStop(uint32_t transactionId = 601) {
    // Tests take this as the neutral start and set only the fields they are about. Adding a field
    // here would put an element into each expected text built on it, and the slices cut between
    // neighbouring tags would no longer match.
    CTradeStop s;
    s.kind = 20;
    s.transactionId = transactionId;
    s.status = 1;
    s.stateFlags = 8;
    s.body.secId = kShare;
    s.body.boardId = 1;
    s.body.client = kPlainClient;
    s.body.buySell = 'B';
    return s;
}

// The change that announces a stop order in a batch. The kind is assigned after FromStop so that
// the argument stands whatever the stop order itself carries.
COrderChange Change(const CTradeStop& stop, uint8_t kind = 20) {
    COrderChange c;
    c.FromStop(stop);
    c.kind = kind;
    return c;
}

// Runs the whole path for one stop order: store it, send its change, strip the message down to the
// element. Cache and host are new on each call, so nothing passes from one call to the next but
// the process-wide switches for language and milliseconds, which a test has to fix itself when its
// expected text depends on them.
std::string ElementOf(const CTradeStop& stop, bool utcTime = false) {
    StopsCache c;
    c.Put(stop);
    StopsHost host;
    host.utcTime = utcTime;
    return Element(Send(host, *c, {Change(stop)}));
}

// The part from "<name " to its closing tag.
std::string Part(const std::string& element, const std::string& name) {
    // The space after the name means that only a tag with attributes is found, which holds for
    // both parts because each opens with usecredit. An absent part gives "(none)", so absence can
    // be compared like any other text.
    const size_t from = element.find("<" + name + " ");
    if (from == std::string::npos) return "(none)";
    const std::string close = "</" + name + ">";
    const size_t to = element.find(close, from);
    return element.substr(from, to + close.size() - from);
}

TEST(StopOrderElement, FieldsInTheirOrder) {
    // Both switches are fixed because the whole text is compared: with milliseconds on, the
    // moments would end in .000, and the state texts follow the language.
    MillisecondsScope ms(false);
    LanguageScope english(1);
    // The full comparison pins the order of the elements as well as their values. A price loses
    // its trailing zeros but keeps one decimal, so 99000 gives 99.0. A stop order that was not
    // withdrawn still gets withdrawtime, with a plain 0. The bare stop order after it shows that
    // union and author stay as empty elements, while numbers and moments that are zero are
    // dropped.
    EXPECT_EQ(ElementOf(BondStop()),
              "<stoporder transactionid=\"501\"><activeorderno>7001</activeorderno><secid>40</secid>"
              "<union>U7</union><board>TQOB</board><seccode>OFZ</seccode><client>C2</client>"
              "<buysell>S</buysell><canceller>boss</canceller><alltradeno>8001</alltradeno>"
              "<validbefore>13.02.2009 23:32:30</validbefore><author>trader</author>"
              "<accepttime>13.02.2009 23:30:00</accepttime><linkedorderno>9001</linkedorderno>"
              "<expdate>13.02.2009 23:31:30</expdate><status>watching</status>"
              "<stoploss usecredit=\"yes\"><activationprice>99.5</activationprice><guardtime>00:01:00</guardtime>"
              "<brokerref>slref</brokerref><quantity>10</quantity><orderprice>99.0</orderprice></stoploss>"
              "<takeprofit usecredit=\"no\"><activationprice>102.0</activationprice><guardtime>00:02:00</guardtime>"
              "<brokerref>tpref</brokerref><quantity>25.0%</quantity><extremum>101.5</extremum>"
              "<level>101.25</level><correction>0.25</correction><guardspread>0.5%</guardspread></takeprofit>"
              "<withdrawtime>0</withdrawtime></stoporder>");
    // Nothing optional: the element ends with the withdrawal after the state.
    EXPECT_EQ(ElementOf(BareStop()),
              "<stoporder transactionid=\"601\"><secid>10</secid><union></union><board>TQBR</board>"
              "<seccode>SBER</seccode><client>C1</client><buysell>B</buysell><author></author>"
              "<status>watching</status><withdrawtime>0</withdrawtime></stoporder>");
}

struct PartCase {
    const char* name;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing.
    void (*change)(CStopBody&);
    const char* part;  // "stoploss" or "takeprofit"
    std::string expected;
};

// Each case starts from the bare stop order on the share, so prices have two decimals and just one
// part is present.
TEST(StopOrderElement, PartsInPriceAndPercentForms) {
    const PartCase cases[] = {
        {"TakeProfitCorrectionInPercent",
         [](CStopBody& b) {
             b.tpPresent = 1;
             b.tpActivationPrice = 12345;
             b.tpQuantity = 3;
             b.tpQuantityInLots = 1;
             // The correction's flag is left clear, so 150 hundredths of a percent read 1.5%,
             // while the price 12345 reads 123.45. No spread is set, and the expected text has no
             // guardspread.
             b.tpCorrection = 150;
         },
         "takeprofit",
         "<takeprofit usecredit=\"no\"><activationprice>123.45</activationprice><quantity>3</quantity>"
         "<correction>1.5%</correction></takeprofit>"},
        {"TakeProfitByMarketHasNoSpread",
         [](CStopBody& b) {
             b.tpPresent = 1;
             // By market, bymarket takes the place of the spread, so the 5 set below must not
             // appear. The correction stays, as a price here: 7 reads 0.07. A quantity of zero is
             // written as 0 and not left out.
             b.tpByMarket = 1;
             b.tpUseCredit = 1;
             b.tpCorrection = 7;
             b.tpCorrectionFlag = 1;
             b.tpGuardSpread = 5;
             b.tpQuantityInLots = 1;
         },
         "takeprofit",
         "<takeprofit usecredit=\"yes\"><activationprice>0.0</activationprice><quantity>0</quantity>"
         "<correction>0.07</correction><bymarket/></takeprofit>"},
        {"TakeProfitSpreadInPrice",
         [](CStopBody& b) {
             b.tpPresent = 1;
             b.tpGuardSpread = 125;
             // With the flag the spread is a price, so 125 reads 1.25. The correction was not
             // touched and still appears, as 0.0%, unlike a spread of zero, which gets no element.
             // The sign of the quantity is kept: -2500 reads -25.0%.
             b.tpGuardSpreadFlag = 1;
             b.tpQuantity = -2500;
         },
         "takeprofit",
         "<takeprofit usecredit=\"no\"><activationprice>0.0</activationprice><quantity>-25.0%</quantity>"
         "<correction>0.0%</correction><guardspread>1.25</guardspread></takeprofit>"},
        {"StopLossQuantityInPercent",
         [](CStopBody& b) {
             b.slPresent = 1;
             // Without the lots flag 2500 means 25.0%. The next case sets the flag on the same
             // number and gets 2500.
             b.slQuantity = 2500;
             b.slActivationPrice = 10000;
             b.slOrderPrice = 9950;
         },
         "stoploss",
         "<stoploss usecredit=\"no\"><activationprice>100.0</activationprice><quantity>25.0%</quantity>"
         "<orderprice>99.5</orderprice></stoploss>"},
        {"StopLossQuantityInLotsByMarket",
         [](CStopBody& b) {
             b.slPresent = 1;
             b.slQuantity = 2500;
             b.slQuantityInLots = 1;
             b.slByMarket = 1;
             // A price is set on purpose: by market it must give way to bymarket and not show up
             // as orderprice.
             b.slOrderPrice = 9950;
         },
         "stoploss",
         "<stoploss usecredit=\"no\"><activationprice>0.0</activationprice><quantity>2500</quantity>"
         "<bymarket/></stoploss>"},
        // Every digit of a large figure, never a rounded form.
        {"LargeFiguresKeepTheirDigits",
         [](CStopBody& b) {
             b.slPresent = 1;
             // The two ends of the 32-bit range. The lower one has no positive counterpart in 32
             // bits, so code that negates it before splitting off the decimals would overflow. The
             // quantity 123456789 has more digits than the six a stream prints for a double by
             // default.
             b.slActivationPrice = INT32_MAX;
             b.slOrderPrice = INT32_MIN;
             b.slQuantity = 123456789;
         },
         "stoploss",
         "<stoploss usecredit=\"no\"><activationprice>21474836.47</activationprice>"
         "<quantity>1234567.89%</quantity><orderprice>-21474836.48</orderprice></stoploss>"},
    };
    for (const PartCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Built anew for each case, so the flags one case sets cannot leak into the next.
        CTradeStop stop = BareStop();
        k.change(stop.body);
        const std::string element = ElementOf(stop);
        EXPECT_EQ(Part(element, k.part), k.expected) << element;
        // The part that was not asked for must be absent altogether, not written empty.
        EXPECT_EQ(Part(element, std::string(k.part) == "stoploss" ? "takeprofit" : "stoploss"), "(none)");
        // The parts come between the state and the withdrawal.
        EXPECT_LT(element.find("</status>"), element.find("<" + std::string(k.part) + " "));
        EXPECT_LT(element.find("</" + std::string(k.part) + ">"), element.find("<withdrawtime>"));
    }
}

TEST(StopOrderElement, NumbersWithAllTheirDigits) {
    // The id lies above the signed 32-bit maximum: printed as signed it would read -1294967296.
    CTradeStop stop = BareStop(3000000000u);
    // A double cannot hold this value exactly, so the digits survive only if the number stays an
    // integer all the way to the text.
    stop.activeOrderNo = INT64_MAX;
    stop.allTradeNo = 1234567890123LL;
    // A negative number is shown too, so the element is left out for zero and not for everything
    // below one.
    stop.body.linkedOrderNo = -5;
    const std::string element = ElementOf(stop);
    // The id as the stop-order commands take it back.
    EXPECT_EQ(element.rfind("<stoporder transactionid=\"3000000000\">", 0), 0u) << element;
    EXPECT_EQ(Field(element, "activeorderno"), "9223372036854775807");
    EXPECT_EQ(Field(element, "alltradeno"), "1234567890123");
    EXPECT_EQ(Field(element, "linkedorderno"), "-5");
}

// The field has three meanings: a positive value is a moment, -1 gives an empty element, and zero
// gives no element at all.
TEST(StopOrderElement, ValidBeforeByItsSign) {
    MillisecondsScope ms(false);
    const std::pair<int32_t, std::string> cases[] = {
        {kMoment, "<validbefore>13.02.2009 23:31:30</validbefore>"},
        {-1, "<validbefore></validbefore>"},
        {0, ""},
    };
    for (const auto& [moment, expected] : cases) {
        CTradeStop stop = BareStop();
        stop.body.validBefore = moment;
        const std::string element = ElementOf(stop);
        const std::string after = "</buysell>";
        const size_t from = element.find(after) + after.size();
        // Compares everything between buysell and author. The bare stop order has neither a
        // canceller nor a trade number, which would otherwise stand in this stretch, so the slice
        // is exactly the validbefore element or nothing.
        EXPECT_EQ(element.substr(from, element.find("<author>") - from), expected) << element;
    }
}

// Only moments move to UTC: guard times are lengths of time, and the expiry date is shown as
// stored.
TEST(StopOrderElement, MomentsInUtcAreTheServersButGuardTimesAndExpiry) {
    MillisecondsScope ms(false);
    StopsCache c;
    c.cache.Write([](CacheStores& s) {
        // Three hours, so the stored 23:32:30 must read 20:32:30 in UTC. The security gets a
        // different offset of one hour, and were it used as well or instead, the expected times
        // would not come out.
        s.session.zoneOffset = 10800;
        s.securities.Get(kBond)->m_timeOffset = 3600;
    });
    CTradeStop stop = BondStop();
    // Needed here, as a withdrawal time of zero is written as 0 and would show no shift.
    stop.withdrawTime = kMoment;
    c.Put(stop);
    StopsHost utc;
    utc.utcTime = true;
    const std::string shifted = Element(Send(utc, *c, {Change(stop)}));
    EXPECT_EQ(Field(shifted, "validbefore"), "13.02.2009 20:32:30");
    EXPECT_EQ(Field(shifted, "accepttime"), "13.02.2009 20:30:00");
    EXPECT_EQ(Field(shifted, "withdrawtime"), "13.02.2009 20:31:30");
    EXPECT_EQ(Field(shifted, "expdate"), "13.02.2009 23:31:30");
    EXPECT_EQ(Field(Part(shifted, "stoploss"), "guardtime"), "00:01:00");
    EXPECT_EQ(Field(Part(shifted, "takeprofit"), "guardtime"), "00:02:00");

    // The same cache, with both offsets still set, read by a host that does not ask for UTC: the
    // moments come out as stored, so the shift depends on the host and not on the cache.
    StopsHost local;
    const std::string plain = Element(Send(local, *c, {Change(stop)}));
    EXPECT_EQ(Field(plain, "withdrawtime"), "13.02.2009 23:31:30");
    EXPECT_EQ(Field(plain, "accepttime"), "13.02.2009 23:30:00");
}

// The stored moments are whole seconds, so the fraction can only be .000. The expiry date gets it
// as well, although it takes no part in the UTC shift.
TEST(StopOrderElement, MillisecondsOnShowZeroMilliseconds) {
    MillisecondsScope ms(true);
    CTradeStop stop = BondStop();
    stop.withdrawTime = kMoment;
    const std::string element = ElementOf(stop);
    EXPECT_EQ(Field(element, "withdrawtime"), "13.02.2009 23:31:30.000");
    EXPECT_EQ(Field(element, "accepttime"), "13.02.2009 23:30:00.000");
    EXPECT_EQ(Field(element, "expdate"), "13.02.2009 23:31:30.000");
}

// One row gives the stored state and the texts it must produce. The server text, when there is
// one, is expected as the result in place of the built-in text for the state.
struct StateCase {
    uint8_t status;
    uint8_t stateFlags;
    uint8_t resultCode;
    const char* server;
    const char* statusText;
    const char* result;  // null: no result element
};

TEST(StopOrderElement, EachStateWithItsTexts) {
    // The built-in texts depend on the language, so the table holds only for this setting.
    LanguageScope english(1);
    // Status 4 and status 6 appear with and without a server text to show which wins: "no money"
    // is passed on as it is, while an empty text with code 12 falls back to the one numbered 36.
    // Status 9 appears twice as well: with flags 4 it has a result, and with 16 added it has none,
    // though its status text stays the same.
    const StateCase cases[] = {
        {1, 8, 0, "", "watching", nullptr},
        {2, 4, 0, "", "disabled", "{37} Order is cancelled"},
        {3, 4, 0, "", "expired", "{38} Order timed out."},
        {4, 4, 30, "no money", "denied", "no money"},
        {4, 4, 12, "", "denied", "{36} Invalid request format."},
        {5, 4, 0, "", "erorr: unknown stop status", "{50} Undetermined order state."},
        {6, 4, 0, "bad price", "rejected", "bad price"},
        {6, 4, 0, "", "rejected", "{40} Order rejected by Exchange."},
        {7, 4, 0, "", "failed", "{41} Order watching period is over."},
        {8, 4, 0, "", "erorr: unknown stop status", "{50} Undetermined order state."},
        {9, 4, 0, "", "cancelled", "{42} Order is cancelled."},
        {15, 8, 0, "", "linkwait", "{48} Awaiting for linked order."},
        {16, 1, 0, "", "sl_guardtime", "{43} SL: protection time."},
        {17, 2, 0, "", "sl_executed", "{44} SL executed."},
        {18, 1, 0, "", "sl_forwarding", nullptr},
        {19, 1, 0, "", "tp_guardtime", "{45} TP: protection time."},
        {20, 2, 0, "", "tp_executed", "{46} TP executed."},
        {21, 1, 0, "", "tp_correction", "{47} TP: correction mode."},
        {22, 1, 0, "", "tp_forwarding", nullptr},
        {23, 1, 0, "", "tp_correction_guardtime", "{49} TP: correction mode, protection time."},
        // A transaction under way: no text for the state.
        {9, 4 | 16, 0, "", "cancelled", nullptr},
    };
    for (const StateCase& k : cases) {
        // Widened to unsigned because a uint8_t is streamed as a character, and these values would
        // print as control characters.
        SCOPED_TRACE(unsigned{k.status});
        CTradeStop stop = BareStop();
        stop.status = k.status;
        stop.stateFlags = k.stateFlags;
        stop.resultCode = k.resultCode;
        stop.result = k.server;
        const std::string element = ElementOf(stop);
        EXPECT_EQ(Field(element, "status"), k.statusText);
        if (k.result) {
            EXPECT_EQ(Field(element, "result"), k.result);
            // The result follows the withdrawal directly, so it is the last thing in the element
            // when there is one.
            EXPECT_NE(element.find("</withdrawtime><result>"), std::string::npos) << element;
        } else {
            EXPECT_EQ(Field(element, "result"), "(none)");
        }
        // The closing tag is 12 characters long, so this checks that nothing comes after it.
        EXPECT_EQ(element.substr(element.size() - 12), "</stoporder>");
    }
}

// A side that was never set is a zero byte. Written raw, it would end the message early for a
// reader that takes it as a C string, so it has to become the digit 0. The other rows show
// escaping and the replacement of a control character.
TEST(StopOrderElement, SideLetterZeroIsTheCharacterZero) {
    const std::pair<char, std::string> cases[] = {{0, "0"}, {'S', "S"}, {'&', "&amp;"}, {'\x02', "?"}};
    for (const auto& [side, shown] : cases) {
        StopsCache c;
        CTradeStop stop = BareStop();
        stop.body.buySell = side;
        c.Put(stop);
        StopsHost host;
        const auto texts = Send(host, *c, {Change(stop)});
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].find('\0'), std::string::npos);
        EXPECT_EQ(Field(texts[0], "buysell"), shown);
        // Building a string from c_str() stops at the first zero byte, so equality means the
        // message has none inside.
        EXPECT_EQ(std::string(texts[0].c_str()), texts[0]);
    }
}

TEST(StopOrderElement, KindsTwentyAndTwentyThreeOncePerBatchInTheFinalState) {
    StopsCache c;
    CTradeStop stop = BareStop();
    c.Put(stop);
    // Taken while the stop order is still watching. The cache moves on to status 17 below, yet the
    // message must show the later state, because the change only names the stop order and the
    // cache supplies its contents.
    const COrderChange placed = Change(stop);
    stop.status = 17;
    stop.stateFlags = 2;
    c.Put(stop);
    CTradeStop other = BareStop(602);
    c.Put(other);
    // An order of the same id is written besides the stop order.
    CTradeOrder order;
    order.kind = 1;
    // The same number as the first stop order. Being written once per batch is counted apart for
    // orders and stop orders, so neither may suppress the other.
    order.transactionId = 601;
    order.status = 8;
    order.body.secId = kShare;
    order.body.boardId = 1;
    order.body.client = kPlainClient;
    order.body.buySell = 'B';
    c.Put(order);
    COrderChange orderChange;
    MakeOrderChange(orderChange, order);

    StopsHost host;
    // Stop order 601 is named twice, by kind 20 and by kind 23, and 602 by kind 23 alone, so both
    // kinds lead to an element and the repeat adds nothing.
    const auto texts = Send(host, *c, {placed, Change(stop, 23), Change(other, 23), orderChange});
    ASSERT_EQ(texts.size(), 1u);
    const std::string& t = texts[0];
    // First and last occurrence coincide when there is just one. They would also coincide if the
    // text were absent, so the next check is needed: sl_executed can come only from 601.
    EXPECT_EQ(t.find("<stoporder transactionid=\"601\">"), t.rfind("<stoporder transactionid=\"601\">")) << t;
    EXPECT_NE(t.find("<status>sl_executed</status>"), std::string::npos) << t;
    // Only the other stop order is still watching.
    EXPECT_EQ(t.find("<status>watching</status>"), t.rfind("<status>watching</status>")) << t;
    EXPECT_NE(t.find("<stoporder transactionid=\"602\">"), std::string::npos) << t;
    EXPECT_NE(t.find("<order transactionid=\"601\">"), std::string::npos) << t;
    EXPECT_TRUE(host.logged.empty());

    // The next batch writes it again.
    StopsHost next;
    EXPECT_EQ(Send(next, *c, {placed}).size(), 1u);
}

// A stop order can fail at three points: it is not in the cache itself, its security is not, or
// its client is not. Each failure is logged and the loop goes on with the next change.
TEST(StopOrderElement, ChangesThatCannotBeWrittenAreLoggedAndPassedOver) {
    StopsCache c;
    c.Put(BareStop());
    CTradeStop noSecurity = BareStop(602);
    noSecurity.body.secId = kUnknown;
    c.Put(noSecurity);
    CTradeStop noClient = BareStop(603);
    noClient.body.client = 55;
    c.Put(noClient);
    COrderChange notHeld = Change(BareStop(999));
    StopsHost host;
    // The good stop order stands between the bad ones, so the test shows both that earlier
    // failures do not stop it and that a later one does not take the message away.
    const auto texts = Send(host, *c, {notHeld, Change(noSecurity), Change(BareStop()), Change(noClient, 23)});
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].find("<stoporder "), texts[0].rfind("<stoporder ")) << texts[0];
    ASSERT_EQ(host.logged.size(), 3u);
    const std::string prefix = "Exception: Callback stoporder inner loop; err: ";
    // Compared only up to the colon after the file name, so the line number that follows may
    // change freely.
    EXPECT_EQ(host.logged[0].rfind(prefix + "Can't get stop order from cache; file: SrvDsp:", 0), 0u) << host.logged[0];
    EXPECT_EQ(host.logged[1].rfind(prefix + "Can't get security from cache matchind updated order; file: SrvDsp:", 0),
              0u)
        << host.logged[1];
    EXPECT_EQ(host.logged[2].rfind(prefix + "Can't get a client in callback order (order_id=603, cln_id=55, "
                                            "transtype=23); file: SrvDsp:",
                                   0),
              0u)
        << host.logged[2];
    // The client of the stop order that was written gets its mark; the unknown client 55 leaves
    // none.
    EXPECT_EQ(host.reports, std::set<uint32_t>{kPlainClient});

    StopsHost failing;
    // When no change can be written, no message goes out, not even an empty orders wrapper.
    EXPECT_TRUE(Send(failing, *c, {notHeld}).empty());
    EXPECT_EQ(failing.logged.size(), 1u);
}

// Writing a stop order leaves marks on the host for later work. The table gives the expected
// marks: reports by client id, marked by client code, touched by union id.
TEST(StopOrderElement, PositionsAndUnionsTheStopsMark) {
    struct Case {
        bool autopos;
        uint16_t secId;
        uint16_t board;
        uint32_t client;
        std::set<uint32_t> reports;
        std::vector<std::string> marked;
        std::set<uint32_t> touched;
    };
    const Case cases[] = {
        {false, kShare, 1, kPlainClient, {kPlainClient}, {}, {}},
        {true, kShare, 1, kPlainClient, {kPlainClient}, {}, {}},
        {false, kFuture, 2, kUnionClient, {kUnionClient}, {}, {7}},
        // With autopos the derivatives positions are asked for again instead.
        {true, kFuture, 2, kUnionClient, {}, {"C2"}, {7}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.autopos) + " " + std::to_string(k.secId));
        StopsCache c;
        CTradeStop stop = BareStop();
        stop.body.secId = k.secId;
        stop.body.boardId = k.board;
        // The stop order's body keeps the client id as a signed number, while the marks are
        // compared as unsigned.
        stop.body.client = static_cast<int32_t>(k.client);
        c.Put(stop);
        StopsHost host;
        host.autopos = k.autopos;
        // Checked first, so that the marks compared below belong to an element that was really
        // written.
        ASSERT_EQ(Send(host, *c, {Change(stop)}).size(), 1u);
        EXPECT_EQ(host.reports, k.reports);
        EXPECT_EQ(host.marked, k.marked);
        EXPECT_EQ(host.touched, k.touched);
    }
}

// Every text from the server in the element: still one well-formed message,
// nothing XML forbids, and each text read back as it was stored.
TEST(StopOrderElement, HostileTextsAreEscaped) {
    for (const std::string& text : HostileTexts()) {
        SCOPED_TRACE(text);
        StopsCache c;
        // Replaces the names of the board, security, union and client with the hostile text, since
        // the element takes these from the cache and not from the stop order.
        c.cache.Write([&](CacheStores& s) {
            s.lists.PutBoard(MarketBoardRecord(2, text));
            PutSecurity(s, MarketSecurity(kFuture, kKindFuture, text, 2, 0));
            PutUnion(s, 7, accounttest::Union(text.c_str()));
            PutClient(s, accounttest::Client(kUnionClient, text, 7));
        });
        CTradeStop stop = BondStop();
        stop.body.secId = kFuture;
        stop.body.boardId = 2;
        // Status 6 passes the server text on as the result, which brings the hostile text into
        // that element too.
        stop.status = 6;
        stop.result = text;
        SetFixedChars(stop.author, text);
        SetFixedChars(stop.canceller, text);
        stop.body.slBrokerRef = text;
        stop.body.tpBrokerRef = text;
        c.Put(stop);
        // A second stop order on the same hostile names. Finding it as a sibling after parsing
        // shows that no text in the first closed its element early or swallowed what follows.
        CTradeStop next = BondStop(502);
        next.body.secId = kFuture;
        next.body.boardId = 2;
        c.Put(next);

        StopsHost host;
        const auto texts = Send(host, *c, {Change(stop), Change(next)});
        ASSERT_EQ(texts.size(), 1u);
        const std::string& xml = texts[0];
        EXPECT_FALSE(HasForbiddenControl(xml)) << xml;
        // Declared before the pointers below because it owns the parsed tree: root and the
        // elements under it are valid only while it lives.
        TiXmlDocument doc;
        std::string error;
        const TiXmlElement* root = ParseMessage(doc, xml, error);
        ASSERT_NE(root, nullptr) << error << "\n" << xml;
        EXPECT_STREQ(root->Value(), "orders");
        const TiXmlElement* first = root->FirstChildElement("stoporder");
        ASSERT_NE(first, nullptr) << xml;
        EXPECT_NE(first->NextSiblingElement("stoporder"), nullptr) << xml;
        EXPECT_STREQ(first->Attribute("transactionid"), "501");
        auto field = [&](const char* name) { return TextOf(first->FirstChildElement(name)); };
        // The texts come back cut to the room their fields have: 20 characters for a union, 7 for
        // a board, 25 for a security code, 12 for a client or an author. ReadBack gives the form
        // expected after parsing.
        EXPECT_EQ(field("union"), ReadBack(text.substr(0, 20)));
        EXPECT_EQ(field("board"), ReadBack(text.substr(0, 7)));
        EXPECT_EQ(field("seccode"), text.empty() ? std::string(12, '?') : ReadBack(text.substr(0, 25)));
        EXPECT_EQ(field("client"), ReadBack(text.substr(0, 12)));
        EXPECT_EQ(field("author"), ReadBack(text.substr(0, 12)));
        // An empty canceller gets no element, so there is nothing to compare. The author, by
        // contrast, is always written and is checked even when empty.
        if (!text.empty()) {
            EXPECT_EQ(field("canceller"), ReadBack(text.substr(0, 12)));
        }
        // An empty server text falls back to the built-in one. Only its number is compared, as
        // this test does not fix the language.
        const std::string result = text.empty() ? "{40} " : ReadBack(text);
        EXPECT_EQ(field("result").rfind(result, 0), 0u) << field("result");
        for (const char* part : {"stoploss", "takeprofit"}) {
            const TiXmlElement* p = first->FirstChildElement(part);
            ASSERT_NE(p, nullptr) << part;
            if (!text.empty()) {
                EXPECT_EQ(TextOf(p->FirstChildElement("brokerref")), ReadBack(text)) << part;
            }
        }
    }
}

// In the batch: the orders message carries the stop orders, even when no
// ordinary order changed.
TEST(StopOrderElement, InTheBatchAsPartOfTheOrdersMessage) {
    StopsCache c;
    c.Put(BareStop());
    StopsHost host;
    CBatchOutput output(host, *c);
    CMainData batch;
    // The change that cannot be written comes first, so the message must still open with 601
    // directly after the wrapper, with no trace of 999 but the one log entry.
    batch.m_Orders = {Change(BareStop(999)), Change(BareStop())};
    output.OnCallbackAtom(batch, 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text.rfind("<orders><stoporder transactionid=\"601\">", 0), 0u);
    EXPECT_EQ(host.messages[0].kind, kOrdersMessageKind);
    ASSERT_EQ(host.logged.size(), 1u);
    EXPECT_NE(host.logged[0].find("Can't get stop order from cache"), std::string::npos);
}

}  // namespace
