// The multileg events (117, 118, 119), written out byte by byte: every field
// of the order and the trade, leg lists ended by a leg without a security or
// by the fourth leg, bytes a newer server adds skipped with the event's own
// size, the labels of events cut short or without a size, and the change of
// an order the cache does not hold, which is logged and dropped.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/FixedChars.h"
#include "model/MultilegOrder.h"
#include "tradeclient/MarketEventBytes.h"

using namespace qxa;
using namespace mdtest;

namespace {

using evtest::EventRun;

// Feeds multileg events to the event loop on a filled test market and compares the cache with the
// poll's batch. The cache keeps whole orders by transaction id and trades by position, while the
// batch carries just the order changes, the trade positions and the marks of clients. RunMultileg
// prepares the cache before the events run and puts a 17 behind them, and MarkerLast uses its
// notice to show that the reader stopped at the right byte. The distinct numbers in OrderHead and
// TradeHead are there so that two exchanged fields cannot pass unnoticed.
constexpr int32_t kClient = 7;

// A full leg. The end of a list is not written with this but as a bare security id of kNoSecurity,
// with no side, ratio or figure behind it.
Bytes Leg(uint16_t secid, char side, int32_t ratio, int32_t figure) {
    return J({W(secid), {static_cast<uint8_t>(side)}, P(ratio), P(figure)});
}

// The fields of event 117 before its legs.
Bytes OrderHead(int32_t id, uint16_t secid = kShare, uint8_t status = 8) {
    return J({P(id),
              P64(5000000001LL),  // multileg number
              Z("calendar spread"),
              W(secid),
              P(kClient),
              {'B'},
              {3},  // option byte
              Z("trader"),
              P(11),  // figure 1
              P(12),  // figure 2
              W(13),  // word 1
              {status},
              P64(-250),  // price
              P(40),      // balance
              P(14),      // figure 3
              Z("TEXT-C"),
              P(15),    // figure 4
              W(16)});  // word 2
}

// An event framed by its own 2-byte size.
Bytes Own(uint8_t code, const Bytes& body) { return J({{code}, W(static_cast<uint16_t>(body.size())), body}); }

// The fields of event 119 before its legs. The trade number comes first and the order number
// second, both beyond 32 bits, so a reader that cut them to 32 bits would fail the comparison.
Bytes TradeHead(uint16_t secid = kShare) {
    return J({P64(6000000001LL),  // trade number
              P64(5000000001LL),  // order number
              P(21),              // figure
              W(22),              // word
              Z("trader"),
              W(secid),
              P(kClient),
              {'S'},
              P64(23),  // number
              P(5),     // quantity
              Z("a long text of the multileg trade")});
}

// The market is filled first and prepare runs after it within the same write, so a test can rely
// on the securities being there when it adds its own orders.
template <typename Prepare>
std::unique_ptr<EventRun> RunMultileg(const Bytes& events, Prepare prepare) {
    return evtest::RunEvents(J({events, {17}}), [&](EventRun& r) {
        r.host.cache.Write([&](CacheStores& s) {
            FillMarket(s);
            prepare(s);
        });
    });
}
std::unique_ptr<EventRun> RunMultileg(const Bytes& events) {
    return RunMultileg(events, [](CacheStores&) {});
}

// Gives a copy of the order, or nothing when the cache holds none with this id.
std::optional<CMultilegOrder> Held(const EventRun& r, uint32_t id) {
    return r.host.cache.Read([&](const CacheStores& s) { return s.multileg.GetMultilegOrder(id); });
}

// The marker is the last notice only if the events before it were read to their exact end, because
// a byte too many or too few would make the loop take something else for the next event code. The
// check for empty comes first, as back() on an empty vector is undefined.
bool MarkerLast(const EventRun& r) {
    return !r.batch.m_Notices.empty() && r.batch.m_Notices.back() == CEventKindPair(17, 0);
}

// The securities the cache does not know and wants to ask for. An event that names an unknown
// security is kept all the same, and the id turns up here.
std::vector<uint16_t> Pending(const EventRun& r) {
    std::vector<uint16_t> out;
    r.host.cache.Read([&](const CacheStores& s) { return s.securities.GetPendingSecurities(&out, 2); });
    return out;
}

std::string Text(std::string_view v) { return std::string(v); }

TEST(MultilegOrderEvent, TwoLegsEndWithALegWithoutASecurity) {
    // The second leg names an unknown security while the order itself is on a known one, which
    // separates what depends on the legs from what depends on the order.
    const auto r =
        RunMultileg(Own(117, J({OrderHead(31), Leg(kShare, 'B', 1, 101), Leg(kUnknown, 'S', 2, 102), W(kNoSecurity)})));
    ASSERT_EQ(r->thrown, "");
    EXPECT_TRUE(MarkerLast(*r));
    const auto o = Held(*r, 31);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->kind, kKindMultilegOrder);
    EXPECT_EQ(o->transactionId, 31u);
    EXPECT_EQ(o->multilegNo, 5000000001LL);
    EXPECT_EQ(Text(FixedCharsView(o->comment)), "calendar spread");
    EXPECT_EQ(o->secId, kShare);
    EXPECT_EQ(o->client, kClient);
    EXPECT_EQ(o->buySell, 'B');
    EXPECT_EQ(o->optionByte, 3);
    EXPECT_EQ(Text(FixedCharsView(o->user)), "trader");
    EXPECT_EQ(o->figure1, 11);
    EXPECT_EQ(o->figure2, 12);
    EXPECT_EQ(o->word1, 13);
    EXPECT_EQ(o->status, 8);
    EXPECT_EQ(o->price, -250);
    EXPECT_EQ(o->balance, 40);
    EXPECT_EQ(o->figure3, 14);
    EXPECT_EQ(Text(FixedCharsView(o->secondText)), "TEXT-C");
    EXPECT_EQ(o->figure4, 15);
    EXPECT_EQ(o->word2, 16);
    // The event has no such field; a new order starts with 0.
    EXPECT_EQ(o->stateClass, 0);
    EXPECT_EQ(o->legs[0], (CMultilegLeg{kShare, 'B', 1, 101}));
    EXPECT_EQ(o->legs[1], (CMultilegLeg{kUnknown, 'S', 2, 102}));
    // Places after the last leg sent keep their default value, and LegsInUse counts the two in
    // front of them.
    EXPECT_EQ(o->legs[2], CMultilegLeg{});
    EXPECT_EQ(LegsInUse(o->legs), 2u);
    // The unknown security of a leg is asked for just like that of the order.
    EXPECT_EQ(Pending(*r), std::vector<uint16_t>{kUnknown});
    ASSERT_EQ(r->batch.m_Orders.size(), 1u);
    const COrderChange& c = r->batch.m_Orders[0];
    EXPECT_EQ(c.kind, kKindMultilegOrder);
    EXPECT_EQ(c.transactionId, 31);
    EXPECT_EQ(c.changeKind, COrderChange::kNew);
    EXPECT_EQ(c.secid, kShare);
    EXPECT_EQ(c.client, uint32_t(kClient));
    EXPECT_EQ(c.status, 8);
    // The client's mark follows the order's own security. The unknown one in the second leg does
    // not turn it into 255.
    EXPECT_EQ(r->batch.m_ClientMarkets.at(kClient), 1u);
}

TEST(MultilegOrderEvent, FourLegsHaveNoTerminatorAndWhatFollowsIsSkipped) {
    // All four securities are known here, so the only one left to ask for is that of the order.
    const Bytes legs =
        J({Leg(kShare, 'B', 1, 1), Leg(kFuture, 'S', 2, 2), Leg(kBond, 'B', 3, 3), Leg(kShare, 'S', 4, 4)});
    // Bytes of a newer server after the fourth leg, then the next event.
    const auto r = RunMultileg(J({Own(117, J({OrderHead(32, kUnknown), legs, {0xFF, 0xFF, 0x01}})),
                                  Own(117, J({OrderHead(33), W(kNoSecurity)}))}));
    ASSERT_EQ(r->thrown, "");
    EXPECT_TRUE(MarkerLast(*r));
    const auto o = Held(*r, 32);
    ASSERT_TRUE(o);
    EXPECT_EQ(LegsInUse(o->legs), 4u);
    EXPECT_EQ(o->legs[3], (CMultilegLeg{kShare, 'S', 4, 4}));
    // Order 33 is found only if the three extra bytes were passed over by the event's size. It
    // also shows that a list may end before its first leg.
    EXPECT_TRUE(Held(*r, 33));
    EXPECT_EQ(Pending(*r), std::vector<uint16_t>{kUnknown});  // the combination's own security
    EXPECT_EQ(r->batch.m_Orders.size(), 2u);
    // Both orders belong to one client. The second is on a known share, yet the 255 from the first
    // stays.
    EXPECT_EQ(r->batch.m_ClientMarkets.at(kClient), 255u);  // a security the cache does not know
}

TEST(MultilegOrderEvent, AnOrderHeldAlreadyIsReplacedAndStillReportedNew) {
    CMultilegOrder cached;
    cached.transactionId = 34;
    // Differs from the 8 in the event, so the status below tells the new order from the old one.
    cached.status = 1;
    const auto r = RunMultileg(Own(117, J({OrderHead(34), W(kNoSecurity)})),
                               [&](CacheStores& s) { s.multileg.SetMultilegOrder(cached); });
    const auto o = Held(*r, 34);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->status, 8);
    // Still one order, so the event took the place of the held one instead of standing beside it.
    EXPECT_EQ(r->host.cache.Read([](const CacheStores& s) { return s.multileg.OrderCount(); }), 1u);
    ASSERT_EQ(r->batch.m_Orders.size(), 1u);
    // The change kind of event 117 does not depend on what the cache held before. The OTC orders
    // differ here: replacing a held one is reported as changed.
    EXPECT_EQ(r->batch.m_Orders[0].changeKind, COrderChange::kNew);
}

TEST(MultilegChangeEvent, ChangesTheHeldOrdersStateFields) {
    CMultilegOrder cached;
    cached.transactionId = 35;
    cached.secId = kShare;
    cached.client = kClient;
    cached.status = 8;
    // Balance, state class and legs are set because the change does not carry them, so they must
    // come through untouched.
    cached.balance = 40;
    cached.stateClass = 3;
    cached.legs[0] = CMultilegLeg{kShare, 'B', 1, 1};
    // A newer server's bytes after the change's fields are skipped.
    const auto r = RunMultileg(Own(118, J({P(35), {9}, P(-5), Z("NEWTEXT"), P(6), W(7), {0xAB, 0xCD}})),
                               [&](CacheStores& s) { s.multileg.SetMultilegOrder(cached); });
    ASSERT_EQ(r->thrown, "");
    EXPECT_TRUE(MarkerLast(*r));
    const auto o = Held(*r, 35);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->status, 9);
    EXPECT_EQ(o->figure3, -5);
    EXPECT_EQ(Text(FixedCharsView(o->secondText)), "NEWTEXT");
    EXPECT_EQ(o->figure4, 6);
    EXPECT_EQ(o->word2, 7);
    EXPECT_EQ(o->balance, 40);
    EXPECT_EQ(o->stateClass, 3);  // the cache's own mark stays
    EXPECT_EQ(o->legs[0], cached.legs[0]);
    ASSERT_EQ(r->batch.m_Orders.size(), 1u);
    EXPECT_EQ(r->batch.m_Orders[0].changeKind, COrderChange::kChanged);
    // The batch takes the new status from the event, but the state class, the security and the
    // client can come only from the held order, as the change names none of them.
    EXPECT_EQ(r->batch.m_Orders[0].status, 9);
    EXPECT_EQ(r->batch.m_Orders[0].stateClass, 3);
    EXPECT_EQ(r->batch.m_ClientMarkets.at(kClient), 1u);
}

TEST(MultilegChangeEvent, AChangeOfAnOrderNotHeldIsLoggedAndDropped) {
    const auto r = RunMultileg(Own(118, J({P(36), {9}, P(-5), Z("NEWTEXT"), P(6), W(7)})));
    ASSERT_EQ(r->thrown, "");
    // The marker is reached although the change was dropped, so the rest of the event is passed
    // over even without an order to apply it to.
    EXPECT_TRUE(MarkerLast(*r));
    EXPECT_TRUE(r->Logged("R_ORD_MULTILEG_MODIFY 36 not found.")) << r->Log();
    EXPECT_FALSE(Held(*r, 36));
    EXPECT_TRUE(r->batch.m_Orders.empty());
    // Without the order there is no client to mark, since the event carries just the order's id.
    EXPECT_TRUE(r->batch.m_ClientMarkets.empty());
}

TEST(MultilegTradeEvent, KeepsEveryFieldAndListsItsPositionWithoutAClientMark) {
    // The first trade has an extra byte after the leg list's end, and the second has no legs and
    // an unknown security. Both must be stored for the positions 0 and 1 to appear.
    const auto r = RunMultileg(J({Own(119, J({TradeHead(), Leg(kShare, 'B', 1, 12345), W(kNoSecurity), {0x77}})),
                                  Own(119, J({TradeHead(kUnknown), W(kNoSecurity)}))}));
    ASSERT_EQ(r->thrown, "");
    EXPECT_TRUE(MarkerLast(*r));
    EXPECT_EQ(r->batch.m_MultilegTrades, (std::vector<uint32_t>{0, 1}));
    // Trades are looked up by the position that the batch lists, not by their trade number.
    const auto t = r->host.cache.Read([](const CacheStores& s) { return s.multileg.GetMultilegTrade(0); });
    ASSERT_TRUE(t);
    EXPECT_EQ(t->tradeNo, 6000000001LL);
    EXPECT_EQ(t->orderNo, 5000000001LL);
    EXPECT_EQ(t->figure, 21);
    EXPECT_EQ(t->word, 22);
    EXPECT_EQ(Text(FixedCharsView(t->user)), "trader");
    EXPECT_EQ(t->secId, kShare);
    EXPECT_EQ(t->client, kClient);
    EXPECT_EQ(t->buySell, 'S');
    EXPECT_EQ(t->number, 23);
    EXPECT_EQ(t->quantity, 5);
    EXPECT_EQ(Text(FixedCharsView(t->longText)), "a long text of the multileg trade");
    EXPECT_EQ(t->legs[0], (CMultilegLeg{kShare, 'B', 1, 12345}));
    EXPECT_EQ(LegsInUse(t->legs), 1u);
    EXPECT_EQ(Pending(*r), std::vector<uint16_t>{kUnknown});
    // Unlike an order, a trade leaves no mark for its client, not even the second one with its
    // unknown security.
    EXPECT_TRUE(r->batch.m_ClientMarkets.empty());
    EXPECT_TRUE(r->batch.m_Orders.empty());
}

// No message shows them: after the first snapshot the client of an order or a
// trade has its positions pushed, its legs having moved; the first snapshot's
// positions go out with it.
TEST(MultilegEvents, AfterTheFirstSnapshotTheirClientsPositionsArePushed) {
    const Bytes order = Own(117, J({OrderHead(41), Leg(kShare, 'B', 1, 1), W(kNoSecurity)}));
    const Bytes trade = Own(119, J({TradeHead(), Leg(kShare, 'B', 1, 12345), W(kNoSecurity)}));
    // Four runs, each event before and after the snapshot. The client is the same in both heads,
    // so the expected set is either that client or empty.
    for (const Bytes& event : {order, trade}) {
        for (const bool accepted : {false, true}) {
            const auto r = evtest::RunEvents(J({event, {17}}), [&](EventRun& run) {
                run.host.cache.Write([](CacheStores& s) { FillMarket(s); });
                // Set before the events run, because the reader looks at it when it decides
                // whether to list the client.
                run.host.snapshotAccepted = accepted;
            });
            ASSERT_EQ(r->thrown, "");
            EXPECT_EQ(r->batch.m_ChangedPositions, accepted ? std::set<uint32_t>{kClient} : std::set<uint32_t>{})
                << "event " << unsigned{event[0]} << ", snapshot accepted " << accepted;
        }
    }
}

// The number in a label tells how far the reader got: for orders and trades 1 is the size or the
// head, 2 the security of a leg and 3 the rest of that leg. For a change 1 is the size or the id,
// and 2 the fields after it.
TEST(MultilegEvents, AnEventCutShortOrWithoutItsSizeFailsWithItsLabel) {
    // Ends with a whole leg and the two bytes of the closing security id. Cutting three bytes
    // therefore takes the end mark and the last byte of the leg, which gives label 3 and not 2.
    const Bytes order = J({OrderHead(37), Leg(kShare, 'B', 1, 1), W(kNoSecurity)});
    const Bytes head = OrderHead(37);
    const Bytes trade = J({TradeHead(), Leg(kShare, 'B', 1, 1), W(kNoSecurity)});
    const Bytes thead = TradeHead();
    struct Case {
        const char* name;
        Bytes events;
        const char* label;
    };
    // The rows built with Own carry a size that fits the cut body, so the missing fields are
    // noticed at the event's own end.
    const Case cases[] = {
        {"OrderWithoutSize", {117, 0}, "R_ORD_MULTILEG_NEW: incorrect buffer 1"},
        {"OrderHeadCut", Own(117, Bytes(head.begin(), head.end() - 1)), "R_ORD_MULTILEG_NEW: incorrect buffer 1"},
        {"OrderLegSecurityCut", Own(117, J({head, {0x00}})), "R_ORD_MULTILEG_NEW: incorrect buffer 2"},
        {"OrderLegCut", Own(117, Bytes(order.begin(), order.end() - 3)), "R_ORD_MULTILEG_NEW: incorrect buffer 3"},
        // A size shorter than the fields: the reader stops at the size, not in the next event.
        {"OrderSizeShort", J({{117}, W(static_cast<uint16_t>(head.size())), order}),
         "R_ORD_MULTILEG_NEW: incorrect buffer 2"},
        {"ChangeWithoutSize", {118}, "R_ORD_MULTILEG_MODIFY: incorrect buffer 1."},
        {"ChangeWithoutId", Own(118, {}), "R_ORD_MULTILEG_MODIFY: incorrect buffer 1."},
        {"ChangeCut", Own(118, J({P(37), {9}, P(1)})), "R_ORD_MULTILEG_MODIFY: incorrect buffer 2."},
        {"TradeWithoutSize", {119, 0}, "R_TRD_MULTILEG: incorrect buffer 1"},
        {"TradeHeadCut", Own(119, Bytes(thead.begin(), thead.end() - 1)), "R_TRD_MULTILEG: incorrect buffer 1"},
        {"TradeLegSecurityCut", Own(119, J({thead, {0x00}})), "R_TRD_MULTILEG: incorrect buffer 2"},
        {"TradeLegCut", Own(119, Bytes(trade.begin(), trade.end() - 3)), "R_TRD_MULTILEG: incorrect buffer 3"},
    };
    for (const Case& k : cases) {
        const auto r = evtest::RunEvents(
            k.events, [](EventRun& run) { run.host.cache.Write([](CacheStores& s) { FillMarket(s); }); });
        EXPECT_EQ(r->thrown, k.label) << k.name;
        // A failing event must leave nothing half done: no change in the batch and no order in the
        // cache, even when the head was read in full before a leg failed.
        EXPECT_TRUE(r->batch.m_Orders.empty()) << k.name;
        EXPECT_TRUE(r->batch.m_MultilegTrades.empty()) << k.name;
        EXPECT_EQ(r->host.cache.Read([](const CacheStores& s) { return s.multileg.OrderCount(); }), 0u) << k.name;
    }
}

}  // namespace
