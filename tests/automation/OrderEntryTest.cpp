// Order entry of an automation host on a cache filled by hand: every refusal
// with its text and nothing sent, what an accepted order, stop order, cancel
// or move carries to the server, and the results of the server's answers.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <mutex>

#include "Scripted.h"
#include "automation/OrderEntryApi.h"
#include "automation/OrderEntryShared.h"
#include "automation/OrderEntryVariant.h"
#include "cache/Securities.h"
#include "cache/ops/SecurityOps.h"
#include "common/DateTime.h"
#include "common/ErrorTexts.h"
#include "model/FixedChars.h"
#include "model/TradeCodes.h"
#include "platform/CodePage.h"
#include "testserver/TradingRequest.h"

using namespace autotest;
using namespace qxa::automation;

namespace {

// Tests the plain and the host-value forms of order entry between a hand-filled client cache and a
// scripted server. FillCache makes securities that differ in what they admit, and Acceptor, at the
// server's end, records the requests it reads and hands out ids. The OrderEntry fixture joins the
// two and supplies a valid order, which the tests then alter. A refusal is judged by its code, its
// text and the absence of a recorded request; an accepted order by the fields Acceptor read.
// VariantEntry repeats this for the host-value forms, whose texts are Russian and carry the
// values.
constexpr uint16_t kShare = 1;    // SBER, market 1: TQBR (band step) and SMAL (step 5), 2 decimals
constexpr uint16_t kFuture = 2;   // RIZ6, market 4: FUTS, no decimals, step 10
constexpr uint16_t kDormant = 3;  // DEAD: no trading
constexpr uint16_t kLimit = 4;    // LIMT: no market orders
constexpr uint32_t kClient = 1;   // C1, routing scheme 1 (DIRECT is venue 7)

// The four securities differ so that a refusal can be traced to one property. Changing a status,
// step or option here changes which check answers first in the refusal tables below.
void FillCache(CacheStores& s) {
    test::FillLists(s);
    CSecType shares;
    shares.id = 0;
    // With the two-character code C1 this leaves 8 - 2 = 6 characters, so "REFERENCE-TEXT" goes
    // out as "REFERE".
    shares.flag = -8;  // eight characters less the client's code
    s.lists.PutSecType(shares);

    // The two boards treat the same price differently. 1.01 passes on TQBR, whose step depends on
    // the price (150.25 is refused there), but on SMAL it is 101 units, no multiple of the step of
    // 5.
    CSecurityData share = test::Record(kShare, 1, "SBER", "Sber", {1, 2});
    // The future gets no such option, which is why fill-or-kill is refused on it and accepted on
    // the share.
    share.m_orderOptions = kAdmitsFillOrKill;
    // This lets a buy keep its credit flag; the credit test clears it again to see the flag
    // dropped.
    share.m_status2 = kStatus2Margin;
    share.MutablePits()[1].minStep = 5;
    CSecurityData future = test::Record(kFuture, 4, "RIZ6", "RTS", {4});
    future.m_bySecType = kKindFuture;
    // With no decimals a price is sent as it stands: 120 is 120 units, 12.5 has a digit too many,
    // and 125 is whole but off the step of 10.
    future.MutablePits()[0].decimals = 0;
    future.MutablePits()[0].minStep = 10;
    CSecurityData dormant = test::Record(kDormant, 1, "DEAD", "Dead", {1});
    // A status of 0 is refused with different texts: code 22 for a new order and code 31 for a
    // stop order.
    dormant.m_status = 0;
    CSecurityData limit = test::Record(kLimit, 1, "LIMT", "Limit", {1});
    // These two bits are enough for an order with a price, but an order or stop-loss at market is
    // refused.
    limit.m_status = kStatusTrading | kStatusTrading2;
    for (const CSecurityData& r : {share, future, dormant, limit}) PutSecurity(s, r);

    CClient client;
    client.m_id = kClient;
    SetFixedChars(client.m_code, "C1");
    client.m_tradingFlag = 1;
    client.m_kind = 1;
    // Venue names are looked up in the client's own scheme: "DIRECT" gives venue 7, while "BROKER"
    // is refused. "Auto" needs no entry here.
    client.m_routingScheme = 1;
    s.clients.Put(client);
    CRoutingScheme direct;
    direct.id = 7;
    SetFixedChars(direct.text, "DIRECT");
    s.routing.PutRoutingScheme(1, {direct});
}

// Accepts every transaction (ids from 500 on) and keeps what it read; a
// scripted refusal answers the next one instead.
struct Acceptor {
    // Taken by the handler while it records and answers, and by Seen() while it copies, so a test
    // does not read the vector while a request is being appended.
    std::mutex m;
    std::vector<testserver::TransactionRequest> seen;
    std::optional<testserver::Refusal> refusal;
    uint32_t next = 500;

    void Install(testserver::TestServer& server) {
        server.SetHandler(RQ_TRANSACT, [this](testserver::Connection&, CSocketStream& in, CSocketStream& out,
                                              testserver::ReplyOptions&) {
            std::lock_guard<std::mutex> lock(m);
            // Recorded before the answer is chosen, so a refused transaction counts in Seen() as
            // well. Tests that script a refusal include it in the size they expect.
            seen.push_back(testserver::ReadTransaction(in));
            const testserver::TransactionRequest& r = seen.back();
            // A scripted refusal is used once and then cleared; the next transaction is accepted
            // again. It does not use up an id.
            if (refusal) {
                testserver::WriteRefusal(out, r.kind, *refusal, false);
                refusal.reset();
                return;
            }
            // Ids rise by one per acceptance whatever the kind of transaction, so tests can name
            // them in advance: the first is 500, a move after three placements gets 503.
            testserver::WriteAcceptance(out, r.kind, next++, 1000, r.newOrder.packetId);
        });
    }
    // Returns a copy taken under the lock; a test can index it freely, but must call again to see
    // later requests.
    std::vector<testserver::TransactionRequest> Seen() {
        std::lock_guard<std::mutex> lock(m);
        return seen;
    }
};

// Fixture for both forms of order entry. Each test gets a new session, cache and Acceptor, so ids
// start again at 500 and a change to a security does not reach the next test.
class OrderEntry : public ::testing::Test {
protected:
    void SetUp() override {
        // The switch belongs to the whole process, so the old value is kept here and put back in
        // TearDown; otherwise later tests would get their texts in another language.
        language = LanguageSwitch.exchange(1);  // the texts in English
        acceptor.Install(t.s.server);
        t.Client().GetCache().Write([](CacheStores& s) { FillCache(s); });
    }
    void TearDown() override { LanguageSwitch = language; }

    // An order that is accepted as it stands. A test changes what it is about and leaves the rest
    // valid, so that the answer comes from that change.
    static NewOrderApiParams Order(const char* board = "TQBR", const char* code = "SBER", double price = 1.01) {
        NewOrderApiParams p;
        p.szSecBoard = board;
        p.szSecCode = code;
        p.szClient = "C1";
        p.dPrice = price;
        p.quantity = 3;
        return p;
    }
    int32_t Place(const NewOrderApiParams& p) {
        // Both outputs are set beforehand to tell writing from silence: a success must clear the
        // text to "", and a refusal must leave the id at 0.
        text = "untouched";
        id = 0;
        return NewOrderApi(t.Client(), p, text, &id);
    }
    int32_t PlaceStop(const NewStopOrderApiParams& p) {
        text = "untouched";
        id = 0;
        return NewStopOrderApi(t.Client(), p, text, &id);
    }

    uint32_t language = 0;
    Session t;
    Acceptor acceptor;
    std::string text;
    uint32_t id = 0;
};

// One way to spoil the valid order, with the complete text expected for it. The text is compared
// whole, so the number in braces and the parameter names are part of the check.
struct RefusalCase {
    const char* name;
    std::function<void(NewOrderApiParams&)> change;
    const char* text;
};
// gtest finds this by argument lookup and shows the case's name in a failure; without it the
// struct would be printed as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class NewOrderRefusals : public OrderEntry, public ::testing::WithParamInterface<RefusalCase> {};

// Checks all four sides of a refusal: the code, the exact text, the id left alone, and no request
// at the server. The last one shows that the check happened in the client.
TEST_P(NewOrderRefusals, GiveTheirTextAndSendNothing) {
    NewOrderApiParams p = Order();
    GetParam().change(p);
    EXPECT_EQ(Place(p), kTsResultBadArgument);
    EXPECT_EQ(text, GetParam().text);
    EXPECT_EQ(id, 0u);
    EXPECT_TRUE(acceptor.Seen().empty());
}

// This time tomorrow as a wall time (local seconds counted as UTC), and as the
// text the plain form reads.
int64_t TomorrowWall() {
    const int64_t now = CurrentTimeAdjusted();
    // If the conversion to local time gives nothing, the unconverted time is used. Adding 86400
    // seconds keeps the moment in the future, which the window checks depend on.
    return LocalTimeRoundTrip(now).value_or(now) + 86400;
}
std::string WallText(int64_t wall) {
    const std::time_t t = static_cast<std::time_t>(wall);
    std::tm parts{};
    // The value already holds local clock time, so it is broken down as UTC; localtime_r would
    // apply the zone offset a second time.
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &parts);
    return text;
}

// The rows start from Order(), so a case that leaves the price alone has 1.01 on TQBR. The range
// case sits right at the edge: 21474836.48 at two decimals is 2147483648, one more than a signed
// 32-bit value holds.
INSTANTIATE_TEST_SUITE_P(
    OrderEntry, NewOrderRefusals,
    ::testing::Values(
        RefusalCase{"unknown security", [](auto& p) { p.szSecCode = "NONE"; },
                    "{10} Invalid parameters 'szSecBoard' and/or 'szSecCode'."},
        RefusalCase{"board the security lacks", [](auto& p) { p.szSecBoard = "FUTS"; },
                    "{10} Invalid parameters 'szSecBoard' and/or 'szSecCode'."},
        RefusalCase{"no board", [](auto& p) { p.szSecBoard = ""; },
                    "{10} Invalid parameters 'szSecBoard' and/or 'szSecCode'."},
        RefusalCase{"venue not of the scheme", [](auto& p) { p.szVenue = "BROKER"; },
                    "{8} Invalid parameter 'szVenue'."},
        RefusalCase{"unknown client", [](auto& p) { p.szClient = "C2"; }, "{8} Invalid parameter 'szClient'."},
        // Automatic routing is every client's: the client itself is what is refused.
        RefusalCase{"automatic routing for an unknown client",
                    [](auto& p) {
                        p.szClient = "C2";
                        p.szVenue = "Auto";
                    },
                    "{8} Invalid parameter 'szClient'."},
        RefusalCase{"no trading", [](auto& p) { p.szSecCode = "DEAD"; },
                    "{22} Transactions unavailable for this instrument."},
        RefusalCase{"market price without the right",
                    [](auto& p) {
                        p.szSecCode = "LIMT";
                        p.options = kOptionMarketPrice;
                        // The price is cleared because a market order with a price is refused on
                        // its own account with code 11; at 0 only the missing right is left to
                        // complain about.
                        p.dPrice = 0;
                    },
                    "{8} Invalid parameter 'bMarketPrice'."},
        RefusalCase{"fill-or-kill not admitted",
                    [](auto& p) {
                        p.szSecBoard = "FUTS";
                        p.szSecCode = "RIZ6";
                        // The price 1.01 does not fit this board's zero decimals either. The text
                        // expected is the one about the option, so the case also fixes the order
                        // of the checks: options before price.
                        p.options = kOptionFillOrKill;
                    },
                    "{23} Invalid value of parameter 'nOrderProp(FOK)' for this instrument."},
        RefusalCase{"no split not admitted", [](auto& p) { p.options = kOptionNoSplit; },
                    "{23} Invalid value of parameter 'bSplit(FALSE)' for this instrument."},
        RefusalCase{"market price with a price", [](auto& p) { p.options = kOptionMarketPrice; },
                    "{11} Illegal combination of parameters 'bMarketPrice' and 'dPrice'."},
        RefusalCase{"three decimals on a board of two", [](auto& p) { p.dPrice = 1.005; },
                    "{24} Invalid value of parameter 'dPrice' - too many significant digits in fractional part."},
        RefusalCase{"zero price", [](auto& p) { p.dPrice = 0; }, "{8} Invalid parameter 'dPrice'."},
        RefusalCase{"negative price on an unsigned board", [](auto& p) { p.dPrice = -1; },
                    "{8} Invalid parameter 'dPrice'."},
        RefusalCase{"price beyond 32 bits", [](auto& p) { p.dPrice = 21474836.48; }, "{8} Invalid parameter 'dPrice'."},
        RefusalCase{"off the fixed step", [](auto& p) { p.szSecBoard = "SMAL"; },
                    "{25} Invalid value of parameter 'dPrice' - illegal price step."},
        RefusalCase{"off the step of the price band", [](auto& p) { p.dPrice = 150.25; },
                    "{26} Invalid value of parameter 'dPrice' - illegal step for this price."},
        RefusalCase{"cancel-after without a date", [](auto& p) { p.szCancelAfterTime = "00.00.0000"; },
                    "{8} Invalid parameter 'szCancelAfterTime'."},
        RefusalCase{"cancel-after unreadable", [](auto& p) { p.szCancelAfterTime = "31.02.2030"; },
                    "{8} Invalid parameter 'szCancelAfterTime'."},
        RefusalCase{"cancel-after outside markets 4 and 5", [](auto& p) { p.szCancelAfterTime = "01.01.2030"; },
                    "{23} Invalid value of parameter 'szCancelAfterTime' for this instrument."},
        RefusalCase{"condition price too fine",
                    [](auto& p) {
                        p.condition = COND_LAST_UP;
                        // The condition's price follows the board's decimals like the order's own:
                        // 1.001 has three where the board has two.
                        p.ConditionValue = 1.001;
                    },
                    "{24} Invalid value of parameter 'ConditionValue' - too many significant digits in fractional "
                    "part."},
        RefusalCase{"condition price out of range",
                    [](auto& p) {
                        p.condition = COND_BID;
                        p.ConditionValue = -3;
                    },
                    "{8} Invalid parameter 'ConditionValue'."},
        RefusalCase{"tenths condition with hundredths",
                    [](auto& p) {
                        p.condition = COND_COV_DOWN;
                        // This kind of condition is counted in tenths: 12.3 becomes 123, but 12.34
                        // would be 123.4 and is refused, although two decimals suit the board.
                        p.ConditionValue = 12.34;
                    },
                    "{24} Invalid value of parameter 'ConditionValue' - too many significant digits in fractional "
                    "part."},
        RefusalCase{"time condition without a date",
                    [](auto& p) {
                        p.condition = COND_TIME;
                        // A time condition needs a real day. The refusal names 'ConditionValue',
                        // not the szConditionTime field that carries the text.
                        p.szConditionTime = "00/00/0000 10:00:00";
                    },
                    "{8} Invalid parameter 'ConditionValue'."},
        RefusalCase{"time condition unreadable",
                    [](auto& p) {
                        p.condition = COND_TIME;
                        p.szConditionTime = "tomorrow";
                    },
                    "{8} Invalid parameter 'ConditionValue'."},
        RefusalCase{"unknown condition", [](auto& p) { p.condition = 10; }, "{8} Invalid parameter 'condition'."},
        RefusalCase{"valid-after without a date",
                    [](auto& p) {
                        p.condition = COND_BID;
                        // The condition itself is valid here and in the next two cases, so the
                        // check gets as far as the validity window.
                        p.ConditionValue = 1;
                        // A time of day without a date is refused. The form with zeros in the time
                        // as well is accepted for szValidBeforeTime and means no limit.
                        p.szValidAfterTime = "00/00/0000 10:00:00";
                    },
                    "{8} Invalid parameter 'szValidAfterTime'."},
        RefusalCase{"valid-before unreadable",
                    [](auto& p) {
                        p.condition = COND_BID;
                        p.ConditionValue = 1;
                        p.szValidBeforeTime = "32/01/2030 10:00:00";
                    },
                    "{8} Invalid parameter 'szValidBeforeTime'."},
        RefusalCase{"window that ended before it began",
                    [](auto& p) {
                        p.condition = COND_BID;
                        p.ConditionValue = 1;
                        // The window opens the day after tomorrow and closes tomorrow. Both ends
                        // are readable and lie ahead, so their order is the one thing wrong.
                        p.szValidAfterTime = WallText(TomorrowWall() + 86400);
                        p.szValidBeforeTime = WallText(TomorrowWall());
                    },
                    "{30} Invalid values of parameters 'szValidBeforeTime' / 'szValidAfterTime'."},
        RefusalCase{"time condition outside its window",
                    [](auto& p) {
                        p.condition = COND_TIME;
                        p.szConditionTime = WallText(TomorrowWall());
                        // The window's end lies before the moment of the condition, so the
                        // condition could not be met inside it. This gets code 29, which names the
                        // condition too, where a window reversed in itself gets code 30.
                        p.szValidBeforeTime = "01/01/2010 10:00:00";  // long past
                    },
                    "{29} Invalid values of parameters 'ConditionValue' / 'szValidBeforeTime' / "
                    "'szValidAfterTime'."}));

// The condition on a security none of whose boards takes orders.
TEST_F(OrderEntry, AConditionNeedsABoardThatTakesOrders) {
    t.Client().GetCache().Write([](CacheStores& s) {
        // LIMT has a single board, so clearing its kinds leaves the security without one that
        // takes orders.
        s.securities.UpdateSecurity(kLimit, [](CSecurityData& d) { d.MutablePits()[0].boardKinds = 0; });
    });
    NewOrderApiParams p = Order("TQBR", "LIMT");
    EXPECT_EQ(Place(p), 0) << text;  // an order without a condition does not ask
    // The same order is sent twice, the second time with a condition. One request at the end
    // proves that the condition alone caused the refusal.
    p.condition = COND_BID;
    p.ConditionValue = 1;
    EXPECT_EQ(Place(p), kTsResultBadArgument);
    EXPECT_EQ(text, "{23} Invalid value of parameter 'condition' for this instrument.");
    EXPECT_EQ(acceptor.Seen().size(), 1u);
}

TEST_F(OrderEntry, AnAcceptedOrderCarriesItsValuesInTheBoardsUnits) {
    NewOrderApiParams p = Order();
    p.brokerRef = "REFERENCE-TEXT";
    // Three options go in but two are expected at the server: kOptionCleared is not passed on, and
    // the order is still accepted.
    p.options = kOptionFillOrKill | kOptionCredit | kOptionCleared;
    p.buySell = 'B';
    p.szVenue = "DIRECT";
    ASSERT_EQ(Place(p), 0) << text;
    EXPECT_EQ(text, "");
    EXPECT_EQ(id, 500u);
    p.szVenue = "Auto";
    p.buySell = 'S';  // a sale on credit needs the short-sale right, which C1 has
    ASSERT_EQ(Place(p), 0) << text;
    const auto seen = acceptor.Seen();
    ASSERT_EQ(seen.size(), 2u);
    const testserver::NewOrderRequest& o = seen[0].newOrder;
    EXPECT_EQ(seen[0].kind, TRN_NEWORDER);
    EXPECT_EQ(o.security, kShare);
    EXPECT_EQ(o.board, 1);
    EXPECT_EQ(o.client, kClient);
    EXPECT_EQ(o.price, 101);  // 1.01 at two decimals
    EXPECT_EQ(o.quantity, 3);
    EXPECT_EQ(o.brokerRef, "REFERE");                       // eight less the code's two characters
    EXPECT_EQ(o.flags, kOptionFillOrKill | kOptionCredit);  // the margin right keeps the buy's credit
    EXPECT_EQ(o.venue, 7);
    EXPECT_EQ(seen[1].newOrder.venue, kVenueAuto);
    EXPECT_EQ(seen[1].newOrder.flags, kOptionFillOrKill | kOptionCredit);
    // The order is in the cache under its new id.
    EXPECT_TRUE(t.Client().GetCache().Read([](const CacheStores& s) { return s.orders.GetOrder(500).has_value(); }));
}

TEST_F(OrderEntry, CreditIsDroppedWhereTheSideHasNoRightAndOnFutures) {
    // Without the margin status a buy has no right to credit. The flag is taken off silently: the
    // order is accepted and arrives with flags 0.
    t.Client().GetCache().Write(
        [](CacheStores& s) { s.securities.UpdateSecurity(kShare, [](CSecurityData& d) { d.m_status2 = 0; }); });
    NewOrderApiParams buy = Order();
    buy.options = kOptionCredit;
    ASSERT_EQ(Place(buy), 0) << text;
    // -120 is allowed because this board's prices are signed, and it is a multiple of the step of
    // 10. The same sign on TQBR is refused.
    NewOrderApiParams future = Order("FUTS", "RIZ6", -120);  // a signed board
    future.options = kOptionCredit;
    future.buySell = 'S';
    // A cancel-after date is accepted here since the future is of market 4; on the share of market
    // 1 it is refused with code 23.
    future.szCancelAfterTime = "15.06.2030";
    ASSERT_EQ(Place(future), 0) << text;
    const auto seen = acceptor.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].newOrder.flags, 0);
    EXPECT_EQ(seen[1].newOrder.flags, 0);
    EXPECT_EQ(seen[1].newOrder.price, -120);
    // 15.06.2030 is 22080 days after 01.01.1970, and 22080 * 86400 = 1907712000. No zone offset
    // enters, so the figure is the same wherever the test runs.
    EXPECT_EQ(seen[1].newOrder.expiration, 1907712000);  // 15.06.2030 00:00 as a wall time
}

TEST_F(OrderEntry, ConditionsAreSentInTheirUnits) {
    NewOrderApiParams tenths = Order();
    tenths.condition = COND_COV_UP;
    // Sent in tenths: 12.3 * 10 = 123, whatever the board's decimals.
    tenths.ConditionValue = 12.3;
    tenths.withinPosition = 2;  // only 1 is sent as 1
    ASSERT_EQ(Place(tenths), 0) << text;
    NewOrderApiParams timed = Order();
    timed.condition = COND_TIME;
    // Read once and used for both the text and the expectation; a second reading could fall in the
    // next second and fail the comparison.
    const int64_t tomorrow = TomorrowWall();
    timed.szConditionTime = WallText(tomorrow);
    timed.szValidBeforeTime = "00/00/0000 00:00:00";  // no limit
    timed.withinPosition = 1;
    ASSERT_EQ(Place(timed), 0) << text;
    const auto seen = acceptor.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].newOrder.condition.kind, COND_COV_UP);
    EXPECT_EQ(seen[0].newOrder.condition.value, 123);
    EXPECT_EQ(seen[0].newOrder.condition.withinPosition, 0);
    EXPECT_EQ(seen[1].newOrder.condition.kind, COND_TIME);
    EXPECT_EQ(seen[1].newOrder.condition.value, tomorrow);
    // -1 is how "no limit" travels; the text of zeros is turned into it.
    EXPECT_EQ(seen[1].newOrder.condition.validBefore, -1);
    EXPECT_EQ(seen[1].newOrder.condition.withinPosition, 1);
}

TEST_F(OrderEntry, TheServersAnswersBecomeResults) {
    testserver::Refusal refusal;
    refusal.code = 30;
    refusal.text = "Not now";
    acceptor.refusal = refusal;
    // A refusal by the server comes back with its own code and text, unlike the client's refusals,
    // which share kTsResultBadArgument. No id is handed out.
    EXPECT_EQ(Place(Order()), 30);
    EXPECT_EQ(text, "Not now");
    EXPECT_EQ(id, 0u);
    // The scripted text is still "Not now", yet the caller sees the client's text 36: for code 5
    // the server's words are replaced.
    refusal.code = 5;
    acceptor.refusal = refusal;
    EXPECT_EQ(Place(Order()), 5);
    EXPECT_EQ(text, "{36} Invalid request format.");
    // A quantity the wire cannot carry is refused before anything goes out.
    NewOrderApiParams huge = Order();
    // 2^33 = 8589934592 does not fit in 32 bits. The count below stays at 2, for the two requests
    // the server refused; this one was never sent.
    huge.quantity = int64_t(1) << 33;
    EXPECT_EQ(Place(huge), kTsResultBadArgument);
    EXPECT_NE(text, "");
    EXPECT_EQ(acceptor.Seen().size(), 2u);
}

TEST_F(OrderEntry, ClosedGatesSendNothing) {
    // A second session with its own server, apart from the fixture's, so the count at the end
    // covers just the calls made here.
    Session closed(true, false);
    std::string error;
    uint32_t newId = 9;
    EXPECT_EQ(NewOrderApi(closed.Client(), Order(), error, &newId), kTsResultNoConnection);
    // Russian although the switch is at 1, and held in code page 1251, so it is converted before
    // it is compared with the UTF-8 literal.
    EXPECT_EQ(platform::Cp1251ToUtf8(error), "Нет соединения с сервером Quarvel.");
    // The parameters are left empty here and in the calls below. That the answer is still "no
    // connection" shows that the connection is checked before the parameters.
    EXPECT_EQ(NewStopOrderApi(closed.Client(), NewStopOrderApiParams{}, error, &newId), kTsResultNoConnection);
    int32_t result = 0;
    NewOrderVariant(closed.Client(), NewOrderVariantParams{}, result, error, &newId);
    EXPECT_EQ(result, kTsResultNoConnection);
    CancelMoveOrderVariant(closed.Client(), TRN_CANCELORDER, 1, result, error, -1, 0, 0, 0, &newId);
    EXPECT_EQ(result, kTsResultNoConnection);
    // The id keeps its starting 9 through all four calls: a closed gate does not write to it.
    EXPECT_EQ(newId, 9u);
    EXPECT_EQ(closed.s.server.ProcessedCount(RQ_TRANSACT), 0u);
}

// ---- stop orders ----

NewStopOrderApiParams Stop(const char* board = "TQBR", const char* code = "SBER") {
    // A valid sale with a stop-loss and no take-profit; cases about the take-profit have to set
    // present themselves. Both prices fit TQBR, where they are 101 and 100 units.
    NewStopOrderApiParams p;
    p.szSecBoard = board;
    p.szSecCode = code;
    p.szClient = "C1";
    p.buy = false;
    p.stopLoss.present = true;
    p.stopLoss.dSL_ActivationPrice = 1.01;
    p.stopLoss.dSL_Price = 1.00;
    p.stopLoss.quantity = 2;
    return p;
}

// The stop-order counterpart of RefusalCase; change is applied to the valid order from Stop().
struct StopRefusalCase {
    const char* name;
    std::function<void(NewStopOrderApiParams&)> change;
    const char* text;
};
void PrintTo(const StopRefusalCase& c, std::ostream* os) { *os << c.name; }

class StopRefusals : public OrderEntry, public ::testing::WithParamInterface<StopRefusalCase> {};

TEST_P(StopRefusals, GiveTheirTextAndSendNothing) {
    NewStopOrderApiParams p = Stop();
    GetParam().change(p);
    EXPECT_EQ(PlaceStop(p), kTsResultBadArgument);
    EXPECT_EQ(text, GetParam().text);
    EXPECT_TRUE(acceptor.Seen().empty());
}

INSTANTIATE_TEST_SUITE_P(
    OrderEntry, StopRefusals,
    ::testing::Values(
        StopRefusalCase{"board the security lacks", [](auto& p) { p.szSecBoard = "PSEQ"; },
                        "{10} Invalid parameters 'szSecBoard' and/or 'szSecCode'."},
        StopRefusalCase{"board that takes no orders",
                        [](auto& p) {
                            // The board exists on DEAD, so the lookup succeeds and the refusal
                            // comes from the status. A new order on the same security gets text 22
                            // instead.
                            p.szSecBoard = "TQBR";
                            p.szSecCode = "DEAD";
                        },
                        "{31} Invalid transaction type for this instrument."},
        StopRefusalCase{"unknown client", [](auto& p) { p.szClient = "C9"; }, "{8} Invalid parameter 'szClient'."},
        StopRefusalCase{"market stop-loss without the right",
                        [](auto& p) {
                            p.szSecCode = "LIMT";
                            // The stop price 1.00 is still set, which is a refusal of its own on
                            // SBER (code 11). Here the missing right is reported, so it is checked
                            // before the combination.
                            p.stopLoss.bSL_Market = true;
                        },
                        "{8} Invalid parameter 'bSL_Market'."},
        StopRefusalCase{"activation too fine", [](auto& p) { p.stopLoss.dSL_ActivationPrice = 1.011; },
                        "{24} Invalid value of parameter 'dSL_ActivationPrice' - too many significant digits in "
                        "fractional part."},
        StopRefusalCase{"negative activation on an unsigned board",
                        [](auto& p) { p.stopLoss.dSL_ActivationPrice = -1; },
                        "{8} Invalid parameter 'dSL_ActivationPrice'."},
        StopRefusalCase{"stop price off the fixed step",
                        [](auto& p) {
                            p.szSecBoard = "SMAL";
                            // The activation price is 101 units as well, off the step of 5, but
                            // the refusal names the stop price. Left at its default, 1.00 is 100
                            // units and on the step.
                            p.stopLoss.dSL_Price = 1.01;
                        },
                        "{25} Invalid value of parameter 'dSL_Price' - illegal price step."},
        StopRefusalCase{"market stop-loss with a price", [](auto& p) { p.stopLoss.bSL_Market = true; },
                        "{11} Illegal combination of parameters 'bSL_Market' and 'dSL_Price'."},
        StopRefusalCase{"negative correction",
                        [](auto& p) {
                            p.takeProfit.present = true;
                            p.takeProfit.dTP_CorrectionPrice = -0.5;
                        },
                        "{8} Invalid parameter 'dTP_CorrectionPrice'."},
        StopRefusalCase{"spread in percent with three decimals",
                        [](auto& p) {
                            p.takeProfit.present = true;
                            // In percent the spread has two decimals of its own, independent of
                            // the board: 0.125 has one digit too many.
                            p.takeProfit.dTP_SpreadPrice = 0.125;
                        },
                        "{24} Invalid value of parameter 'dTP_SpreadPrice' - too many significant digits in "
                        "fractional part."},
        StopRefusalCase{"market take-profit with a spread",
                        [](auto& p) {
                            p.takeProfit.present = true;
                            p.takeProfit.bTP_Market = true;
                            // A take-profit at market has no use for a spread, so the two exclude
                            // each other, as the market stop-loss and its price do.
                            p.takeProfit.dTP_SpreadPrice = 0.5;
                        },
                        "{11} Illegal combination of parameters 'bTP_Market' and 'dTP_SpreadPrice'."},
        StopRefusalCase{"venue not of the scheme", [](auto& p) { p.szVenue = "NOWHERE"; },
                        "{8} Invalid parameter 'szVenue'."},
        StopRefusalCase{"expiration without a date", [](auto& p) { p.szExpirationDate = "00.00.0000"; },
                        "{8} Invalid parameter 'szExpirationDate'."},
        StopRefusalCase{"expiration outside markets 4 and 5", [](auto& p) { p.szExpirationDate = "01.02.2030"; },
                        "{23} Invalid value of parameter 'szExpirationDate' for this instrument."},
        StopRefusalCase{"valid-before unreadable", [](auto& p) { p.szValidBeforeTime = "1/1"; },
                        "{8} Invalid parameter 'szValidBeforeTime'."}));

TEST_F(OrderEntry, AStopOrderCarriesBothPartsAndTheAutomaticVenue) {
    NewStopOrderApiParams p = Stop("FUTS", "RIZ6");
    // Stop()'s prices of 1.01 and 1.00 are share prices; they are replaced with values that are
    // whole and multiples of the future's step of 10.
    p.stopLoss.dSL_ActivationPrice = -50;  // a signed board
    p.stopLoss.dSL_Price = -60;
    p.stopLoss.useCredit = true;  // dropped on futures
    // On the future the reference is cut at 20 characters, not by the length of the client's code
    // as on the share: "A-REFERENCE-LONGER-T" arrives.
    p.stopLoss.brokerRef = "A-REFERENCE-LONGER-THAN-TWENTY";
    p.takeProfit.present = true;
    p.takeProfit.bTP_Market = true;
    p.takeProfit.dTP_ActivationPrice = 130;
    // Percent travels in hundredths: 1.5 * 100 = 150, although the board has no decimals for
    // prices.
    p.takeProfit.dTP_CorrectionPrice = 1.5;  // percent
    // Must be 0 next to bTP_Market, or the order is refused with code 11.
    p.takeProfit.dTP_SpreadPrice = 0;
    p.takeProfit.quantity = 2;
    p.szVenue = "Auto";
    p.szExpirationDate = "15.06.2030";
    p.szValidBeforeTime = "00/00/0000 00:00:00";
    ASSERT_EQ(PlaceStop(p), 0) << text;
    EXPECT_EQ(id, 500u);
    const auto seen = acceptor.Seen();
    ASSERT_EQ(seen.size(), 1u);
    const testserver::StopOrderRequest& s = seen[0].stop;
    EXPECT_EQ(seen[0].kind, TRN_STOP);
    EXPECT_EQ(s.security, kFuture);
    EXPECT_EQ(s.board, 4);
    EXPECT_EQ(s.side, 'S');
    EXPECT_EQ(s.venue, kVenueAuto);
    EXPECT_EQ(s.expiration, 1907712000);
    EXPECT_EQ(s.validBefore, -1);
    // Both parts are optional in the request, so the test stops here if one is missing and does
    // not dereference an empty one.
    ASSERT_TRUE(s.stopLoss && s.takeProfit);
    EXPECT_EQ(s.stopLoss->activation, -50);
    EXPECT_EQ(s.stopLoss->price, -60);
    EXPECT_EQ(s.stopLoss->brokerRef, "A-REFERENCE-LONGER-T");
    EXPECT_EQ(s.takeProfit->activation, 130);
    EXPECT_EQ(s.takeProfit->correction, 150);
    EXPECT_EQ(s.mask & 0x008, 0);  // no credit
    EXPECT_NE(s.mask & 0x020, 0);  // the take-profit at market
    EXPECT_NE(s.mask & 0x100, 0);  // its correction in percent
    EXPECT_EQ(s.stopLoss->quantity, 2);
}

// ---- the host-value forms ----

class VariantEntry : public OrderEntry {
protected:
    // Order() and Place() here hide the base fixture's functions of the same names, so tests of
    // this class reach the host-value forms by the same short calls.
    static NewOrderVariantParams Order(HostValue price = HostValue::Of(1.01)) {
        NewOrderVariantParams p;
        p.bstrBoard = "TQBR";
        p.bstrSeccode = "SBER";
        p.bstrClient = "C1";
        p.varPrice = price;
        p.quantity = 1;
        return p;
    }
    // Gives the text as UTF-8 and leaves the code in result. Unlike the base version it does not
    // reset id, which keeps the value of an earlier call unless this one writes it.
    std::string Place(const NewOrderVariantParams& p) {
        message = "untouched";
        NewOrderVariant(t.Client(), p, result, message, &id);
        return platform::Cp1251ToUtf8(message);
    }
    // Serves cancels and moves alike; a cancel leaves the price at its default of 0. As in
    // Place(), id is not reset.
    std::string CancelMove(uint8_t kind, uint32_t target, double price = 0) {
        message = "untouched";
        CancelMoveOrderVariant(t.Client(), kind, target, result, message, -1, price, 0, 0, &id);
        return platform::Cp1251ToUtf8(message);
    }
    // Starts at a value no test expects, so a code that was never written is noticed.
    int32_t result = 99;
    std::string message;
};

TEST_F(VariantEntry, RefusalsAreToldInRussianWithTheValues) {
    NewOrderVariantParams unknown = Order();
    unknown.bstrSeccode = "NONE";
    EXPECT_EQ(Place(unknown), "Неверное значение параметров 'bstrBoard'(TQBR) и/или 'bstrSeccode'(NONE).");
    EXPECT_EQ(result, kTsResultBadArgument);
    NewOrderVariantParams client = Order();
    client.bstrClient = "C7";
    EXPECT_EQ(Place(client), "Неверное значение параметра 'bstrClient'(C7).");
    // The value is shown with six decimals, so 1.005 reads as 1.005000. The rule is the plain
    // form's: three decimals on a board of two.
    EXPECT_EQ(Place(Order(HostValue::Of(1.005))),
              "Неверное значение параметра 'varPrice'(1.005000) - слишком много значащих цифр в дробной части.");
    // Text that is no number is read as 0 and refused as a zero price, hence the 0.000000 in the
    // message.
    EXPECT_EQ(Place(Order(HostValue::TextOf("abc"))), "Неверное значение параметра 'varPrice'(0.000000).");
    NewOrderVariantParams fixed = Order(HostValue::TextOf("1.01"));
    fixed.bstrBoard = "SMAL";  // one step text for either kind of step
    EXPECT_EQ(Place(fixed), "Неверное значение параметра 'varPrice'(1.010000) - недопустимый шаг цены.");
    NewOrderVariantParams market = Order(HostValue::Of(2));
    market.options = kOptionMarketPrice;
    EXPECT_EQ(Place(market), "Недопустимое сочетание параметров 'bMarketPrice'(TRUE) и dPrice(2.000000).");
    NewOrderVariantParams cancelAfter = Order();
    // Host dates count days, with 25569 standing for 01.01.1970: 47649 - 25569 = 22080 days, which
    // is 15.06.2030. The date is readable; it is refused because the share is not of market 4 or
    // 5.
    cancelAfter.varCancelAfterTime = HostValue::DateOf(47649.0);  // 15.06.2030
    EXPECT_EQ(Place(cancelAfter), "Недопустимое значение параметра 'CancelAfterTime' для данного инструмента.");
    NewOrderVariantParams tenths = Order();
    tenths.condition = COND_COV_DOWN;
    tenths.varConditionValue = HostValue::Of(12.34);
    EXPECT_EQ(Place(tenths),
              "Неверное значение параметра 'varConditionValue'(12.340000) - слишком много значащих цифр в дробной "
              "части.");
    NewOrderVariantParams after = Order();
    after.condition = COND_BID;
    after.varConditionValue = HostValue::Of(1);
    // Half a day is noon with no day. For the start of the window this is refused, while a bare
    // time for its end is taken as no limit.
    after.varValidAfterTime = HostValue::DateOf(0.5);  // a time of day alone
    EXPECT_EQ(Place(after), "Неверное значение параметра 'varValidAfterTime' (0.500000).");
    NewOrderVariantParams kind = Order();
    kind.condition = 12;
    EXPECT_EQ(Place(kind), "Неверное значение параметра 'condition' (12).");
    EXPECT_EQ(result, kTsResultBadArgument);
    EXPECT_TRUE(acceptor.Seen().empty());
}

TEST_F(VariantEntry, HostDatesAndTheServersAnswer) {
    // A price may come as text: "1.01" is read as a number and arrives as 101.
    NewOrderVariantParams p = Order(HostValue::TextOf("1.01"));
    p.condition = COND_TIME;
    const int64_t tomorrow = TomorrowWall();
    // Seconds become days plus a fraction that carries the time of day. The value read at the
    // server must match to the second, so the conversion back may not lose any.
    p.varConditionValue = HostValue::DateOf(25569.0 + double(tomorrow) / 86400);
    p.varValidBeforeTime = HostValue::DateOf(0.25);  // no date: no limit
    EXPECT_EQ(Place(p), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(id, 500u);
    testserver::Refusal refusal;
    refusal.code = 30;
    refusal.text = "[X] Text\fOther";  // as it stands, both languages
    acceptor.refusal = refusal;
    EXPECT_EQ(Place(Order()), "[X] Text\fOther");
    EXPECT_EQ(result, 30);
    const auto seen = acceptor.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].newOrder.price, 101);
    EXPECT_EQ(seen[0].newOrder.condition.value, tomorrow);
    EXPECT_EQ(seen[0].newOrder.condition.validBefore, -1);
}

TEST_F(VariantEntry, CancelAndMoveTakeOrdersOnly) {
    // An ordinary order (500) and a negotiated one (501) of the share, a
    // futures order (502).
    NewOrderVariantParams share = Order();
    // The ids used below follow from the order of these three placements, counted from 500.
    // Another placement before or between them would shift them.
    ASSERT_EQ(Place(share), "");
    NewOrderVariantParams deal = Order();
    // Only the kind differs from the order before it, and it decides which cancel is accepted:
    // TRN_CANCELRPSORDER for this one, TRN_CANCELORDER for an ordinary order.
    deal.kind = TRN_NEWRPSORDER;
    ASSERT_EQ(Place(deal), "");
    NewOrderVariantParams future = Order(HostValue::Of(120));
    future.bstrBoard = "FUTS";
    future.bstrSeccode = "RIZ6";
    ASSERT_EQ(Place(future), "");
    // The exchange's number comes with the server's order event.
    t.Client().GetCache().Write([](CacheStores& s) {
        // The accepted order is already in the cache, so it can be read without a check. It is
        // copied, given its number and put back whole; the move below carries that number, 9002,
        // to the server.
        CTradeOrder order = *s.orders.GetOrder(502);
        order.orderNo = 9002;
        s.orders.Replace(order);
    });

    // An id the cache does not know is a wrong value. A known order of the wrong kind, as in the
    // calls that follow, gets the other text: not allowed for this transaction.
    EXPECT_EQ(CancelMove(TRN_CANCELORDER, 77), "Неверное значение параметра 'TransactionID'(77).");
    EXPECT_EQ(result, kTsResultBadArgument);
    EXPECT_EQ(CancelMove(TRN_CANCELRPSORDER, 500),
              "Недопустимое значение параметра 'TransactionID'(500) для данной транзакции.");
    EXPECT_EQ(CancelMove(TRN_CANCELORDER, 501),
              "Недопустимое значение параметра 'TransactionID'(501) для данной транзакции.");
    EXPECT_EQ(CancelMove(TRN_CANCELSTOP, 500),
              "Недопустимое значение параметра 'TransactionID'(500) для данной транзакции.");
    // The share's order exists and the price is valid, but a move is refused for it, while the
    // futures order can be moved.
    EXPECT_EQ(CancelMove(TRN_MOVE_ORDER, 500, 1.01),
              "Недопустимое значение параметра 'TransactionID'(500) для данной транзакции.");
    // The new price is checked like that of a new order: 125 is off the step of 10, 12.5 has a
    // decimal too many, and 3e9 exceeds 2147483647, the largest signed 32-bit value.
    EXPECT_EQ(CancelMove(TRN_MOVE_ORDER, 502, 125),
              "Неверное значение параметра 'dPrice'(125.000000) - недопустимый шаг цены.");
    EXPECT_EQ(CancelMove(TRN_MOVE_ORDER, 502, 12.5),
              "Неверное значение параметра 'dPrice'(12.500000) - слишком много значащих цифр в дробной части.");
    EXPECT_EQ(CancelMove(TRN_MOVE_ORDER, 502, 3e9), "Неверное значение параметра 'dPrice'(3000000000.000000).");
    // Still the three placements: none of the refused cancels and moves was sent.
    EXPECT_EQ(acceptor.Seen().size(), 3u);

    // Cleared by hand since CancelMove leaves it alone; the 503 below can then only come from the
    // move.
    id = 0;
    // A negative price is accepted on the signed board and lies on the step. The moved order gets
    // the next id, not the old one.
    EXPECT_EQ(CancelMove(TRN_MOVE_ORDER, 502, -130), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(id, 503u);
    // Cancels name the transaction id, so these two go through although only order 502 was given
    // an exchange number here.
    EXPECT_EQ(CancelMove(TRN_CANCELRPSORDER, 501), "");
    EXPECT_EQ(CancelMove(TRN_CANCELORDER, 500), "");
    const auto seen = acceptor.Seen();
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[3].kind, TRN_MOVE_ORDER);
    EXPECT_EQ(seen[3].move.orderNo, 9002);
    EXPECT_EQ(seen[3].move.price, -130);
    EXPECT_EQ(seen[4].kind, TRN_CANCELRPSORDER);
    EXPECT_EQ(seen[4].target, 501u);
    EXPECT_EQ(seen[5].kind, TRN_CANCELORDER);
    EXPECT_EQ(seen[5].cancel.target, 500u);
}

// Every text the operations give is handed as many names as it shows.
TEST(OrderEntryTexts, EachCodeGetsItsNames) {
    // The count is how many names a text shows: code 10 names board and security, code 22 names
    // nothing.
    EXPECT_EQ(ErrorTextConversionCount(8), 1);
    EXPECT_EQ(ErrorTextConversionCount(10), 2);
    EXPECT_EQ(ErrorTextConversionCount(11), 2);
    EXPECT_EQ(ErrorTextConversionCount(22), 0);
    EXPECT_EQ(ErrorTextConversionCount(29), 3);
    EXPECT_EQ(ErrorTextConversionCount(30), 2);
    EXPECT_EQ(ErrorTextConversionCount(31), 0);
    // This test has no fixture, so it saves the switch itself and restores it at the end. The
    // checks are non-fatal, so a failure does not skip the restoring line.
    const uint32_t language = LanguageSwitch.exchange(1);
    // Too few names are given as empty texts; too many are dropped.
    EXPECT_EQ(ErrorCodeText(29, {"a"}), "{29} Invalid values of parameters 'a' / '' / ''.");
    EXPECT_EQ(ErrorCodeText(22, {"a", "b"}), "{22} Transactions unavailable for this instrument.");
    LanguageSwitch = language;
}

}  // namespace
