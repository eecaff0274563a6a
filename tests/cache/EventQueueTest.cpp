// The cache's event queue: typed bodies, subscription with a snapshot per
// kind, the fan-out to all-clients and per-client subscribers, deferred events
// and their retry, unsubscribing and taking the events.
#include "cache/events/EventQueueOps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "OrderFixture.h"
#include "cache/events/ClientListEvents.h"
#include "cache/events/ClientOrderRecords.h"
#include "cache/events/ClientTradeRecords.h"
#include "cache/events/OrderEvents.h"
#include "cache/events/RoutingEvents.h"
#include "cache/events/WebSecurity.h"
#include "cache/ops/MultilegOps.h"
#include "cache/ops/PositionOps.h"
#include "cache/ops/TradeOps.h"
#include "cache/rates/RateOps.h"
#include "model/MarketBits.h"
#include "model/TimeZoneNames.h"

using namespace qxa;
using namespace qxa::test;

namespace {

// The trade number is what tells these trades apart; side, quantity and board are the same in
// each. Passing a security id the cache does not hold, such as 99, gives a trade that cannot be
// turned into an event yet, which the deferred-event test relies on.
CTradeTrade OwnTrade(int64_t number, int32_t client, uint16_t secId = kSec) {
    CTradeTrade t;
    t.secId = secId;
    t.boardId = kBoard;
    t.client = static_cast<uint32_t>(client);
    t.tradeNo = number;
    t.side = 'B';
    t.quantity = 1;
    return t;
}

CMultilegOrder Multileg(uint32_t id, int32_t client) {
    CMultilegOrder m;
    m.transactionId = id;
    m.secId = kSec;
    m.client = client;
    return m;
}

// Every kind with something to show: two orders (one conditional), a stop
// order, a trade, two securities' worth of one, a union with a category, a
// rate, a multileg order and trade, a routing scheme.
void FillEverything(CacheStores& s) {
    // The lists must be in place before the puts below: an order or trade whose security is
    // unknown cannot be converted into an event body, so its snapshot entry would be absent.
    FillOrderCache(s);
    PutOrder(s, 0, MakeOrder({.id = 1, .client = 1}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 2, .client = 2, .condition = 1}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 3, .client = 1, .kind = 7}), nullptr);  // a report: no snapshot
    PutStopOrder(s, 0, MakeStop(5, 1), nullptr);
    PutTrade(s, OwnTrade(100, 1), nullptr);
    PutTrade(s, OwnTrade(101, 2), nullptr);
    PutUnionCategory(s, 3, 33);
    // Rate, routing scheme and session values are read back by SnapshotBodies (0.011, scheme 4
    // with entries 1 and 2, session 12), so a change here has to be made there as well.
    PutPairRate(s, 2, CurrencyIndex(0), CurrencyIndex(2), 0.011);
    SetMultilegOrder(s, Multileg(40, 1));
    CMultilegTrade mt;
    mt.secId = kSec;
    mt.client = 2;
    PutMultilegTrade(s, mt);
    PutRoutingScheme(s, 4, {CRoutingScheme{1}, CRoutingScheme{2}});
    SetFortsSession(s, 12);
}

// Reads the queue in place and takes nothing, so a test can compare the kinds first and still call
// TakeEvents on the same events afterwards.
std::vector<uint32_t> KindsOf(const CacheStores& s) {
    std::vector<uint32_t> kinds;
    for (const CCacheEvent& e : s.events.GetQueuedEvents()) kinds.push_back(e.kind);
    return kinds;
}

}  // namespace

TEST(CacheEvent, HoldsTheBodyOfItsKindOnly) {
    const CCacheEvent order(kEventOrder, 1, 2);
    EXPECT_TRUE(order.HasBody());
    EXPECT_NE(order.Body<CWebOrder>(), nullptr);
    EXPECT_EQ(order.Body<CWebPosition>(), nullptr);
    // The fourth argument makes an end marker: the kind stays valid, but no body is created, so
    // even the matching body type answers null.
    const CCacheEvent marker(kEventOrder, 1, 2, true);
    EXPECT_FALSE(marker.HasBody());
    EXPECT_EQ(marker.Body<CWebOrder>(), nullptr);
    EXPECT_FALSE(CCacheEvent(0x80, 1, 2).HasBody());  // no such kind
    EXPECT_FALSE(CCacheEvent().HasBody());

    // Moving an event has to carry its body along, including a body that owns a vector: the three
    // entries are put in before the move and counted in the new owner.
    CCacheEvent moved(kEventRouting, 1, 2);
    moved.Body<CRoutingEventBody>()->entries.resize(3);
    const CCacheEvent owner(std::move(moved));
    EXPECT_EQ(owner.Body<CRoutingEventBody>()->entries.size(), 3u);
}

TEST(CacheEvent, PositionFillsAndTheirRegisterCodes) {
    struct Case {
        uint8_t index;
        const char* text;
    };
    // Index 0 is "C" and 1 is "T0"; from 2 to 5 the text is Y followed by the index less two, so 5
    // gives "Y3". Then come "R" and "W", and from 8 up to the largest uint8_t value the answer is
    // "--" instead of a read past the known codes.
    for (const Case c : {Case{0, "C"}, Case{1, "T0"}, Case{2, "Y0"}, Case{5, "Y3"}, Case{6, "R"}, Case{7, "W"},
                         Case{8, "--"}, Case{255, "--"}}) {
        // A new event for each case, so a code left by the case before cannot make this one pass.
        CCacheEvent e(kEventPosition, 0, 0);
        e.SetMoneyPosition("C1", 1, c.index, 10.5, 12.0);
        EXPECT_STREQ(e.Body<CWebPosition>()->settlement.data(), c.text) << int(c.index);
    }
    CCacheEvent money(kEventPosition, 0, 0);
    // Derivatives money has its own fixed settlement code and the bit of market 4, 1 << 4 = 16.
    // The money field is 1 here and 0 for a security position, which is how a reader of the body
    // tells the two apart.
    money.SetFortsMoney("C1", 1.0, 2.0);
    const CWebPosition& m = *money.Body<CWebPosition>();
    EXPECT_STREQ(m.settlement.data(), "FR");
    EXPECT_EQ(m.marketBit, 16u);
    EXPECT_EQ(m.money, 1);
    EXPECT_DOUBLE_EQ(m.newMoney, 2.0);

    CCacheEvent sec(kEventPosition, 0, 0);
    sec.SetSecPosition("C1", 4, kSecTypeOption, "", 1, 5, 7);
    const CWebPosition& p = *sec.Body<CWebPosition>();
    EXPECT_EQ(p.marketBit, 32u);  // an option of market 4
    EXPECT_STREQ(p.secCode.data(), "????????????");
    EXPECT_EQ(p.money, 0);
    EXPECT_EQ(p.oldQuantity, 5);
    EXPECT_EQ(p.newQuantity, 7);

    CCacheEvent other(kEventOrder, 0, 0);  // not a position event: left alone
    other.SetMoneyPosition("C1", 1, 0, 1.0, 2.0);
    EXPECT_EQ(other.Body<CWebPosition>(), nullptr);
}

// A list entry goes to each all-clients subscriber of the kind, with its value,
// code and text cut to their fields; a client's own subscriber gets none.
TEST(EventQueue, AListEntryGoesToEachAllClientsSubscriberWithItsFields) {
    CacheStores s;
    // The return value says whether an event was queued, so with no subscription it is false and
    // the queue stays empty.
    EXPECT_FALSE(QueueListEntryEvent(s, 7, "CODE", "text"));  // nobody subscribes
    EXPECT_EQ(s.events.GetQueuedEventCount(), 0u);
    s.events.SubscribeEvents({kAllClients, int32_t(kEventListEntry), 4}, 0x40);
    s.events.SubscribeEvents({kAllClients, int32_t(kEventListEntry), 5}, 0x50);
    // This subscriber and the next one must receive nothing: 6 listens for client 1 alone, 7 for
    // another kind. Neither appears in the expected set at the end.
    s.events.SubscribeEvents({1, int32_t(kEventListEntry), 6}, 0x60);
    s.events.SubscribeEvents({kAllClients, int32_t(kEventOrder), 7}, 0x70);
    const std::string text(40, 'x');
    // Two matching subscribers and two calls make four events, the first two from this call. The
    // 17-character code is cut to 12 characters and the 40-character text to 30, both still
    // terminated. The null pointers of the second call become empty strings.
    EXPECT_TRUE(QueueListEntryEvent(s, 7, "A-CODE-OF-FIFTEEN", text.c_str()));
    EXPECT_TRUE(QueueListEntryEvent(s, 9, nullptr, nullptr));
    const auto& q = s.events.GetQueuedEvents();
    ASSERT_EQ(q.size(), 4u);
    // A set keeps the check independent of which subscriber is served first. Both calls reach the
    // same two, so the four events fold into two pairs of subscriber and key.
    std::set<std::pair<int32_t, uint64_t>> to;
    for (size_t i = 0; i < q.size(); ++i) {
        EXPECT_EQ(q[i].kind, kEventListEntry);
        to.emplace(q[i].subscriber, q[i].key);
        const CListEntryBody& body = *q[i].Body<CListEntryBody>();
        if (i < 2) {
            EXPECT_EQ(body.value, 7);
            EXPECT_STREQ(body.code.data(), "A-CODE-OF-FI");
            EXPECT_EQ(std::string(body.text.data()), std::string(30, 'x'));
        } else {
            EXPECT_EQ(body.value, 9);
            EXPECT_STREQ(body.code.data(), "");
            EXPECT_STREQ(body.text.data(), "");
        }
    }
    EXPECT_EQ(to, (std::set<std::pair<int32_t, uint64_t>>{{4, 0x40}, {5, 0x50}}));

    s.events.ClearQueue();
    // This call does not consult the subscriptions: 12 never subscribed, yet the event is queued
    // for it with the key passed in.
    EXPECT_TRUE(PutListEntryEvent(s, 3, "ONE", "Entry", 0x99, 12));  // to the subscriber given
    ASSERT_EQ(s.events.GetQueuedEventCount(), 1u);
    const CCacheEvent& one = s.events.GetQueuedEvents()[0];
    EXPECT_EQ(one.subscriber, 12);
    EXPECT_EQ(one.key, 0x99u);
    EXPECT_EQ(one.Body<CListEntryBody>()->value, 3);
    EXPECT_STREQ(one.Body<CListEntryBody>()->code.data(), "ONE");
    EXPECT_STREQ(one.Body<CListEntryBody>()->text.data(), "Entry");
}

TEST(EventQueue, NothingIsQueuedWithoutASubscriberButPasswordResults) {
    CacheStores s;
    // The cache is filled while nobody listens, so the puts, and the client deletion after them,
    // leave no trace in the queue. A later subscriber learns of the contents from its snapshot
    // instead.
    FillEverything(s);
    DelClient(s, 3);
    EXPECT_EQ(s.events.GetQueuedEventCount(), 0u);
    s.events.PutPasswordResultEvent(1, "PASSWORD OK!.....", kEventPasswordResult);
    s.events.PutPasswordResultEvent(0, "BAD", kEventPasswordResult);
    ASSERT_EQ(s.events.GetQueuedEventCount(), 2u);
    // A reference into the queue itself, so it must not be used after s.Clear(), which drops the
    // queued events as well as the stores.
    const CCacheEvent& first = s.events.GetQueuedEvents()[0];
    EXPECT_EQ(first.key, 0u);
    EXPECT_EQ(first.subscriber, -1);
    EXPECT_STREQ(first.Body<CPasswordResultBody>()->text.data(), "PASSWORD OK!");  // 12 characters
    EXPECT_EQ(first.Body<CPasswordResultBody>()->result, 1u);
    s.Clear();
    EXPECT_EQ(s.events.GetQueuedEventCount(), 0u);
}

// What a subscription to each kind queues on a cache holding everything, in
// order, with its end marker (a marker is the kind again, without a body).
TEST(EventQueue, EachKindsSnapshotAndItsMarker) {
    struct Case {
        uint32_t kinds;
        std::vector<uint32_t> queued;
    };
    // Each list is the snapshot followed by its marker: two trades give {4, 4, 4}. The session
    // sends its one event without a marker, while clients and positions queue nothing at all, not
    // even a marker. With two kinds in the mask, each snapshot is closed by its own marker before
    // the next begins.
    const std::vector<Case> cases = {
        {kEventOrder, {2, 2, 2}},  // the two orders, not the report
        {kEventConditionalOrder, {64, 64}},
        {kEventTrade, {4, 4, 4}},
        {kEventSecurity, {16, 16}},
        {kEventListEntry, {16, 16}},  // a list-entry subscriber gets the securities
        {kEventStopOrder, {32, 32}},
        {kEventClient, {}},
        {kEventPosition, {}},
        {kEventSession, {2048}},
        {kEventUnion, {4096, 4096}},
        {kEventUnionCategory, {8192, 8192}},
        {kEventTemplate, {16384, 16384, 16384}},
        {kEventRate, {32768, 32768}},
        {kEventMultilegOrder, {0x10000, 0x10000}},
        {kEventMultilegTrade, {0x20000, 0x20000}},
        {kEventRouting, {0x40000, 0x40000}},
        {kEventOrder | kEventMultilegOrder, {2, 2, 2, 0x10000, 0x10000}},
    };
    // Template ids are not kept in the cache stores; the caller supplies them through this
    // callback. Two ids and the marker make the three template events expected above.
    const TemplateIdLister templates = [](const auto& each) {
        each(7);
        each(9);
    };
    for (const Case& c : cases) {
        // Each case needs its own cache, since subscriptions and queued events would otherwise
        // carry over into the next.
        CacheStores s;
        FillEverything(s);
        // The null client set means all clients and the true asks for end markers. The answer is
        // the number of events queued, markers included, or an error code when the mask has an
        // unknown bit.
        const int32_t queued = SubscribeEvents(s, 5, c.kinds, 0xAB, nullptr, true, templates);
        EXPECT_EQ(KindsOf(s), c.queued) << std::hex << c.kinds;
        EXPECT_EQ(queued, static_cast<int32_t>(c.queued.size()));
        std::vector<CCacheEvent> taken;
        // The vector starts with one event in it to show that TakeEvents replaces the contents and
        // does not append. For the kinds that queue nothing, the call answers false and the vector
        // still has to come back empty.
        taken.emplace_back(kEventOrder, 0, 0);  // emptied by the take
        EXPECT_EQ(s.events.TakeEvents(taken), !c.queued.empty());
        ASSERT_EQ(taken.size(), c.queued.size());
        EXPECT_EQ(s.events.GetQueuedEventCount(), 0u);
        for (std::size_t i = 0; i < taken.size(); ++i) {
            EXPECT_EQ(taken[i].key, 0xABu);
            EXPECT_EQ(taken[i].subscriber, 5);
            // Here every snapshot but the session's ends with its marker.
            const bool last = i + 1 == taken.size() || taken[i + 1].kind != taken[i].kind;
            const bool marker = last && taken[i].kind != kEventSession;
            EXPECT_EQ(taken[i].HasBody(), !marker) << std::hex << c.kinds << " " << i;
        }
    }
}

TEST(EventQueue, SnapshotBodies) {
    CacheStores s;
    FillEverything(s);
    // Without markers each kind gives exactly one event here. They are queued by rising kind bit
    // and not in the order written in the mask: session, union, rate, routing. The indexes below
    // depend on that.
    SubscribeEvents(s, 1, kEventRouting | kEventUnion | kEventSession | kEventRate, 0, nullptr, false);
    const auto& q = s.events.GetQueuedEvents();
    ASSERT_EQ(q.size(), 4u);
    // A snapshot reports no change, so the old and the new session are both the current one.
    EXPECT_EQ(q[0].Body<CSessionEventBody>()->oldSession, 12u);
    EXPECT_EQ(q[0].Body<CSessionEventBody>()->newSession, 12u);
    EXPECT_STREQ(q[1].Body<CUnionEventBody>()->unionCode.data(), "U10");
    EXPECT_STREQ(q[2].Body<CRateEventBody>()->currency1.data(), CurrencyCodeOf(CurrencyIndex(0)).c_str());
    EXPECT_DOUBLE_EQ(q[2].Body<CRateEventBody>()->rate, 0.011);
    const CRoutingEventBody& routing = *q[3].Body<CRoutingEventBody>();
    EXPECT_EQ(routing.scheme, 4);
    EXPECT_EQ(routing.count, 2);
    EXPECT_EQ(routing.entries[1].id, 2);
}

TEST(EventQueue, BadKindBitsAnswer2005KeepingWhatCameBefore) {
    CacheStores s;
    FillEverything(s);
    // A mask with nothing valid in it leaves no subscription behind.
    EXPECT_EQ(SubscribeEvents(s, 1, 1, 0, nullptr, true), kBadEventKind);
    EXPECT_FALSE(s.events.HasSubscribers());
    // The error does not undo the valid part: the order subscription stays registered, and its two
    // orders and marker are already queued. A caller that gets this answer cannot assume that
    // nothing happened.
    EXPECT_EQ(SubscribeEvents(s, 1, kEventOrder | 1, 0, nullptr, true), kBadEventKind);
    EXPECT_EQ(s.events.SubscribersOf(kAllClients, kEventOrder).size(), 1u);
    EXPECT_EQ(KindsOf(s), (std::vector<uint32_t>{2, 2, 2}));
    EXPECT_EQ(SubscribeEvents(s, 2, 0x80, 0, nullptr, true), kBadEventKind);
}

TEST(EventQueue, AClientSetNarrowsTheSubscriptionButNotSessionsOrRates) {
    CacheStores s;
    FillEverything(s);
    const std::set<uint32_t> clients{1};
    // Orders and trades are registered under client 1, while sessions and rates belong to no
    // client and are registered under kAllClients. Had they gone under client 1, the lookup for
    // all clients would not find them.
    SubscribeEvents(s, 3, kEventOrder | kEventTrade | kEventSession | kEventRate, 0, &clients, false);
    EXPECT_EQ(s.events.SubscribersOf(1, kEventOrder).size(), 1u);
    EXPECT_TRUE(s.events.SubscribersOf(kAllClients, kEventOrder).empty());
    EXPECT_EQ(s.events.SubscribersOf(kAllClients, kEventSession).size(), 1u);
    EXPECT_EQ(s.events.SubscribersOf(kAllClients, kEventRate).size(), 1u);
    EXPECT_TRUE(s.events.SubscribersOf(1, kEventRate).empty());
    // The snapshot holds client 1's order and trade only.
    EXPECT_EQ(KindsOf(s), (std::vector<uint32_t>{2, 4, 2048, 32768}));
}

TEST(EventQueue, AllClientsAndOneClientsSubscribers) {
    CacheStores s;
    FillOrderCache(s);
    s.events.SubscribeEvents({kAllClients, int32_t(kEventOrder), 1}, 10);
    s.events.SubscribeEvents({1, int32_t(kEventOrder), 2}, 20);
    PutOrder(s, 0, MakeOrder({.id = 1, .client = 1}), nullptr);
    PutOrder(s, 0, MakeOrder({.id = 2, .client = 2}), nullptr);
    std::vector<int32_t> to;
    for (const CCacheEvent& e : s.events.GetQueuedEvents()) to.push_back(e.subscriber);
    // Order 1 belongs to client 1 and goes to the all-clients subscriber first, then to that
    // client's own: {1, 2}. Order 2 belongs to client 2 and adds only the all-clients subscriber.
    EXPECT_EQ(to, (std::vector<int32_t>{1, 2, 1}));
}

TEST(EventQueue, DeferredEventsAreQueuedOnceTheirItemCanBeConverted) {
    CacheStores s;
    FillOrderCache(s);
    s.events.SubscribeEvents({kAllClients, int32_t(kEventOrder), 1}, 10);
    s.events.SubscribeEvents({kAllClients, int32_t(kEventTrade), 2}, 20);
    s.events.SubscribeEvents({1, int32_t(kEventOrder), 3}, 30);
    // Security 99 is not in the cache yet, so the puts store their items but queue nothing; the
    // events wait until a retry can build their bodies.
    CTradeOrder early = MakeOrder({.id = 8, .client = 1});
    early.body.secId = 99;
    PutOrder(s, 0, early, nullptr);
    // This order is deferred like the one before, then deleted ahead of the successful retry. Its
    // waiting events must disappear quietly, because there is no longer an item to convert.
    CTradeOrder gone = MakeOrder({.id = 9, .client = 1});
    gone.body.secId = 99;
    PutOrder(s, 0, gone, nullptr);
    PutTrade(s, OwnTrade(300, 1, 99), nullptr);
    EXPECT_EQ(s.events.GetQueuedEventCount(), 0u);
    EXPECT_FALSE(RetryDeferredEvents(s));  // the security is still unknown: deferred again
    EXPECT_EQ(s.events.GetQueuedEventCount(), 0u);

    DeleteOrder(s, 9);
    // Clearing the queue leaves the deferred events alone; the retry below still finds them. It
    // makes sure the events counted afterwards come from that retry.
    s.events.ClearQueue();
    PutSecurity(s, Record(99, 1, "GAZP", "Gazprom", {1}));
    EXPECT_TRUE(RetryDeferredEvents(s));
    // Order 8 reaches the all-clients subscriber 1 and client 1's subscriber 3, and trade 300
    // reaches subscriber 2. Order 9 is missing, as it was deleted.
    std::vector<std::pair<int32_t, uint32_t>> queued;  // {subscriber, kind}
    for (const CCacheEvent& e : s.events.GetQueuedEvents()) queued.emplace_back(e.subscriber, e.kind);
    // Each item once per subscriber, though every subscriber deferred it.
    EXPECT_EQ(queued, (std::vector<std::pair<int32_t, uint32_t>>{{1, 2}, {3, 2}, {2, 4}}));
    // A successful retry uses the deferred events up, so a second one finds nothing to do and
    // answers false.
    EXPECT_EQ(s.events.GetDeferredEventCount(), 0u);
    EXPECT_FALSE(RetryDeferredEvents(s));
}

TEST(EventQueue, UnsubscribeDropsOnlyThatSubscribersEvents) {
    CacheStores s;
    FillOrderCache(s);
    s.events.SubscribeEvents({kAllClients, int32_t(kEventOrder), 1}, 10);
    s.events.SubscribeEvents({kAllClients, int32_t(kEventOrder), 2}, 20);
    // Password results are addressed to subscriber -1, so removing subscriber 1 must leave this
    // one in the queue.
    s.events.PutPasswordResultEvent(1, "OK", kEventPasswordResult);
    PutOrder(s, 0, MakeOrder({.id = 1}), nullptr);
    // Ends the subscription and also removes what was already queued for it. The order had been
    // queued for 1 and 2, so only the copy for 2 remains.
    s.events.UnsubscribeEvents(1);
    std::vector<int32_t> left;
    for (const CCacheEvent& e : s.events.GetQueuedEvents()) left.push_back(e.subscriber);
    EXPECT_EQ(left, (std::vector<int32_t>{-1, 2}));
    EXPECT_TRUE(s.events.SubscribersOf(kAllClients, kEventOrder).size() == 1u);

    std::vector<CCacheEvent> taken;
    EXPECT_TRUE(s.events.TakeEvents(taken));
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_FALSE(s.events.TakeEvents(taken));
    EXPECT_TRUE(taken.empty());
}

TEST(EventQueue, SecurityEventsCarryTheirZonesName) {
    CacheStores s;
    FillLists(s);
    // The lookup is passed in, so the expected name does not depend on the time zones installed on
    // the machine. snprintf keeps the name within the given size, terminator included.
    CTimeZoneNames names([](const TimeZoneRecord&, char* name, size_t size) {
        std::snprintf(name, size, "Moscow Standard Time");
        return true;
    });
    // Has to come before PutSecurity: the event's body is filled during the put, and the name is
    // looked up for it then.
    s.events.UseZoneNames(&names);
    s.events.SubscribeEvents({kAllClients, int32_t(kEventSecurity), 1}, 10);
    CSecurityData zoned = Record(3, 1, "SBER");
    zoned.m_zoneKey.bias = -180;
    PutSecurity(s, zoned);
    ASSERT_EQ(s.events.GetQueuedEventCount(), 1u);
    EXPECT_STREQ(s.events.GetQueuedEvents()[0].Body<CWebSecurity>()->zoneName.data(), "Moscow Standard Time");
}

TEST(EventQueue, ClientsUnionsAndRoutingSchemesRaiseTheirEvents) {
    CacheStores s;
    FillOrderCache(s);
    SubscribeEvents(s, 1, kEventClient | kEventUnion | kEventRouting | kEventSession, 0, nullptr, false);
    // Drops whatever snapshot the subscription queued, so the kinds compared below come from the
    // changes alone.
    s.events.ClearQueue();
    DelClient(s, 3);  // named before it goes
    CUnionRecord u;
    SetFixedChars(u.code, "U20");
    u.category = 6;
    PutUnion(s, 20, u);
    // A scheme without entries is still a change and raises an event, with a count of 0 and an
    // empty list.
    PutRoutingScheme(s, 9, {});
    SetFortsSession(s, 5);
    SetFortsSession(s, 5);  // no change, no event
    const auto& q = s.events.GetQueuedEvents();
    // Live events stand in the order of the calls, unlike a snapshot, which goes by kind: the
    // session's 2048 comes last here, after the routing event.
    ASSERT_EQ(KindsOf(s), (std::vector<uint32_t>{512, 4096, 0x40000, 2048}));
    EXPECT_STREQ(q[0].Body<CClientEventBody>()->clientCode.data(), "C3");
    EXPECT_EQ(q[1].Body<CUnionEventBody>()->category, 6);
    EXPECT_EQ(q[2].Body<CRoutingEventBody>()->count, 0);
    EXPECT_TRUE(q[2].Body<CRoutingEventBody>()->entries.empty());
    EXPECT_EQ(q[3].Body<CSessionEventBody>()->oldSession, 0u);
    EXPECT_EQ(q[3].Body<CSessionEventBody>()->newSession, 5u);
}
