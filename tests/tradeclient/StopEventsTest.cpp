// The stop-order event (84), written out byte by byte: the body's fields for
// each mask bit and the option word, what a new and a known stop order leave in
// the cache and the batch, the denial and rejection details, the labels of
// events cut short or carrying invalid values, and the events that are logged
// and passed over.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cache/ops/ClientOps.h"
#include "cache/ops/OrderOps.h"
#include "cache/stores/OrderPredicates.h"
#include "model/FixedChars.h"
#include "model/TradeCodes.h"
#include "tradeclient/MarketEventBytes.h"

using namespace qxa;
using namespace mdtest;

namespace {

using evtest::EventRun;

constexpr int32_t kClient = 7;
constexpr uint32_t kAllBits = 0x7FFFFFFF;  // every bit that announces a field

Bytes Stop(int64_t id, uint32_t mask, const Bytes& fields = {}) {
    return Sized(84, J({P(id), P(static_cast<int32_t>(mask)), fields}));
}

// Every field of the body, in mask-bit order, with status 1 (no status details).
Bytes EveryField(uint16_t options) {
    return J({{1},                     // 1 status
              P(10700),                // 2 extremum
              P(10600),                // 4 level
              P(5000),                 // 8 withdraw time
              Z("boss"),               // 16 canceller
              P(900001),               // 32 active order number
              P(800001),               // 64 all-trade number
              {},                      // 128 status details: none with status 1
              W(kShare),               // 256 security
              W(2),                    // 512 board
              P(kClient),              // 1024 client
              {'S'},                   // 2048 side
              W(options),              // 4096 option word
              P(-1),                   // 8192 valid before
              Z("trader"),             // 16384 author
              P(4000),                 // 32768 accept time
              P64(123456789012345LL),  // 65536 linked order number
              P(10100),                // 131072 stop-loss order price
              P(10200),                // 262144 stop-loss activation price
              P(60),                   // 524288 stop-loss guard time
              P(2500),                 // 1048576 stop-loss quantity
              Z("SLREF"),              // 2097152 stop-loss broker reference
              P(150),                  // 4194304 take-profit correction
              P(30),                   // 8388608 take-profit guard spread
              P(10900),                // 16777216 take-profit activation price
              P(120),                  // 33554432 take-profit guard time
              P(7),                    // 67108864 take-profit quantity
              Z("TPREF"),              // 134217728 take-profit broker reference
              P(86400 * 3),            // 268435456 expiry date
              P(29),                   // 536870912 figure 29
              {5}});                   // 1073741824 routing scheme
}

// What makes a stop order of its own: status, security, board, client, side, option word.
constexpr uint32_t kWhole = 1 | 256 | 512 | 1024 | 2048 | 4096;
Bytes WholeFields(uint8_t status = 1, uint16_t security = kShare, uint16_t options = 1) {
    return J({{status}, W(security), W(1), P(kClient), {'B'}, W(options)});
}

CTradeStop CachedStop(uint32_t id) {
    CTradeStop stop;
    stop.kind = kKindStop;
    stop.transactionId = id;
    stop.body.secId = kShare;
    stop.body.boardId = 1;
    stop.body.client = kClient;
    stop.body.buySell = 'B';
    stop.body.optionFlag = 1;
    stop.body.slPresent = 1;
    stop.body.slActivationPrice = 9000;
    stop.body.slBrokerRef = "KEPT";
    stop.status = 1;
    stop.stateFlags = 8 | kPendingTransaction;
    stop.result = "cached text";
    SetFixedChars(stop.author, "me");
    return stop;
}

using Prepare = std::function<void(CacheStores&)>;

Prepare Holding(const CTradeStop& stop) {
    return [stop](CacheStores& s) { SetStopOrder(s, stop, 0, nullptr); };
}

// The events, then a queue marker that shows they were read to their end.
std::unique_ptr<EventRun> RunStops(const Bytes& events, const Prepare& prepare = {}, bool subbrokers = false) {
    return evtest::RunEvents(J({events, {17}}), [&](EventRun& r) {
        r.host.session.subBroker = subbrokers ? 1 : 0;
        r.host.cache.Write([&](CacheStores& s) {
            FillMarket(s);
            CClient client;
            client.m_id = kClient;
            SetFixedChars(client.m_code, "C7");
            PutClient(s, client);
            if (prepare) prepare(s);
        });
    });
}

std::optional<CTradeStop> Held(const EventRun& r, uint32_t id) {
    return r.host.cache.Read([&](const CacheStores& s) { return s.stops.GetStopOrder(id); });
}

std::string Text(std::string_view v) { return std::string(v); }

bool MarkerLast(const EventRun& r) {
    return !r.batch.m_Notices.empty() && r.batch.m_Notices.back() == CEventKindPair(17, 0);
}

// The events of a case, each in a wrapper of its own or not.
struct Events {
    Events(Bytes one) : list{std::move(one)} {}  // NOLINT: a single event reads as itself
    Events(std::initializer_list<Bytes> many) : list(many) {}
    std::vector<Bytes> list;
};

struct LayoutCase {
    const char* name;
    Events events;
    Prepare prepare;
    bool subbrokers;
    std::function<void(const EventRun&)> check;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

const LayoutCase kLayouts[] = {
    {"NewStopWithEveryField",
     Stop(31, kAllBits, EveryField(0x7FF)),
     {},
     false,
     [](const EventRun& r) {
         const auto s = Held(r, 31);
         ASSERT_TRUE(s);
         const CStopBody& b = s->body;
         EXPECT_EQ(s->kind, kKindStop);
         EXPECT_EQ(s->transactionId, 31u);
         EXPECT_EQ(s->status, 1);
         EXPECT_EQ(s->stateFlags, 8);
         EXPECT_EQ(s->extremum, 10700);
         EXPECT_EQ(s->level, 10600);
         EXPECT_EQ(s->withdrawTime, 5000);
         EXPECT_EQ(Text(FixedCharsView(s->canceller)), "boss");
         EXPECT_EQ(s->activeOrderNo, 900001);
         EXPECT_EQ(s->allTradeNo, 800001);
         EXPECT_EQ(b.secId, kShare);
         EXPECT_EQ(b.boardId, 2);
         EXPECT_EQ(b.client, kClient);
         EXPECT_EQ(b.buySell, 'S');
         EXPECT_EQ(b.validBefore, -1);
         EXPECT_EQ(Text(FixedCharsView(s->author)), "trader");
         EXPECT_EQ(s->acceptTime, 4000);
         EXPECT_EQ(b.linkedOrderNo, 123456789012345LL);
         EXPECT_EQ(b.slOrderPrice, 10100);
         EXPECT_EQ(b.slActivationPrice, 10200);
         EXPECT_EQ(b.slGuardTime, 60);
         EXPECT_EQ(b.slQuantity, 2500);
         EXPECT_EQ(b.slBrokerRef, "SLREF");
         EXPECT_EQ(b.tpCorrection, 150);
         EXPECT_EQ(b.tpGuardSpread, 30);
         EXPECT_EQ(b.tpActivationPrice, 10900);
         EXPECT_EQ(b.tpGuardTime, 120);
         EXPECT_EQ(b.tpQuantity, 7);
         EXPECT_EQ(b.tpBrokerRef, "TPREF");
         EXPECT_EQ(b.expDate, 86400 * 3);
         EXPECT_EQ(b.venue, 5);
         // Every option bit set: both parts by market with credit, all figures percentages.
         EXPECT_EQ(b.slPresent, 1);
         EXPECT_EQ(b.slByMarket, 1);
         EXPECT_EQ(b.slQuantityInLots, 0);
         EXPECT_EQ(b.slUseCredit, 1);
         EXPECT_EQ(b.tpPresent, 1);
         EXPECT_EQ(b.tpByMarket, 1);
         EXPECT_EQ(b.tpQuantityInLots, 0);
         EXPECT_EQ(b.tpUseCredit, 1);
         EXPECT_EQ(b.tpCorrectionFlag, 0);
         EXPECT_EQ(b.tpGuardSpreadFlag, 0);
         EXPECT_EQ(b.optionFlag, 1);
         EXPECT_EQ(s->version, 1u);
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         const COrderChange& c = r.batch.m_Orders[0];
         EXPECT_EQ(c.kind, kKindStop);
         EXPECT_EQ(c.transactionId, 31);
         EXPECT_EQ(c.changeKind, COrderChange::kNew);
         EXPECT_EQ(c.balance, 0);
         EXPECT_EQ(c.side, 'S');
         EXPECT_EQ(c.secid, kShare);
         EXPECT_EQ(c.board, 2);
         EXPECT_EQ(c.client, uint32_t(kClient));
         EXPECT_EQ(c.status, 1);
         EXPECT_EQ(c.stateClass, 8);
         EXPECT_EQ(c.constant, 1);
         EXPECT_EQ(r.batch.m_ClientMarkets.at(kClient), 1u);  // market 1
     }},
    {"OptionWordZero",
     Stop(32, kWhole, WholeFields(1, kShare, 0)),
     {},
     false,
     [](const EventRun& r) {
         const auto s = Held(r, 32);
         ASSERT_TRUE(s);
         const CStopBody& b = s->body;
         EXPECT_EQ(b.slPresent + b.slByMarket + b.slUseCredit + b.tpPresent + b.tpByMarket + b.tpUseCredit, 0);
         EXPECT_EQ(b.slQuantityInLots, 1);
         EXPECT_EQ(b.tpQuantityInLots, 1);
         EXPECT_EQ(b.tpCorrectionFlag, 1);
         EXPECT_EQ(b.tpGuardSpreadFlag, 1);
         EXPECT_EQ(b.optionFlag, 0);
     }},
    // Option word 5: a stop-loss, not by market, its quantity a percentage.
    {"OptionWordFive",
     Stop(33, kWhole, WholeFields(1, kShare, 5)),
     {},
     false,
     [](const EventRun& r) {
         const auto s = Held(r, 33);
         ASSERT_TRUE(s);
         EXPECT_EQ(s->body.slPresent, 1);
         EXPECT_EQ(s->body.slByMarket, 0);
         EXPECT_EQ(s->body.slQuantityInLots, 0);
         EXPECT_EQ(s->body.tpPresent, 0);
     }},
    // Mask 0: the known stop order stored again as it was, but for the
    // event's own option flag and the class, which follows the status.
    {"KnownStopWithMaskZero", Stop(34, 0), Holding(CachedStop(34)), false,
     [](const EventRun& r) {
         const auto s = Held(r, 34);
         ASSERT_TRUE(s);
         CTradeStop expected = CachedStop(34);
         EXPECT_EQ(s->body.optionFlag, 0);
         EXPECT_EQ(s->stateFlags, 8);
         EXPECT_EQ(s->version, 2u);
         EXPECT_EQ(s->result, expected.result);
         EXPECT_EQ(s->body.slBrokerRef, "KEPT");
         EXPECT_EQ(s->body.slActivationPrice, 9000);
         EXPECT_EQ(s->body.slPresent, 1);
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         EXPECT_EQ(r.batch.m_Orders[0].changeKind, COrderChange::kChanged);
         EXPECT_EQ(r.batch.m_Orders[0].stateClass, 8);
     }},
    {"KnownStopExecuted", Stop(35, 1 | 32 | 64, J({{17}, P(77), P(66)})), Holding(CachedStop(35)), false,
     [](const EventRun& r) {
         const auto s = Held(r, 35);
         ASSERT_TRUE(s);
         EXPECT_EQ(s->status, 17);
         EXPECT_EQ(s->stateFlags, 2);
         EXPECT_EQ(s->activeOrderNo, 77);
         EXPECT_EQ(s->allTradeNo, 66);
         EXPECT_EQ(s->body.buySell, 'B');
         EXPECT_EQ(Text(FixedCharsView(s->author)), "me");
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         EXPECT_EQ(r.batch.m_Orders[0].status, 17);
         EXPECT_EQ(r.batch.m_Orders[0].stateClass, 2);
     }},
    {"StatesAndTheirClasses",
     {Stop(41, kWhole, WholeFields(5)), Stop(42, kWhole, WholeFields(8)), Stop(43, kWhole, WholeFields(15)),
      Stop(44, kWhole, WholeFields(16)), Stop(45, kWhole, WholeFields(23)), Stop(46, kWhole, WholeFields(9))},
     {},
     false,
     [](const EventRun& r) {
         const std::pair<uint32_t, uint8_t> classes[] = {{41, 4}, {42, 4}, {43, 8}, {44, 1}, {45, 1}, {46, 4}};
         for (const auto& [id, cls] : classes) {
             const auto s = Held(r, id);
             ASSERT_TRUE(s) << id;
             EXPECT_EQ(s->stateFlags, cls) << id;
         }
         EXPECT_EQ(r.batch.m_Orders.size(), 6u);
     }},
    // With the server's subbrokers the denial's byte comes first; code 9 carries
    // both figures; the fields after the details are read in step.
    {"DeniedWithFigures",
     Stop(51, kWhole | 128, J({{4}, {9}, {3}, P(111), P(222), W(kShare), W(1), P(kClient), {'B'}, W(1)})),
     {},
     true,
     [](const EventRun& r) {
         const auto s = Held(r, 51);
         ASSERT_TRUE(s);
         EXPECT_EQ(s->status, 4);
         EXPECT_EQ(s->resultCode, 9);
         EXPECT_EQ(s->result, "");
         EXPECT_EQ(s->body.client, kClient);
         EXPECT_EQ(s->stateFlags, 4);
     }},
    {"DeniedWithoutSubbrokers",
     Stop(52, kWhole | 128, J({{4}, {8}, P(111), P(222), W(kShare), W(1), P(kClient), {'B'}, W(1)})),
     {},
     false,
     [](const EventRun& r) {
         const auto s = Held(r, 52);
         ASSERT_TRUE(s);
         EXPECT_EQ(s->resultCode, 8);
         EXPECT_EQ(s->body.secId, kShare);
     }},
    {"DeniedWithTheServersText", Stop(53, 1 | 128, J({{4}, {30}, Z("no money")})), Holding(CachedStop(53)), false,
     [](const EventRun& r) {
         EXPECT_EQ(Held(r, 53)->result, "no money");
         EXPECT_FALSE(r.Logged("Warning! Stop #"));
     }},
    {"DeniedWithAnEmptyText", Stop(54, 1 | 128, J({{4}, {30}, Z("")})), Holding(CachedStop(54)), false,
     [](const EventRun& r) {
         EXPECT_EQ(Held(r, 54)->result, "Empty message");
         EXPECT_TRUE(r.Logged("Warning! Stop #54 SS_DENIED: RSM_SPECIAL - Empty message.")) << r.Log();
     }},
    // A denial without a text of the server's leaves none of an earlier state.
    {"DeniedWithoutText", Stop(55, 1 | 128, J({{4}, {5}})), Holding(CachedStop(55)), false,
     [](const EventRun& r) {
         EXPECT_EQ(Held(r, 55)->result, "");
         EXPECT_EQ(Held(r, 55)->resultCode, 5);
     }},
    {"Rejected", Stop(56, 1 | 128, J({{6}, Z("bad price")})), Holding(CachedStop(56)), false,
     [](const EventRun& r) { EXPECT_EQ(Held(r, 56)->result, "bad price"); }},
    // Other states carry no details: the next field follows at once.
    {"DetailsOfAnotherState", Stop(57, 1 | 128 | 2048, J({{9}, {'S'}})), Holding(CachedStop(57)), false,
     [](const EventRun& r) {
         EXPECT_EQ(Held(r, 57)->body.buySell, 'S');
         EXPECT_EQ(Held(r, 57)->result, "cached text");
     }},
    {"NewStopOnASecurityNotHeld",
     Stop(61, kWhole, WholeFields(1, kUnknown)),
     {},
     false,
     [](const EventRun& r) {
         EXPECT_TRUE(Held(r, 61));
         EXPECT_EQ(r.batch.m_ClientMarkets.at(kClient), CMainData::kAllMarkets);
         const bool pending = r.host.cache.Read([](const CacheStores& s) {
             std::vector<uint16_t> ids;
             s.securities.GetPendingSecurities(&ids, 0);
             return ids == std::vector<uint16_t>{kUnknown};
         });
         EXPECT_TRUE(pending);
     }},
    {"NewAndChangedInOneReply",
     {Stop(62, kWhole, WholeFields()), Stop(62, 1, {22})},
     {},
     false,
     [](const EventRun& r) {
         EXPECT_EQ(Held(r, 62)->status, 22);
         EXPECT_EQ(Held(r, 62)->version, 2u);
         ASSERT_EQ(r.batch.m_Orders.size(), 2u);
         EXPECT_EQ(r.batch.m_Orders[0].changeKind, COrderChange::kNew);
         EXPECT_EQ(r.batch.m_Orders[1].changeKind, COrderChange::kChanged);
     }},
    // Without a client (still -1 from the blank record): logged, nothing stored.
    {"NewStopWithoutClient",
     Stop(71, kWhole & ~1024u, J({{1}, W(kShare), W(1), {'B'}, W(1)})),
     {},
     false,
     [](const EventRun& r) {
         EXPECT_FALSE(Held(r, 71));
         EXPECT_TRUE(r.batch.m_Orders.empty());
         EXPECT_TRUE(r.batch.m_ClientMarkets.empty());
         EXPECT_TRUE(r.Logged("New Stop 71 ignored: Sec=1, Cl=4294967295")) << r.Log();
     }},
    {"KnownStopMovedToNoSecurity", Stop(72, 256, W(65535)), Holding(CachedStop(72)), false,
     [](const EventRun& r) {
         EXPECT_EQ(Held(r, 72)->body.secId, kShare);
         EXPECT_EQ(Held(r, 72)->version, 1u);
         EXPECT_TRUE(r.batch.m_Orders.empty());
         EXPECT_TRUE(r.Logged("Update Stop 72 ignored: Sec=65535, Cl=7")) << r.Log();
     }},
    // A change of a stop order the cache does not hold: its fields alone would
    // make a stop order of no side, board or parts.
    {"ChangeOfAStopNotHeld",
     Stop(73, 1 | 256 | 1024, J({{17}, W(kShare), P(kClient)})),
     {},
     false,
     [](const EventRun& r) {
         EXPECT_FALSE(Held(r, 73));
         EXPECT_TRUE(r.batch.m_Orders.empty());
         EXPECT_TRUE(r.batch.m_ClientMarkets.empty());
         EXPECT_TRUE(r.Logged("Update Stop 73 ignored: not held")) << r.Log();
     }},
};

class StopLayouts : public ::testing::TestWithParam<std::tuple<LayoutCase, bool>> {};

TEST_P(StopLayouts, AreReadAndApplied) {
    const LayoutCase& c = std::get<0>(GetParam());
    Bytes events;
    for (const Bytes& event : c.events.list) {
        const Bytes framed = std::get<1>(GetParam()) ? Wrapped(event) : event;
        events.insert(events.end(), framed.begin(), framed.end());
    }
    const auto r = RunStops(events, c.prepare, c.subbrokers);
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_TRUE(MarkerLast(*r)) << r->Log();
    c.check(*r);
}

INSTANTIATE_TEST_SUITE_P(StopEvents, StopLayouts, ::testing::Combine(::testing::ValuesIn(kLayouts), ::testing::Bool()),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) ? "InAWrapper" : "Alone");
                         });

constexpr const char* kIdLabel = "ReadOneStop: return incorrect buffer";
constexpr const char* kBodyLabel = "ReadOneStop: return incorrect buffer (3)";

// Each announced field that is missing fails the event with the body's label;
// nothing is stored.
TEST(StopEvents, EachMissingFieldFailsTheEvent) {
    for (uint32_t bit = 0; bit <= 30; ++bit) {
        if (bit == 7) continue;  // the status details, below
        SCOPED_TRACE(bit);
        const auto r = RunStops(Stop(31, 1u << bit));
        EXPECT_EQ(r->thrown, kBodyLabel) << r->Log();
        EXPECT_FALSE(Held(*r, 31));
    }
    EXPECT_EQ(RunStops(Sized(84, {}))->thrown, kIdLabel);
    EXPECT_EQ(RunStops(Sized(84, P(31)))->thrown, kBodyLabel);
    // The last bit announces nothing.
    EXPECT_EQ(RunStops(Stop(31, 0x80000000u), Holding(CachedStop(31)))->thrown, "");
}

// A stop cut after each of its bytes fails; the whole event reads.
TEST(StopEvents, ACutEventFailsAfterEveryByte) {
    const Bytes whole = Stop(31, kAllBits, EveryField(0x7FF));
    const Bytes body(whole.begin() + 3, whole.end());
    const size_t idBytes = P(31).size();
    for (size_t n = 0; n < body.size(); ++n) {
        const auto r = RunStops(Sized(84, Bytes(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n))));
        EXPECT_EQ(r->thrown, n < idBytes ? kIdLabel : kBodyLabel) << "cut after " << n;
    }
    EXPECT_EQ(RunStops(whole)->thrown, "");
}

TEST(StopEvents, InvalidStatusOrSideFailsTheEvent) {
    for (const uint8_t status : {0, 10, 14, 24, 255}) {
        SCOPED_TRACE(unsigned{status});
        EXPECT_EQ(RunStops(Stop(31, kWhole, WholeFields(status)))->thrown, kBodyLabel);
    }
    for (const char side : {'X', '\0', 'b'}) {
        SCOPED_TRACE(int{side});
        EXPECT_EQ(RunStops(Stop(31, 2048, {static_cast<uint8_t>(side)}), Holding(CachedStop(31)))->thrown, kBodyLabel);
    }
}

TEST(StopEvents, StatusDetailsFailWithTheirOwnLabels) {
    const std::pair<Bytes, const char*> cases[] = {
        {{4}, "ReadStopBody:OS_DENIED return incorrect buffer"},
        {{4, 8}, "ReadStopBody:OS_DENIED GetResume return incorrect buffer"},
        // Code 9 reads its first figure: one figure alone is short.
        {J({{4, 9}, P(1)}), "ReadStopBody:OS_DENIED GetResume return incorrect buffer"},
        {{4, 0}, "ReadStopBody:OS_DENIED GetResume return incorrect buffer"},
        {{4, 30}, "ReadStopBody:OS_DENIED GetResume return incorrect buffer"},
        {{6}, "ReadStopBody:OS_REJECTED return incorrect buffer"},
        {J({{6}, Bytes(513, 'r'), {0}}), "ReadStopBody:OS_REJECTED return incorrect buffer"},
    };
    for (const auto& [fields, label] : cases) {
        SCOPED_TRACE(label);
        EXPECT_EQ(RunStops(Stop(31, 1 | 128, fields), Holding(CachedStop(31)))->thrown, label);
    }
    // With subbrokers the byte before the figures is part of the details.
    EXPECT_EQ(RunStops(Stop(31, 1 | 128, J({{4, 7}, P(5)})), Holding(CachedStop(31)), true)->thrown,
              "ReadStopBody:OS_DENIED GetResume return incorrect buffer");
}

TEST(StopEvents, TextsAreCutToTheirFields) {
    // 12 characters fit the author and canceller, 20 the broker references.
    const auto fits = RunStops(Stop(31, kWhole | 16 | 16384 | 2097152,
                                    J({{1},
                                       Z("CANCELLER-12"),
                                       W(kShare),
                                       W(1),
                                       P(kClient),
                                       {'B'},
                                       W(1),
                                       Z("AUTHOR-12345"),
                                       Z("REFERENCE-TWENTY-20!")})));
    ASSERT_EQ(fits->thrown, "") << fits->Log();
    const auto s = Held(*fits, 31);
    ASSERT_TRUE(s);
    EXPECT_EQ(Text(FixedCharsView(s->canceller)), "CANCELLER-12");
    EXPECT_EQ(Text(FixedCharsView(s->author)), "AUTHOR-12345");
    EXPECT_EQ(s->body.slBrokerRef, "REFERENCE-TWENTY-20!");
    EXPECT_EQ(RunStops(Stop(31, 16, Z("CANCELLER-13!")), Holding(CachedStop(31)))->thrown, kBodyLabel);
    EXPECT_EQ(RunStops(Stop(31, 2097152, Z("REFERENCE-TWENTY-ONE!")), Holding(CachedStop(31)))->thrown, kBodyLabel);
}

}  // namespace
