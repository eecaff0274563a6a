// The `orders` message of the batch output: the `order` element of a cached
// order field by field, which changes get an element, one element per order and
// batch in its final state, the changes that cannot be written, the positions,
// unions and notes each order's change marks, and texts from the server or the
// client that would break the message.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/OrderOps.h"
#include "cache/stores/TSCache.h"
#include "common/ProcessSwitches.h"
#include "model/FixedChars.h"
#include "output/BatchOutput.h"
#include "output/HostileTexts.h"
#include "output/MarketFixture.h"
#include "output/OrderElement.h"
#include "output/OrdersKit.h"
#include "output/OrdersMessage.h"
#include "output/Support.h"
#include "support/AccountRecords.h"

using namespace qxa;
using namespace qxa::test;

namespace {

// The fixture puts both clients into the cache under these ids; orders refer to them by number,
// and the codes "C1" and "C2" appear in the message.
constexpr uint32_t kPlainClient = 1;      // "C1", no union
constexpr uint32_t kUnionClient = 2;      // "C2", union 7 "U7"
constexpr uint32_t kMoment = 1234567890;  // 13.02.2009 23:31:30
// The start of the same day: 1234567890 % 86400 is 84690 seconds, or 23:31:30, which leaves
// 1234483200. It serves as a condition value that is a date without a time.
constexpr uint32_t kMidnight = kMoment - kMoment % 86400;

// A host that records what the orders ask of the dispatcher and keeps notes.
class OrdersHost : public AccountMarksHost, public IOrderNotes {
public:
    // The host is its own note store, so a test fills the maps and reads the bindings on the same
    // object it passes to Send.
    IOrderNotes& OrderNotes() override { return *this; }

    bool NotesOn() const override { return notesOn; }
    // Records the call and then copies the note from the id to the number, so that a later lookup
    // by order number finds it. An id without a note is still recorded but adds nothing to
    // byNumber.
    void SetNoteOrderNo(int64_t orderNo, uint32_t transactionId) override {
        bindings.push_back("id " + std::to_string(transactionId) + " -> " + std::to_string(orderNo));
        if (auto it = byId.find(transactionId); it != byId.end()) byNumber[orderNo] = it->second;
    }
    // Unlike the binding by id, this one only records the call. A test that expects a note for
    // such an order has to put it into byNumber itself.
    void SetNoteOrderNoByKey(int64_t orderNo, const OrderNoteKey& key) override {
        bindings.push_back("key " + KeyText(key) + " -> " + std::to_string(orderNo));
    }
    // An unknown number gives an empty string, the same as a note that is empty; the other two
    // lookups do likewise.
    std::string GetNoteByOrderNo(int64_t orderNo) const override {
        const auto it = byNumber.find(orderNo);
        return it == byNumber.end() ? std::string() : it->second;
    }
    std::string GetNoteByOrderKey(const OrderNoteKey& key) const override {
        const auto it = byKey.find(KeyText(key));
        return it == byKey.end() ? std::string() : it->second;
    }
    std::string GetNoteByTransactionId(uint32_t transactionId) const override {
        const auto it = byId.find(transactionId);
        return it == byId.end() ? std::string() : it->second;
    }

    // Flattens the key into one string, which serves both as the map key in byKey and as readable
    // text in the bindings. Every field that is joined here must match for a lookup to succeed,
    // the time and both prices included.
    static std::string KeyText(const OrderNoteKey& k) {
        return k.seccode + "/" + std::to_string(k.market) + "/" + std::to_string(k.clientId) + "/" +
               std::to_string(k.time) + "/" + std::string(1, k.buySell) + "/" + std::to_string(k.price) + "/" +
               std::to_string(k.conditionPrice);
    }

    bool notesOn = false;
    std::vector<std::string> bindings;
    std::map<uint32_t, std::string> byId;
    std::map<int64_t, std::string> byNumber;
    std::map<std::string, std::string> byKey;
};

// The market fixture with two clients, one of them in a union.
struct OrdersCache : MarketCache {
    // Client 2 is tied to union 7 and client 1 to none, which is why the `union` element is empty
    // for bond orders and a futures order touches union 7.
    OrdersCache() {
        cache.Write([](CacheStores& s) {
            PutUnion(s, 7, accounttest::Union("U7"));
            PutClient(s, accounttest::Client(kPlainClient, "C1"));
            PutClient(s, accounttest::Client(kUnionClient, "C2", 7));
        });
    }
    // Putting an order with the same transaction id again brings its newer state into the cache;
    // OrderWrittenOncePerBatchInItsFinalState relies on this.
    void Put(const CTradeOrder& order) {
        cache.Write([&](CacheStores& s) { PutOrder(s, 0, order, ""); });
    }
    CTSCache& operator*() { return cache; }
};

// An active bond order of the plain client, without condition.
CTradeOrder BondOrder(uint32_t transactionId = 101) {
    // The raw numbers are scaled on output: price 101250 is shown as 101.25, value 1234567 as
    // 12345.67 and maxCommission 150 as 1.5. Status 8 is shown as "active".
    CTradeOrder o;
    o.kind = 1;
    o.transactionId = transactionId;
    o.orderNo = 5001;
    o.status = 8;
    o.time = kMoment;
    o.timeMs = 7;
    o.balance = 3;
    o.maxCommission = 150;
    o.result = "done";
    COrderBody& b = o.body;
    b.secId = kBond;
    b.boardId = 3;
    b.client = kPlainClient;
    b.buySell = 'B';
    SetFixedChars(b.brokerRef, "ref1");
    b.price = 101250;
    b.quantity = 10;
    b.value = 1234567;
    SetFixedChars(b.settleCode, "Y2");
    return o;
}

// A conditional futures order of the union client, not yet on the exchange.
CTradeOrder FutureOrder(uint32_t transactionId = 202) {
    // The order number stays unset and is shown as 0, which also decides how notes are looked up
    // and which zone the withdraw time uses. Status 1 is shown as "watching", and the accept time,
    // 90 seconds before kMoment, as 23:30:00.
    CTradeOrder o;
    o.kind = 1;
    o.transactionId = transactionId;
    o.status = 1;
    o.acceptTime = static_cast<int32_t>(kMoment - 90);
    o.withdrawTime = kMoment + 5;
    o.originOrderNo = 77;
    o.balance = 2;
    COrderBody& b = o.body;
    b.secId = kFuture;
    b.boardId = 2;
    b.client = kUnionClient;
    b.buySell = 'S';
    b.price = 75010;
    b.quantity = 2;
    b.hidden = 1;
    b.yield = 1234;
    b.condition = 1;
    b.conditionValue = 75000;
    // This marker is not a moment: it is shown as "till_canceled" and must not go through the time
    // formatting.
    b.validBefore = kTillCancelled;
    b.withinPos = 1;
    b.expDate = static_cast<int32_t>(kMoment);
    return o;
}

COrderChange Change(const CTradeOrder& order, uint8_t kind = 1) {
    COrderChange c;
    // The kind is set after MakeOrderChange has filled the record, so the argument has the last
    // word.
    MakeOrderChange(c, order);
    c.kind = kind;
    return c;
}

// A change that carries only a kind and an id, with the other fields at their defaults. It is
// enough for an order the cache does not hold, or for a further change of an order it does. The
// cast keeps the bits: ids above 2147483647 become negative in the change.
COrderChange ChangeOf(uint32_t transactionId, uint8_t kind = 1) {
    COrderChange c;
    c.kind = kind;
    c.transactionId = static_cast<int32_t>(transactionId);
    return c;
}

TEST(OrdersMessage, OrderElementShowsTheCachedOrder) {
    // The switch belongs to the whole process, so the scope sets it for this test and puts the old
    // value back at the end, also when an ASSERT leaves the test early.
    MillisecondsScope ms(false);
    OrdersCache c;
    c.Put(BondOrder());
    c.Put(FutureOrder());
    OrdersHost host;
    const auto texts = Send(host, *c, {Change(BondOrder()), Change(FutureOrder())});
    ASSERT_EQ(texts.size(), 1u);
    // Compared as one string because the order of the elements is part of the format. The second
    // order has no `time`, since its moment is zero, while a zero withdraw time in the first is
    // still written as 0. The condition value and validity elements appear only in the second,
    // which has a condition.
    EXPECT_EQ(texts[0],
              "<orders>"
              "<order transactionid=\"101\"><orderno>5001</orderno><secid>40</secid><union></union>"
              "<board>TQOB</board><seccode>OFZ</seccode><client>C1</client><status>active</status>"
              "<buysell>B</buysell><time>13.02.2009 23:31:30</time><brokerref>ref1</brokerref>"
              "<value>12345.67</value><accruedint>12.34</accruedint><settlecode>Y2</settlecode>"
              "<balance>3</balance><price>101.25</price><quantity>10</quantity><hidden>0</hidden>"
              "<yield>0.0</yield><withdrawtime>0</withdrawtime><condition>None</condition>"
              "<maxcomission>1.5</maxcomission><within_pos>false</within_pos><result>done</result></order>"
              "<order transactionid=\"202\"><orderno>0</orderno><secid>20</secid><union>U7</union>"
              "<board>SPBFUT</board><seccode>SiH4</seccode><client>C2</client><status>watching</status>"
              "<buysell>S</buysell><expdate>13.02.2009 23:31:30</expdate><origin_orderno>77</origin_orderno>"
              "<accepttime>13.02.2009 23:30:00</accepttime><brokerref></brokerref><value>0</value>"
              "<accruedint>0.0</accruedint><settlecode></settlecode><balance>2</balance><price>75010</price>"
              "<quantity>2</quantity><hidden>1</hidden><yield>12.34</yield>"
              "<withdrawtime>13.02.2009 23:31:35</withdrawtime><condition>Bid</condition>"
              "<conditionvalue>75000</conditionvalue><validafter>0</validafter>"
              "<validbefore>till_canceled</validbefore><maxcomission>0.0</maxcomission>"
              "<within_pos>true</within_pos><result></result></order>"
              "</orders>");
    EXPECT_TRUE(host.logged.empty());
}

// Expiry and origin number are shown for the derivatives markets only.
TEST(OrdersMessage, ExpiryAndOriginOnlyOnDerivativesMarkets) {
    OrdersCache c;
    CTradeOrder order = BondOrder();
    // Both fields get real values, so that their absence from the element comes from the bond's
    // market and not from zeros.
    order.body.expDate = static_cast<int32_t>(kMoment);
    order.originOrderNo = 77;
    c.Put(order);
    OrdersHost host;
    const std::string element = Element(Send(host, *c, {Change(order)}));
    EXPECT_EQ(Field(element, "expdate"), "(none)");
    EXPECT_EQ(Field(element, "origin_orderno"), "(none)");
}

// One row sets the four raw fields of a futures order and gives the exact run of elements they
// must produce.
struct ConditionCase {
    uint8_t condition;
    int32_t value;
    int32_t validAfter;
    int32_t validBefore;
    std::string expected;  // from <condition> to before <maxcomission>
};

TEST(OrdersMessage, ConditionsAndTheirValidity) {
    const std::string always = "<validafter>0</validafter><validbefore>0</validbefore>";
    // Codes 0 and 10 both give "None" and drop the value and validity, though the rows fill them.
    // The meaning of the value depends on the code: 6 and 7 count tenths (125 is 12.5), 5 is a
    // moment, and the others shown are prices. A negative validAfter is written as 0, but a
    // negative validBefore as an empty element.
    const ConditionCase cases[] = {
        {0, 5, 9, 9, "<condition>None</condition>"},
        {10, 5, 9, 9, "<condition>None</condition>"},
        {1, 75050, 0, 0, "<condition>Bid</condition><conditionvalue>75050</conditionvalue>" + always},
        {4, -12, 0, 0, "<condition>AskOrLast</condition><conditionvalue>-12</conditionvalue>" + always},
        {6, 125, 0, 0, "<condition>CovDown</condition><conditionvalue>12.5</conditionvalue>" + always},
        {7, 120, 0, 0, "<condition>CovUp</condition><conditionvalue>12.0</conditionvalue>" + always},
        {5, static_cast<int32_t>(kMoment), 0, 0,
         "<condition>Time</condition><conditionvalue>13.02.2009 23:31:30</conditionvalue>" + always},
        {9, 1, -5, -5,
         "<condition>LastDown</condition><conditionvalue>1</conditionvalue><validafter>0</validafter>"
         "<validbefore></validbefore>"},
        {8, 1, static_cast<int32_t>(kMoment), static_cast<int32_t>(kMoment + 60),
         "<condition>LastUp</condition><conditionvalue>1</conditionvalue>"
         "<validafter>13.02.2009 23:31:30</validafter><validbefore>13.02.2009 23:32:30</validbefore>"},
        {2, 1, 0, kTillCancelled,
         "<condition>BidOrLast</condition><conditionvalue>1</conditionvalue><validafter>0</validafter>"
         "<validbefore>till_canceled</validbefore>"},
        // An order placed with "till_canceled" carries all bits set.
        {3, 1, 0, kTillCancelledAllBits,
         "<condition>Ask</condition><conditionvalue>1</conditionvalue><validafter>0</validafter>"
         "<validbefore>till_canceled</validbefore>"},
    };
    MillisecondsScope ms(false);
    for (const ConditionCase& k : cases) {
        SCOPED_TRACE(k.expected);
        OrdersCache c;
        // Built on the futures order because it has an accept time, which the last check of the
        // loop needs: the element must appear for a condition other than 0, so also for code 10,
        // which is shown as "None".
        CTradeOrder order = FutureOrder();
        order.body.condition = k.condition;
        order.body.conditionValue = k.value;
        order.body.validAfter = k.validAfter;
        order.body.validBefore = k.validBefore;
        c.Put(order);
        OrdersHost host;
        const std::string element = Element(Send(host, *c, {Change(order)}));
        const size_t from = element.find("<condition>");
        const size_t to = element.find("<maxcomission>");
        ASSERT_NE(from, std::string::npos);
        EXPECT_EQ(element.substr(from, to - from), k.expected);
        // The accept moment is shown with a condition only.
        EXPECT_EQ(Field(element, "accepttime") != "(none)", k.condition != 0) << element;
    }
}

TEST(OrdersMessage, ValueInHundredthsKeepsEveryDigit) {
    // The amounts test the edges of an exact integer conversion. For -7 the whole part is 0 and
    // cannot carry the sign, so the minus must be written separately. Zeros at the end of the
    // fraction are dropped, but the leading one in 0.05 stays. INT64_MIN has no positive
    // counterpart in int64_t, so its magnitude must not be taken by plain negation.
    const std::pair<int64_t, std::string> cases[] = {
        {1234567, "12345.67"},
        {1234500, "12345"},
        {1234560, "12345.6"},
        {5, "0.05"},
        {50, "0.5"},
        {0, "0"},
        {-1234567, "-12345.67"},
        {-7, "-0.07"},
        // Beyond ten significant digits nothing is rounded away.
        {12345678901, "123456789.01"},
        {12345678901234, "123456789012.34"},
        {INT64_MIN, "-92233720368547758.08"},
    };
    for (const auto& [hundredths, expected] : cases) {
        std::string out;
        AppendHundredths(out, hundredths);
        EXPECT_EQ(out, expected) << hundredths;
    }
}

TEST(OrdersMessage, MomentsInUtcUseTheSecurityZoneOrTheServerZone) {
    MillisecondsScope ms(false);
    OrdersCache c;
    c.cache.Write([](CacheStores& s) {
        // The two offsets differ, 3 hours for the server and 1 hour for the security, so each
        // expected time tells which one was subtracted: 23:31:30 becomes 20:31:30 or 22:31:30.
        s.session.zoneOffset = 10800;
        s.securities.Get(kFuture)->m_timeOffset = 3600;
    });
    CTradeOrder order = FutureOrder();
    order.time = kMoment;
    order.body.condition = 5;
    order.body.conditionValue = static_cast<int32_t>(kMoment);
    order.body.validAfter = static_cast<int32_t>(kMoment);
    order.body.validBefore = static_cast<int32_t>(kMoment);
    c.Put(order);
    // The second order differs by having an exchange number, which moves its withdraw time from
    // the server's zone to the security's.
    CTradeOrder numbered = FutureOrder(203);
    numbered.orderNo = 9;
    numbered.withdrawTime = kMoment;
    numbered.body.condition = 5;
    // A condition value at exactly midnight is taken as a date. Shifted by three hours it would
    // show 12.02.2009 21:00:00, the wrong day.
    numbered.body.conditionValue = static_cast<int32_t>(kMidnight);
    c.Put(numbered);

    OrdersHost host;
    host.utcTime = true;
    // Both orders land in one message; at(0) throws if there is none, which fails the test instead
    // of reading past the end.
    const std::string all = Send(host, *c, {Change(order), Change(numbered)}).at(0);
    const std::string first = all.substr(0, all.find("</order>"));
    // This half begins with the closing tag of the first order, which does not matter to Field, as
    // it searches for opening tags.
    const std::string second = all.substr(all.find("</order>"));
    EXPECT_EQ(Field(first, "time"), "13.02.2009 22:31:30");           // the security's zone
    EXPECT_EQ(Field(first, "withdrawtime"), "13.02.2009 20:31:35");   // no number: the server's
    EXPECT_EQ(Field(second, "withdrawtime"), "13.02.2009 22:31:30");  // numbered: the security's
    EXPECT_EQ(Field(first, "accepttime"), "13.02.2009 20:30:00");     // the server's
    EXPECT_EQ(Field(first, "validafter"), "13.02.2009 20:31:30");
    EXPECT_EQ(Field(first, "validbefore"), "13.02.2009 20:31:30");
    EXPECT_EQ(Field(first, "conditionvalue"), "13.02.2009 20:31:30");
    EXPECT_EQ(Field(second, "conditionvalue"), "13.02.2009 00:00:00");  // a date stays as it is
    EXPECT_EQ(Field(first, "expdate"), "13.02.2009 23:31:30");          // never converted

    // The same cached order through a host without the UTC setting: the stored moments are shown
    // unshifted, so the conversion belongs to the output and leaves the cache as it was.
    OrdersHost local;
    const std::string plain = Send(local, *c, {Change(order)}).at(0);
    EXPECT_EQ(Field(plain, "time"), "13.02.2009 23:31:30");
    EXPECT_EQ(Field(plain, "withdrawtime"), "13.02.2009 23:31:35");
}

TEST(OrdersMessage, MillisecondsWhereTheOrderHasThem) {
    MillisecondsScope ms(true);
    OrdersCache c;
    CTradeOrder order = FutureOrder();
    order.time = kMoment;
    // A value below 100 must be padded to three digits: 7 is .007, while .7 would read as 700
    // milliseconds.
    order.timeMs = 7;
    order.withdrawTimeMs = 250;
    c.Put(order);
    OrdersHost host;
    const std::string element = Element(Send(host, *c, {Change(order)}));
    EXPECT_EQ(Field(element, "time"), "13.02.2009 23:31:30.007");
    EXPECT_EQ(Field(element, "withdrawtime"), "13.02.2009 23:31:35.250");
    // The accept and expiry moments are given in whole seconds here, yet they get .000 so that all
    // times in the message share one format.
    EXPECT_EQ(Field(element, "accepttime"), "13.02.2009 23:30:00.000");
    EXPECT_EQ(Field(element, "expdate"), "13.02.2009 23:31:30.000");
}

TEST(OrdersMessage, KindsThatGetAnOrderElement) {
    // Each kind is paired with the element it must produce; an empty name means no message at all.
    // The cached order is the same bond order throughout, so the choice between `order` and
    // `negdeal` comes from the kind of the change.
    const std::pair<uint8_t, std::string> cases[] = {
        {1, "order"},    {2, "order"},    {26, "order"}, {3, ""},  {4, "negdeal"}, {5, "negdeal"},  {7, ""}, {10, ""},
        {14, "negdeal"}, {15, "negdeal"}, {19, ""},      {20, ""}, {23, ""},       {27, "negdeal"}, {0, ""},
    };
    for (const auto& [kind, element] : cases) {
        SCOPED_TRACE(static_cast<int>(kind));
        OrdersCache c;
        c.Put(BondOrder());
        OrdersHost host;
        const auto texts = Send(host, *c, {Change(BondOrder(), kind)});
        ASSERT_EQ(texts.size(), element.empty() ? 0u : 1u);
        if (!element.empty()) {
            // The wrapper is already cut off, and the space after the name makes the match cover
            // the whole tag name.
            EXPECT_EQ(Element(texts).rfind("<" + element + " ", 0), 0u) << texts[0];
        }
        // The client's positions are reported only for a kind that writes an element; a kind
        // passed over leaves no mark.
        EXPECT_EQ(host.reports.size(), element.empty() ? 0u : 1u);
        // A stop kind looks for a stop order and a report kind for a report, which this cache does not hold.
        const OrderForm form = FormOfKind(kind);
        EXPECT_EQ(host.logged.empty(), form != OrderForm::StopOrder && form != OrderForm::Report);
    }
    EXPECT_EQ(FormOfKind(1), OrderForm::Order);
    EXPECT_EQ(FormOfKind(27), OrderForm::NegotiatedDeal);
    EXPECT_EQ(FormOfKind(7), OrderForm::Report);
    EXPECT_EQ(FormOfKind(23), OrderForm::StopOrder);
    EXPECT_EQ(FormOfKind(19), OrderForm::None);
}

TEST(OrdersMessage, OrderWrittenOncePerBatchInItsFinalState) {
    OrdersCache c;
    CTradeOrder order = BondOrder();
    c.Put(order);
    // This change is made while the order is still active, so printing from the change and not
    // from the cache would show the old status.
    const COrderChange placed = Change(order);
    order.status = 11;
    order.balance = 0;
    c.Put(order);
    const COrderChange filled = Change(order);
    c.Put(FutureOrder());
    OrdersHost host;
    // Three changes, of kinds 1, 2 and 1, concern order 101, with the order itself already matched
    // in the cache. They must give one element, and the other order must still get its own.
    const auto texts = Send(host, *c, {placed, ChangeOf(101, 2), filled, Change(FutureOrder())});
    ASSERT_EQ(texts.size(), 1u);
    const std::string& t = texts[0];
    // The first and the last occurrence coincide, so the id stands in the message just once; the
    // status check below rules out that it is missing.
    EXPECT_EQ(t.find("transactionid=\"101\""), t.rfind("transactionid=\"101\"")) << t;
    EXPECT_NE(t.find("<status>matched</status><buysell>B</buysell>"), std::string::npos) << t;
    EXPECT_EQ(t.find("<status>active</status>"), std::string::npos) << t;
    EXPECT_NE(t.find("transactionid=\"202\""), std::string::npos) << t;
    EXPECT_TRUE(host.logged.empty());

    // The next batch writes it again.
    OrdersHost next;
    // The memory of what has been written lasts for one call of Send. If it outlived the batch,
    // later updates of the order would be lost to the client.
    EXPECT_EQ(Send(next, *c, {filled}).size(), 1u);
}

TEST(OrdersMessage, TransactionIdShownWithAllItsBits) {
    OrdersCache c;
    // The id is above the largest int32_t, 2147483647. Printed as a signed number it would be
    // -1294967296, and the client could not match the element to its request.
    c.Put(BondOrder(3000000000u));
    OrdersHost host;
    const std::string element = Element(Send(host, *c, {Change(BondOrder(3000000000u))}));
    EXPECT_EQ(element.rfind("<order transactionid=\"3000000000\">", 0), 0u) << element;
}

TEST(OrdersMessage, ChangesThatCannotBeWrittenAreLoggedAndPassedOver) {
    OrdersCache c;
    c.Put(BondOrder());
    CTradeOrder noSecurity = BondOrder(102);
    // Two orders that are in the cache but point to something that is not: here the security is
    // unknown, and below the client number is 55. Together with the id 999, which has no order at
    // all, they cover the three lookups that can fail.
    noSecurity.body.secId = kUnknown;
    c.Put(noSecurity);
    CTradeOrder noClient = BondOrder(103);
    noClient.body.client = 55;
    c.Put(noClient);
    OrdersHost host;
    // The good order stands between failing ones, which shows that a failure ends only its own
    // change. The log keeps the order of the changes, and kind 26 of the last one comes back as
    // the transtype in its text.
    const auto texts = Send(host, *c, {ChangeOf(999), Change(noSecurity), Change(BondOrder()), Change(noClient, 26)});
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].find("<order "), texts[0].rfind("<order ")) << texts[0];
    ASSERT_EQ(host.logged.size(), 3u);
    const std::string prefix = "Exception: Callback order inner loop; err: ";
    EXPECT_EQ(host.logged[0].rfind(prefix + "Can't get order from cache; file: SrvDsp:", 0), 0u) << host.logged[0];
    EXPECT_EQ(host.logged[1].rfind(prefix + "Can't get security from cache matching updated order; file: SrvDsp:", 0),
              0u)
        << host.logged[1];
    EXPECT_EQ(host.logged[2].rfind(prefix + "Can't get a client in callback order (order_id=103, cln_id=55, "
                                            "transtype=26); file: SrvDsp:",
                                   0),
              0u)
        << host.logged[2];
    // No side effects of what could not be looked up.
    EXPECT_EQ(host.reports, std::set<uint32_t>{kPlainClient});

    // Only changes that fail: no message at all.
    OrdersHost failing;
    // With nothing written there must be no message, not an empty `orders` wrapper; each failure
    // is still logged.
    EXPECT_TRUE(Send(failing, *c, {ChangeOf(999), Change(noClient)}).empty());
    EXPECT_EQ(failing.logged.size(), 2u);
    OrdersHost none;
    EXPECT_TRUE(Send(none, *c, {}).empty());
}

// A row gives the autopos switch and the order, then the exact marks the host must hold
// afterwards: client ids reported, client codes marked and union ids touched.
struct PositionsCase {
    bool autopos;
    CTradeOrder order;
    std::set<uint32_t> reports;
    std::vector<std::string> marked;
    std::set<uint32_t> touched;
};

TEST(OrdersMessage, PositionsAndUnionsTheOrdersMark) {
    // Autopos changes nothing for the bond order. For the futures order it moves the mark from the
    // client id in `reports` to the client code in `marked`, while union 7 is touched either way.
    const PositionsCase cases[] = {
        {false, BondOrder(), {kPlainClient}, {}, {}},
        {true, BondOrder(), {kPlainClient}, {}, {}},
        {false, FutureOrder(), {kUnionClient}, {}, {7}},
        // With autopos the derivatives positions are asked for again instead.
        {true, FutureOrder(), {}, {"C2"}, {7}},
    };
    for (const PositionsCase& k : cases) {
        SCOPED_TRACE(std::to_string(k.autopos) + " " + std::to_string(k.order.transactionId));
        OrdersCache c;
        c.Put(k.order);
        OrdersHost host;
        host.autopos = k.autopos;
        ASSERT_EQ(Send(host, *c, {Change(k.order)}).size(), 1u);
        EXPECT_EQ(host.reports, k.reports);
        EXPECT_EQ(host.marked, k.marked);
        EXPECT_EQ(host.touched, k.touched);
    }
}

TEST(OrdersMessage, NotesGiveTheBrokerReferenceAndLearnTheOrderNumber) {
    OrdersCache c;
    // The four orders cover the ways to a note: by transaction id without and with an exchange
    // number, by key for a conditional order without a number, and by number for a conditional
    // order that has one.
    CTradeOrder fresh = BondOrder(301);  // not yet on the exchange
    fresh.orderNo = 0;
    CTradeOrder numbered = BondOrder(302);
    numbered.orderNo = 6002;
    CTradeOrder conditional = FutureOrder(303);
    conditional.body.flags = 4;  // by market: the note's key has the price -1
    CTradeOrder conditionalNumbered = FutureOrder(304);
    conditionalNumbered.orderNo = 6004;
    for (const CTradeOrder& o : {fresh, numbered, conditional, conditionalNumbered}) c.Put(o);

    OrdersHost host;
    host.notesOn = true;
    host.byId = {{301, "note 301"}, {302, "note 302"}};
    // The key has to be equal to the one built from the conditional order: its accept time
    // (kMoment - 90) as the time, the condition value 75000 as the condition price, and all bits
    // set as the price because the order is by market.
    OrderNoteKey key;
    key.seccode = "SiH4";
    key.market = 4;
    key.clientId = kUnionClient;
    key.time = kMoment - 90;
    key.buySell = 'S';
    key.price = 0xFFFFFFFF;
    key.conditionPrice = 75000;
    host.byKey[OrdersHost::KeyText(key)] = "note by key";
    // Preset by hand, because binding by key in this host does not carry a note over to the
    // number.
    host.byNumber[6004] = "note 6004";

    const std::string all =
        Send(host, *c,
             {Change(fresh), Change(numbered), Change(numbered), Change(conditional), Change(conditionalNumbered)})
            .at(0);
    std::vector<std::string> refs;
    // Each step searches from one character past the last hit, and Field then reads the first
    // reference of the remaining text, so the references come out in message order.
    for (size_t at = all.find("<brokerref>"); at != std::string::npos; at = all.find("<brokerref>", at + 1))
        refs.push_back(Field(all.substr(at), "brokerref"));
    // The order's own reference "ref1" is never shown with notes on.
    EXPECT_EQ(refs, (std::vector<std::string>{"note 301", "note 302", "note by key", "note 6004"}));
    // The order with number 6004 lacks the by-market flag, so its key holds the real price 75010
    // and otherwise equals the one above.
    OrderNoteKey numberedKey = key;
    numberedKey.price = 75010;
    // Binding happens for each change, not for each element: order 302 comes twice and is bound
    // twice, though it is written once. The two orders without a number bind nothing.
    EXPECT_EQ(host.bindings, (std::vector<std::string>{"id 302 -> 6002", "id 302 -> 6002",
                                                       "key " + OrdersHost::KeyText(numberedKey) + " -> 6004"}));

    // Notes off: the order's own reference, and nothing is bound.
    OrdersHost off;
    // The notes are there, but the switch is off, so the output must not ask for them.
    off.byId = host.byId;
    EXPECT_EQ(Field(Element(Send(off, *c, {Change(numbered)})), "brokerref"), "ref1");
    EXPECT_TRUE(off.bindings.empty());
}

TEST(OrdersMessage, SideLetterZeroIsTheCharacterZero) {
    // A zero byte in the side field becomes the digit "0", while another control character such as
    // 0x01 becomes "?". Markup characters are escaped.
    const std::pair<char, std::string> cases[] = {{0, "0"}, {'B', "B"}, {'<', "&lt;"}, {'\x01', "?"}};
    for (const auto& [side, shown] : cases) {
        OrdersCache c;
        CTradeOrder order = BondOrder();
        order.body.buySell = side;
        c.Put(order);
        OrdersHost host;
        const auto texts = Send(host, *c, {Change(order)});
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].find('\0'), std::string::npos);
        EXPECT_EQ(Field(texts[0], "buysell"), shown);
        // The whole message reaches a reader of C strings.
        EXPECT_EQ(std::string(texts[0].c_str()), texts[0]);
    }
}

TEST(OrdersMessage, ResultTextWithNulOrFormFeedStaysReadable) {
    OrdersCache c;
    CTradeOrder order = BondOrder();
    // The length 12 counts 8 letters, the zero byte and "cut"; without it the literal would end at
    // "Rejected". The form feed is a character XML 1.0 does not allow, so both it and the zero
    // byte are shown as "?".
    order.result = std::string("Rejected\0cut", 12) + "\fRussian part";
    c.Put(order);
    OrdersHost host;
    const std::string text = Send(host, *c, {Change(order)}).at(0);
    EXPECT_EQ(std::string(text.c_str()), text);
    EXPECT_EQ(Field(text, "result"), "Rejected?cut?Russian part");
}

// Every text from the server or the client in the message: still one well-formed
// message, nothing XML forbids, and each text read back as it was stored.
TEST(OrdersMessage, HostileTextsAreEscaped) {
    for (const std::string& text : HostileTexts()) {
        SCOPED_TRACE(text);
        OrdersCache c;
        // Puts records with the hostile text under the ids of the fixture's board, future, union
        // and client, so that every name the element looks up in the cache carries it.
        c.cache.Write([&](CacheStores& s) {
            s.lists.PutBoard(MarketBoardRecord(2, text));
            PutSecurity(s, MarketSecurity(kFuture, kKindFuture, text, 2, 0));
            PutUnion(s, 7, accounttest::Union(text.c_str()));
            PutClient(s, accounttest::Client(kUnionClient, text, 7));
        });
        CTradeOrder order = FutureOrder();
        // With a number the order finds its note in byNumber when notes are on, so the same text
        // reaches `brokerref` from the order in one pass and from the note in the other.
        order.orderNo = 1;
        SetFixedChars(order.body.brokerRef, text);
        SetFixedChars(order.body.settleCode, text);
        order.result = text;
        c.Put(order);
        // A second order behind the first shows whether a text has broken out of its element: the
        // sibling would then be missing from the parsed tree.
        CTradeOrder noted = FutureOrder(203);
        c.Put(noted);

        for (const bool notes : {false, true}) {
            OrdersHost host;
            host.notesOn = notes;
            host.byNumber[1] = text;
            const auto texts = Send(host, *c, {Change(order), Change(noted)});
            ASSERT_EQ(texts.size(), 1u);
            const std::string& xml = texts[0];
            EXPECT_FALSE(HasForbiddenControl(xml)) << xml;
            TiXmlDocument doc;
            std::string error;
            const TiXmlElement* root = ParseMessage(doc, xml, error);
            ASSERT_NE(root, nullptr) << error << "\n" << xml;
            EXPECT_STREQ(root->Value(), "orders");
            const TiXmlElement* first = root->FirstChildElement("order");
            ASSERT_NE(first, nullptr) << xml;
            EXPECT_NE(first->NextSiblingElement("order"), nullptr) << xml;
            auto field = [&](const char* name) { return TextOf(first->FirstChildElement(name)); };
            // The limits are the lengths at which each field is cut: 21 characters for the
            // reference, whether it comes from the order or from a note, 12 for the settlement
            // code, 20 for the union. The result has no limit and comes back whole.
            EXPECT_EQ(field("brokerref"), ReadBack(text.substr(0, 21)));
            EXPECT_EQ(field("settlecode"), ReadBack(text.substr(0, 12)));
            EXPECT_EQ(field("result"), ReadBack(text));
            EXPECT_EQ(field("union"), ReadBack(text.substr(0, 20)));
            EXPECT_EQ(field("client"), ReadBack(text.substr(0, 12)));
            // The security code is the exception among the fields: when it is empty, the element
            // shows twelve question marks.
            EXPECT_EQ(field("seccode"), text.empty() ? std::string(12, '?') : ReadBack(text.substr(0, 25)));
            EXPECT_EQ(field("board"), ReadBack(text.substr(0, 7)));
        }
    }
}

// In the batch: after the clients, before the ticks; a failing order does not
// stop the rest of the batch.
TEST(OrdersMessage, InTheBatchBetweenClientsAndTicks) {
    OrdersCache c;
    c.Put(BondOrder());
    OrdersHost host;
    CBatchOutput output(host, *c);
    CMainData batch;
    // The failing change comes first, so the message with order 101 and the ticks after it show
    // that the batch carries on.
    batch.m_Orders = {ChangeOf(999), Change(BondOrder())};
    // Marks the client as changed so that the batch also has a client message, against which the
    // place of the orders can be checked.
    batch.MarkClient(kPlainClient, kClientChanged);
    CTickRecord tick;
    tick.secid = kShare;
    tick.board = 1;
    batch.m_Ticks = {tick};
    output.OnCallbackAtom(batch, 0);
    // One message for each filled part of the batch; the failed order adds a line to the log but
    // no message.
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[0].text.rfind("<client ", 0), 0u);
    EXPECT_EQ(host.messages[1].text.rfind("<orders><order transactionid=\"101\">", 0), 0u);
    EXPECT_EQ(host.messages[1].kind, kOrdersMessageKind);
    EXPECT_EQ(host.messages[2].text.rfind("<ticks>", 0), 0u);
    ASSERT_EQ(host.logged.size(), 1u);
    EXPECT_NE(host.logged[0].find("Can't get order from cache"), std::string::npos);
}

}  // namespace
