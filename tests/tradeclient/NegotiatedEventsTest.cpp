// The OTC and negotiated order events (88, 89, 26, 27), written out byte by
// byte: every field of each layout, which firm text is the counterparty's,
// when the commission is carried and the balance taken from the quantity,
// the changes of held orders, the labels of events cut short, and the changes
// of orders the cache does not hold, which are read to their end and dropped.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cache/ops/ClientOps.h"
#include "cache/ops/OrderOps.h"
#include "model/FixedChars.h"
#include "model/TradeCodes.h"
#include "tradeclient/MarketEventBytes.h"
#include "tradeclient/TraceWord.h"

using namespace qxa;
using namespace mdtest;

namespace {

using evtest::EventRun;

// Sends OTC and negotiated orders and their changes through the event loop and checks the held
// order together with the change reported for it. Each kind has a writer for the new order and one
// for the change. RunBilateral places a client, and if wanted a cached order, in the stores before
// the events run. None of these events is written with a size, so the reader finds the next one
// only by taking every field in turn, and the closing 17 shows whether it did. The two kinds
// resemble each other but follow different rules for the balance, which the tests pin down status
// by status.
constexpr int32_t kClient = 7;

// The fields that tests vary. The balance of 40 differs from the fixed quantity of 70 in OtcEvent,
// so a test can tell which of the two an order's balance came from.
struct Otc {
    uint16_t secid = kShare;
    uint8_t status = OS_ACTIVE;
    uint8_t inOut = 0;
    int32_t balance = 40;
};

// Event 88 with every field of the OTC body.
Bytes OtcEvent(int32_t id, const Otc& o) {
    return J({{88},
              P(id),
              W(o.secid),
              W(2),                 // board
              P(kClient),           // client
              P64(900000000123LL),  // order number
              P(36000),             // time
              {o.status},
              Z("trader"),  // author
              {'S'},
              Z("REF-1"),  // broker reference
              P(10150),    // price
              P(70),       // quantity
              P(o.balance),
              P(50400),             // withdraw time
              P(86400 * 9),         // expiry date
              P64(800000000077LL),  // origin order number
              Z("FIRST-FIRM-123456789"),
              Z("SECOND-FIRM-12345678"),
              {o.inOut}});
}

// The balance of 30 stands against a fixed quantity of 60, for the same reason as in Otc. The kind
// is a field of this event, whereas an OTC order gets its kind from the event code.
struct Rps {
    uint16_t secid = kShare;
    uint8_t status = OS_ACTIVE;
    uint8_t kind = 5;
    int64_t balance = 30;
};

// Event 26 with every field of the negotiated body; the commission only for an active order.
Bytes RpsEvent(int32_t id, const Rps& o) {
    // For other statuses the field is left out altogether, with no zero in its place, and
    // everything behind it moves up. The reader must therefore decide by the status, which it has
    // read earlier in the body.
    const Bytes commission = o.status == OS_ACTIVE ? P(250) : Bytes{};
    // The counterparty text has a fixed length of 12 and no end character, unlike the texts around
    // it. A reader that looked for an end would run on into the match reference.
    return J({{26},
              P(id),
              W(o.secid),
              W(1),  // board
              P(kClient),
              {'B'},
              P(9900),  // price
              P(1234),  // yield, not kept
              P64(60),  // quantity
              Z("BREF"),
              Z("dealer"),
              P64(700000000001LL),  // order number
              {o.status},
              P(37000),                                                      // time
              {2},                                                           // in/out
              {'C', 'P', 'F', 'I', 'R', 'M', '0', '1', '2', '3', '4', '5'},  // exactly 12 bytes
              Z("MATCH7"),
              P(10050),     // second price
              Z("Y2"),      // settlement code
              P64(594000),  // value
              P64(11),      // figure
              P(725),       // repo rate
              P(12),        // figure
              {o.kind},
              {13},            // figure byte
              P64(600000),     // repo value
              P64(603000),     // second repo value
              P(7),            // repo term
              P(1500),         // start discount
              P(1000),         // lower discount
              P(2000),         // upper discount
              {'Y'},           // block securities
              {'T'},           // settlement character
              P(52000),        // withdraw time
              commission,      // commission
              P64(o.balance),  // balance
              P64(21),
              P64(22),
              P(23),
              P(24),
              P(39000),  // activation time
              P64(25),
              {'Z'}});  // tail byte
}

// After the id come the status, withdraw time, balance, in/out byte, broker reference, client,
// expiry date and origin order number. The values differ from those of OtcEvent, so an old value
// left in place is noticed.
Bytes OtcChange(int32_t id, uint8_t status, uint8_t inOut) {
    return J({{89}, P(id), {status}, P(53000), P(15), {inOut}, Z("NEWREF"), P(kClient), P(86400 * 10), P64(5)});
}

// Carries four fields after the id: status, withdraw time, balance and activation time.
Bytes RpsChange(int32_t id, uint8_t status) { return J({{27}, P(id), {status}, P(54000), P64(12), P(41000)}); }

// The events, then a queue marker that shows they were read to their end.
template <typename Prepare>
std::unique_ptr<EventRun> RunBilateral(const Bytes& events, Prepare prepare) {
    // The order of the steps matters to prepare, which finds the market and the client in place
    // when it stores an order that refers to them.
    return evtest::RunEvents(J({events, {17}}), [&](EventRun& r) {
        r.host.cache.Write([&](CacheStores& s) {
            FillMarket(s);
            CClient client;
            client.m_id = kClient;
            SetFixedChars(client.m_code, "C7");
            PutClient(s, client);
            prepare(s);
        });
    });
}
std::unique_ptr<EventRun> RunBilateral(const Bytes& events) {
    return RunBilateral(events, [](CacheStores&) {});
}

// Gives a copy of the order, or nothing if the id is not held. Tests assert on it before they look
// inside.
std::optional<CTradeOrder> Held(const EventRun& r, uint32_t id) {
    return r.host.cache.Read([&](const CacheStores& s) { return s.orders.GetOrder(id); });
}

// Tests for an empty list first, since back() needs an element. The pair of 17 and 0 is the notice
// of the marker that RunBilateral appends.
bool MarkerLast(const EventRun& r) {
    return !r.batch.m_Notices.empty() && r.batch.m_Notices.back() == CEventKindPair(17, 0);
}

std::string Text(std::string_view v) { return std::string(v); }

TEST(OtcOrderEvent, NewOrderKeepsEveryFieldOfItsBody) {
    const auto r = RunBilateral(OtcEvent(41, Otc{}));
    ASSERT_EQ(r->thrown, "");
    EXPECT_TRUE(MarkerLast(*r));
    const auto o = Held(*r, 41);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->kind, TRN_NEWOTCORDER);
    EXPECT_EQ(o->body.secId, kShare);
    EXPECT_EQ(o->body.boardId, 2);
    EXPECT_EQ(o->body.client, kClient);
    EXPECT_EQ(o->orderNo, 900000000123LL);
    EXPECT_EQ(o->time, 36000u);
    EXPECT_EQ(o->status, OS_ACTIVE);
    // The event has no field for this; it follows from the status, and an active order gets 1.
    EXPECT_EQ(o->stateFlags, 1);
    EXPECT_EQ(Text(FixedCharsView(o->author)), "trader");
    EXPECT_EQ(o->body.buySell, 'S');
    EXPECT_EQ(Text(FixedCharsView(o->body.brokerRef)), "REF-1");
    EXPECT_EQ(o->body.price, 10150);
    EXPECT_EQ(o->body.quantity, 70);
    EXPECT_EQ(o->balance, 40);  // an active order keeps the balance it was sent
    EXPECT_EQ(o->withdrawTime, 50400u);
    EXPECT_EQ(o->body.expDate, 86400 * 9);
    EXPECT_EQ(o->originOrderNo, 800000000077LL);
    EXPECT_EQ(o->inOut, 0);
    // The OTC layout carries no commission, so the member stays at 0.
    EXPECT_EQ(o->maxCommission, 0);
    ASSERT_EQ(r->batch.m_Orders.size(), 1u);
    const COrderChange& c = r->batch.m_Orders[0];
    EXPECT_EQ(c.kind, TRN_NEWOTCORDER);
    EXPECT_EQ(c.transactionId, 41);
    EXPECT_EQ(c.changeKind, COrderChange::kNew);
    EXPECT_EQ(c.balance, 40);
    EXPECT_EQ(r->batch.m_ClientMarkets.at(kClient), 1u);  // market 1
}

TEST(OtcOrderEvent, InOutBitOneMakesTheSecondFirmTextTheCounterparty) {
    struct Case {
        uint8_t inOut;
        // The text expected as counterparty; the next member is the one expected as the other
        // firm.
        const char* counterparty;
        const char* second;
    };
    // Either firm text keeps all of its 20 characters, whichever field it goes to.
    for (const Case& k : {Case{0, "FIRST-FIRM-123456789", "SECOND-FIRM-12345678"},
                          Case{1, "SECOND-FIRM-12345678", "FIRST-FIRM-123456789"},
                          Case{2, "FIRST-FIRM-123456789", "SECOND-FIRM-12345678"},
                          Case{3, "SECOND-FIRM-12345678", "FIRST-FIRM-123456789"}}) {
        Otc otc;
        otc.inOut = k.inOut;
        // Bit one is the lowest bit. The values 1 and 3 have it and take the second text as
        // counterparty, 0 and 2 do not and take the first, so the bit of value 2 has no say in the
        // choice.
        const auto r = RunBilateral(OtcEvent(42, otc));
        const auto o = Held(*r, 42);
        ASSERT_TRUE(o) << unsigned{k.inOut};
        EXPECT_EQ(Text(FixedCharsView(o->body.cpFirmId)), k.counterparty) << unsigned{k.inOut};
        EXPECT_EQ(Text(FixedCharsView(o->secondFirm)), k.second) << unsigned{k.inOut};
        EXPECT_EQ(o->inOut, k.inOut);
    }
}

// For these statuses the balance sent is not used: a watched, failed or waiting order has its
// whole quantity of 70 left. Active, cancelled and matched orders keep the 40 from the event.
TEST(OtcOrderEvent, BalanceComesFromTheQuantityBelowActiveAndWhenWaiting) {
    struct Case {
        uint8_t status;
        int64_t balance;
    };
    for (const Case& k : {Case{OS_WATCHING, 70}, Case{OS_FAILED, 70}, Case{OS_ACTIVE, 40}, Case{OS_CANCELLED, 40},
                          Case{OS_MATCHED, 40}, Case{OS_WAIT, 70}}) {
        Otc otc;
        otc.status = k.status;
        const auto r = RunBilateral(OtcEvent(43, otc));
        const auto o = Held(*r, 43);
        ASSERT_TRUE(o) << unsigned{k.status};
        EXPECT_EQ(o->balance, k.balance) << unsigned{k.status};
    }
}

TEST(OtcOrderEvent, AnUnknownSecurityIsInquiredAndAHeldOrderReplaced) {
    Otc otc;
    otc.secid = kUnknown;
    otc.status = OS_CANCELLED;
    // The cached order is on a known share and the event on an unknown one, so the replacement
    // changes the security as well.
    CTradeOrder cached;
    cached.kind = TRN_NEWOTCORDER;
    cached.transactionId = 44;
    cached.body.secId = kShare;
    cached.body.client = kClient;
    const auto r =
        RunBilateral(OtcEvent(44, otc), [&](CacheStores& s) { SetOrder(s, cached, nullptr, 0, nullptr, false); });
    ASSERT_EQ(r->thrown, "");
    std::vector<uint16_t> pending;
    r->host.cache.Read([&](const CacheStores& s) { return s.securities.GetPendingSecurities(&pending, 2); });
    // The order is kept although its security is unknown, and the security is listed to be asked
    // for.
    EXPECT_EQ(pending, std::vector<uint16_t>{kUnknown});
    const auto o = Held(*r, 44);
    ASSERT_TRUE(o);
    // Storing the cached order gave version 1, and replacing it makes 2.
    EXPECT_EQ(o->version, 2u);
    ASSERT_EQ(r->batch.m_Orders.size(), 1u);
    EXPECT_EQ(r->batch.m_Orders[0].changeKind, COrderChange::kChanged);
    // The event sent a balance of 40, but a change reports one only for an active order, and this
    // one is cancelled.
    EXPECT_EQ(r->batch.m_Orders[0].balance, 0);  // not active
    // The client's mark is 255 when the cache does not know the order's security, in place of the
    // market number it would otherwise be.
    EXPECT_EQ(r->batch.m_ClientMarkets.at(kClient), 255u);
}

TEST(NegotiatedOrderEvent, ActiveOrderCarriesItsCommissionAndEveryField) {
    const auto r = RunBilateral(RpsEvent(51, Rps{}));
    ASSERT_EQ(r->thrown, "");
    EXPECT_TRUE(MarkerLast(*r));
    const auto o = Held(*r, 51);
    ASSERT_TRUE(o);
    const COrderBody& b = o->body;
    // Taken from the kind byte within the body, not from a constant for the event.
    EXPECT_EQ(o->kind, 5);
    EXPECT_EQ(b.secId, kShare);
    EXPECT_EQ(b.boardId, 1);
    EXPECT_EQ(b.client, kClient);
    EXPECT_EQ(b.buySell, 'B');
    EXPECT_EQ(b.price, 9900);
    EXPECT_EQ(b.yield, 1234);
    EXPECT_EQ(b.quantity, 60);
    EXPECT_EQ(Text(FixedCharsView(b.brokerRef)), "BREF");
    EXPECT_EQ(Text(FixedCharsView(o->author)), "dealer");
    EXPECT_EQ(o->orderNo, 700000000001LL);
    EXPECT_EQ(o->status, OS_ACTIVE);
    EXPECT_EQ(o->time, 37000u);
    EXPECT_EQ(o->inOut, 2);
    // All 12 characters are kept, and the match reference below shows that reading went on at the
    // right byte after them.
    EXPECT_EQ(Text(FixedCharsView(b.cpFirmId)), "CPFIRM012345");
    EXPECT_EQ(Text(FixedCharsView(b.matchRef)), "MATCH7");
    EXPECT_EQ(b.price2, 10050);
    EXPECT_EQ(Text(FixedCharsView(b.settleCode)), "Y2");
    EXPECT_EQ(b.value, 594000);
    EXPECT_EQ(b.repoRate, 725);
    EXPECT_EQ(o->repoValue, 600000);
    EXPECT_EQ(o->repo2Value, 603000);
    EXPECT_EQ(b.repoTerm, 7u);
    EXPECT_EQ(b.startDiscount, 1500);
    EXPECT_EQ(b.lowerDiscount, 1000);
    EXPECT_EQ(b.upperDiscount, 2000);
    EXPECT_EQ(b.blockSecurities, 'Y');
    EXPECT_EQ(o->withdrawTime, 52000u);
    EXPECT_EQ(o->maxCommission, 250);
    EXPECT_EQ(o->balance, 60);  // active: the quantity
    EXPECT_EQ(o->activationTime, 39000u);
    EXPECT_EQ(o->stateFlags, 1);
    ASSERT_EQ(r->batch.m_Orders.size(), 1u);
    EXPECT_EQ(r->batch.m_Orders[0].changeKind, COrderChange::kNew);
    EXPECT_EQ(r->batch.m_Orders[0].kind, 5);
    EXPECT_EQ(r->batch.m_ClientMarkets.at(kClient), 1u);
}

// Two rules with different limits. The commission is present for the active status alone. The
// quantity of 60 becomes the balance for watching, forwarding and active, and the others keep the
// 30 they were sent. A waiting order thus keeps its sent balance here, whereas a waiting OTC order
// takes the quantity.
TEST(NegotiatedOrderEvent, OnlyAnActiveOrderCarriesACommissionAndOnlyUpToActiveTakesTheQuantity) {
    struct Case {
        uint8_t status;
        int32_t commission;
        int64_t balance;
    };
    for (const Case& k : {Case{OS_WATCHING, 0, 60}, Case{OS_FORWARDING, 0, 60}, Case{OS_ACTIVE, 250, 60},
                          Case{OS_CANCELLED, 0, 30}, Case{OS_MATCHED, 0, 30}, Case{OS_WAIT, 0, 30}}) {
        Rps rps;
        rps.status = k.status;
        // Another value than the default 5, to show that the kind is passed through as sent.
        rps.kind = 4;
        const auto r = RunBilateral(RpsEvent(52, rps));
        ASSERT_EQ(r->thrown, "") << unsigned{k.status};
        EXPECT_TRUE(MarkerLast(*r)) << unsigned{k.status};
        const auto o = Held(*r, 52);
        ASSERT_TRUE(o) << unsigned{k.status};
        EXPECT_EQ(o->maxCommission, k.commission) << unsigned{k.status};
        EXPECT_EQ(o->balance, k.balance) << unsigned{k.status};
        EXPECT_EQ(o->activationTime, 39000u) << unsigned{k.status};  // the fields after it are in their places
        EXPECT_EQ(o->kind, 4);
    }
}

// The labels tell two stages apart. The outer reader takes the id and the security and fails under
// its own name when either is missing or the security is kNoSecurity. After that the body reader
// takes over, and whatever is missing from there on carries its label.
TEST(BilateralEvents, AnEventCutShortOrWithoutASecurityFailsWithItsLabel) {
    const Bytes otc = OtcEvent(61, Otc{});
    const Bytes rps = RpsEvent(62, Rps{});
    const Bytes otcChange = OtcChange(63, OS_CANCELLED, 0);
    const Bytes rpsChange = RpsChange(64, OS_CANCELLED);
    struct Case {
        Bytes events;
        const char* label;
    };
    // Cutting one byte from the end checks the last field of each layout, and the cuts after 6 and
    // 30 bytes fall inside the body. The events are run without a marker, since the loop ends at
    // the failure anyway.
    const Case cases[] = {
        {{88}, "ReadOneOTC: return incorrect buffer"},
        {J({{88}, P(61)}), "ReadOneOTC: return incorrect buffer"},
        {J({{88}, P(61), W(kNoSecurity)}), "ReadOneOTC: return incorrect buffer"},
        {Bytes(otc.begin(), otc.end() - 1), "ReadOTCBody: incorrect buffer"},
        {Bytes(otc.begin(), otc.begin() + 6), "ReadOTCBody: incorrect buffer"},
        {{26}, "ReadOneRPSOrder: return incorrect buffer"},
        {J({{26}, P(62), W(kNoSecurity)}), "ReadOneRPSOrder: return incorrect buffer"},
        {Bytes(rps.begin(), rps.end() - 1), "ReadRPSOrderBody: incorrect buffer"},
        {Bytes(rps.begin(), rps.begin() + 30), "ReadRPSOrderBody: incorrect buffer"},
        {{89}, "UpdateOTC: return incorrect buffer 1"},
        {Bytes(otcChange.begin(), otcChange.end() - 1), "UpdateOTC: return incorrect buffer 2"},
        {Bytes(rpsChange.begin(), rpsChange.end() - 1), "UpdateRPSOrder: return incorrect buffer"},
    };
    for (const Case& k : cases) {
        const auto r = evtest::RunEvents(
            k.events, [](EventRun& run) { run.host.cache.Write([](CacheStores& s) { FillMarket(s); }); });
        // The label itself names the failing row, so it needs no extra text.
        EXPECT_EQ(r->thrown, k.label);
        EXPECT_TRUE(r->batch.m_Orders.empty()) << k.label;
        // An order is stored only once its body is complete, so a cut at the very last byte still
        // leaves the store empty.
        EXPECT_EQ(r->host.cache.Read([](const CacheStores& s) { return s.orders.All().size(); }), 0u) << k.label;
    }
}

// A held order for the change tests to start from. Its in/out byte is 0, so a change with bit one
// set is a flip, and the two short firm texts show which way round they stand afterwards. The
// state flags are passed in because some statuses leave them as they are.
CTradeOrder CachedOtc(uint32_t id, uint8_t stateFlags) {
    CTradeOrder o;
    o.kind = TRN_NEWOTCORDER;
    o.transactionId = id;
    o.body.secId = kShare;
    o.body.boardId = 2;
    o.body.client = kClient;
    o.body.quantity = 70;
    o.status = OS_ACTIVE;
    o.stateFlags = stateFlags;
    o.inOut = 0;
    SetFixedChars(o.body.cpFirmId, "CPTY");
    SetFixedChars(o.secondFirm, "OWNFIRM");
    return o;
}

TEST(OtcChangeEvent, AppliesItsFieldsAndExchangesTheFirmsWhenBitOneFlips) {
    struct Case {
        uint8_t status;
        uint8_t inOut;
        uint8_t stateClass;
        const char* counterparty;
    };
    // The firms are exchanged when the lowest bit differs from the held 0: the changes with 1 and
    // 3 do so, those with 2 and 0 do not. Of the state flags, cancelled gives 4, matched 2 and
    // waiting 1, while forwarding leaves the held 0x21 alone.
    for (const Case& k : {Case{OS_CANCELLED, 1, 4, "OWNFIRM"}, Case{OS_MATCHED, 2, 2, "CPTY"},
                          Case{OS_FORWARDING, 3, 0x21, "OWNFIRM"}, Case{OS_WAIT, 0, 1, "CPTY"}}) {
        const auto r = RunBilateral(OtcChange(71, k.status, k.inOut), [](CacheStores& s) {
            // The order is stored anew for every case, so an exchange in one case cannot carry
            // over to the next.
            SetOrder(s, CachedOtc(71, 0x21), nullptr, 0, nullptr, false);
        });
        ASSERT_EQ(r->thrown, "");
        EXPECT_TRUE(MarkerLast(*r));
        const auto o = Held(*r, 71);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->status, k.status);
        EXPECT_EQ(o->stateFlags, k.stateClass) << unsigned{k.status};
        EXPECT_EQ(o->inOut, k.inOut);
        EXPECT_EQ(Text(FixedCharsView(o->body.cpFirmId)), k.counterparty) << unsigned{k.inOut};
        EXPECT_EQ(o->withdrawTime, 53000u);
        // The held order takes the balance from the change for every status. The rule that puts
        // the quantity in its place belongs to new orders.
        EXPECT_EQ(o->balance, 15);
        EXPECT_EQ(Text(FixedCharsView(o->body.brokerRef)), "NEWREF");
        EXPECT_EQ(o->body.expDate, 86400 * 10);
        EXPECT_EQ(o->originOrderNo, 5);
        EXPECT_EQ(o->version, 2u);
        ASSERT_EQ(r->batch.m_Orders.size(), 1u);
        EXPECT_EQ(r->batch.m_Orders[0].changeKind, COrderChange::kChanged);
        // The held balance is 15, but none of the four statuses is active, so the reported one is
        // 0.
        EXPECT_EQ(r->batch.m_Orders[0].balance, 0);
        EXPECT_EQ(r->batch.m_ClientMarkets.at(kClient), 1u);
    }
}

TEST(NegotiatedChangeEvent, AppliesItsFourFieldsToTheHeldOrder) {
    // Starts from the OTC order for convenience. The kind is then changed, and the check at the
    // end shows that a change leaves it alone.
    CTradeOrder cached = CachedOtc(72, 1);
    cached.kind = TRN_NEWRPSORDER;
    // Both changes go into one poll: matched sets the state flags to 2, and forwarding then
    // replaces the status but not the flags.
    const auto r = RunBilateral(J({RpsChange(72, OS_MATCHED), RpsChange(72, OS_FORWARDING)}),
                                [&](CacheStores& s) { SetOrder(s, cached, nullptr, 0, nullptr, false); });
    ASSERT_EQ(r->thrown, "");
    EXPECT_TRUE(MarkerLast(*r));
    const auto o = Held(*r, 72);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->status, OS_FORWARDING);
    EXPECT_EQ(o->stateFlags, 2);  // forwarding keeps the class the first change gave
    EXPECT_EQ(o->withdrawTime, 54000u);
    EXPECT_EQ(o->balance, 12);
    EXPECT_EQ(o->activationTime, 41000u);
    EXPECT_EQ(o->kind, TRN_NEWRPSORDER);
    // Version 1 when stored, 2 after the first change and 3 after the second.
    EXPECT_EQ(o->version, 3u);
    // Changes to one order within a poll are not merged; the batch lists them one after the other.
    ASSERT_EQ(r->batch.m_Orders.size(), 2u);
    EXPECT_EQ(r->batch.m_Orders[0].changeKind, COrderChange::kChanged);
    EXPECT_EQ(r->batch.m_Orders[1].balance, 0);
}

TEST(BilateralChangeEvents, AChangeOfAnOrderNotHeldIsReadLoggedAndDropped) {
    // The events have no size to skip by, so the fields of an unknown order must still be read. If
    // the first change were left half read, the second one's code would be looked for in the wrong
    // place, and neither its log line nor the marker would appear.
    const auto r = RunBilateral(J({OtcChange(81, OS_CANCELLED, 1), RpsChange(82, OS_MATCHED)}));
    ASSERT_EQ(r->thrown, "");
    EXPECT_TRUE(MarkerLast(*r));
    EXPECT_TRUE(r->Logged("UpdateOTC 81 not found.")) << r->Log();
    EXPECT_TRUE(r->Logged("UpdateRPSOrder 82 not found.")) << r->Log();
    EXPECT_FALSE(Held(*r, 81));
    EXPECT_FALSE(Held(*r, 82));
    EXPECT_TRUE(r->batch.m_Orders.empty());
    EXPECT_TRUE(r->batch.m_ClientMarkets.empty());
}

// With both trace bits set the OTC and negotiated readers write their dumps
// under their labels, a change with the fixed mask of status, balance and
// withdraw time; with the word at 0 none writes any.
TEST(BilateralDumps, EachReaderWritesItsDumpUnderItsLabel) {
    // Each new order stands before its change and has the same id, so the changes find an order to
    // apply to and reach their dump.
    const Bytes events =
        J({OtcEvent(71, Otc{}), OtcChange(71, OS_CANCELLED, 0), RpsEvent(72, Rps{}), RpsChange(72, OS_MATCHED)});
    const qxa::test::TraceWord word(0x101);
    const auto on = RunBilateral(events);
    // Cleared between the runs. The first run keeps its own log, so the second can be compared
    // with it afterwards.
    TSTraceFlags = 0;
    const auto off = RunBilateral(events);
    ASSERT_EQ(on->thrown, "") << on->Log();
    // Both changes show the same mask, although their events carry different fields.
    for (const char* label : {"Dump ReadOTCOrder:", "Dump UpdateOTCOrder:R_ORD_MODIFY 71 Mask:0X121 Status:",
                              "Dump RPSOrder:", "Dump UpdateRPSOrder:R_ORD_MODIFY 72 Mask:0X121 Status:"})
        EXPECT_TRUE(on->Logged(label)) << label << on->Log();
    ASSERT_EQ(off->thrown, "");
    // The four labels all begin with this word, so one search covers every reader.
    EXPECT_FALSE(off->Logged("Dump ")) << off->Log();
}

}  // namespace
