// The own-trade event (4), the US-form trade events (46, 47) and the report
// events (48, 49), written out byte by byte: each layout read alone and inside
// a wrapper, what it leaves in the cache and the batch, the labels of events
// cut short, trades that come again, changes of records not held, and the poll
// that drops the trades of withdrawn clients.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "cache/ops/ClientOps.h"
#include "cache/ops/OrderOps.h"
#include "cache/ops/TradeOps.h"
#include "model/FixedChars.h"
#include "model/TradeCodes.h"
#include "tradeclient/Harness.h"
#include "tradeclient/MarketEventBytes.h"
#include "tradeclient/poll/MainRequest.h"

namespace qxa {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the key's own
// namespace. With it a failed comparison of key lists shows {100, 'B'} instead of raw bytes.
void PrintTo(const CTradeKey& key, std::ostream* os) { *os << "{" << key.tradeNo << ", '" << key.side << "'}"; }
}  // namespace qxa

using namespace qxa;
using namespace mdtest;

namespace {

using evtest::EventRun;

constexpr uint32_t kClient = 7;
// Accounts puts both clients in the cache before a run. The second one owns the records that must
// stay apart from those of the first, as the sell side of trade 100 does, or that must outlive it
// in the poll test.
constexpr uint32_t kOtherClient = 8;

// The own-trade body in wire order; a group behind a flag is written only when
// the flags word says so.
struct TradeBody {
    uint16_t secId = kShare;
    uint16_t board = 1;
    int32_t client = kClient;
    char type = 'N';
    int64_t tradeNo = 100;
    int64_t orderNo = 5001;
    int32_t time = 1700000000;
    char side = 'B';
    const char* ref = "REF1";
    int32_t price = 12345;
    // One bit for each optional part: 1 for yield and accrued interest, 2 for groupA, 4 for
    // settlement, 8 for groupB, 16 for groupC, 32 for session, 64 for groupD, 128 for ms and 256
    // for venue. A value set in a field whose bit is clear does not reach the wire.
    uint16_t flags = 0;
    int32_t yield = 0;
    int64_t quantity = 3;
    int64_t value = 370350;
    int64_t accrued = 0;
    int64_t commission = 150;
    const char* secondCode = "CODE2";
    Bytes groupA = J({P(1), P(2), P(3)});
    const char* settleCode = "T0";
    // In wire order: the settlement date, second and third price, the settlement amount, the two
    // repo values, four plain values and a letter. TradeWithEveryGroup expects these same numbers,
    // so a change here needs one there.
    Bytes settlement = J({P(19000), P(12000), P(13000), P(100), P(200), P(300), P(4), P(5), P(6), P(7), {'L'}});
    Bytes groupB = J({P(8), P(9), P64(10)});
    Bytes groupC = J({W(11), P64(12)});
    int32_t session = 4;
    uint8_t groupD = 13;
    int tails = 2;  // how many of the two tails are written
    uint16_t ms = 0;
    const char* venue = "";
};

// Writes the body without its header. The fields up to the flags word are fixed; after it fixed
// fields and flagged groups alternate, so a reader that misjudges one flag misreads whatever
// follows.
Bytes TradeFields(const TradeBody& b) {
    const uint16_t f = b.flags;
    Bytes out = J({W(b.secId),
                   W(b.board),
                   P(b.client),
                   {uint8_t(b.type)},
                   P64(b.tradeNo),
                   P64(b.orderNo),
                   P(b.time),
                   {uint8_t(b.side)},
                   Z(b.ref),
                   P(b.price),
                   W(f)});
    const auto add = [&](const Bytes& part) { out.insert(out.end(), part.begin(), part.end()); };
    // Bit 1 governs two fields that are not neighbours: the yield comes before quantity and value,
    // the accrued interest after them. Both tests of the bit must agree, or the layout matches no
    // flags word.
    if (f & 1) add(P(b.yield));
    add(J({P64(b.quantity), P64(b.value)}));
    if (f & 1) add(P64(b.accrued));
    add(J({P64(b.commission), Z(b.secondCode)}));
    if (f & 2) add(b.groupA);
    add(Z(b.settleCode));
    if (f & 4) add(b.settlement);
    if (f & 8) add(b.groupB);
    if (f & 16) add(b.groupC);
    if (f & 32) add(P(b.session));
    if (f & 64) add({b.groupD});
    // The tails depend on b.tails and on no flag, so a test can leave them out while the flags
    // word stays the same. Tail 1 is three raw bytes; tail 2 is a double, a letter and a packed
    // amount.
    if (b.tails >= 1) add({21, 22, 23});
    if (b.tails >= 2) add(J({D(2.5), {'t'}, P64(-24)}));
    if (f & 128) add(W(b.ms));
    if (f & 256) add(Z(b.venue));
    return out;
}

// Event 4 carries the length of its body, unlike events 46 to 49 below, which are the kind byte
// followed directly by the fields.
Bytes Trade(const TradeBody& b) { return Sized(4, TradeFields(b)); }

// The US-form trade body: every field, in wire order.
struct UsBody {
    uint16_t secId = kShare;
    uint16_t board = 1;
    int32_t client = kClient;
    int64_t tradeNo = 300;
    char side = 'S';
    uint8_t status = 'P';
    int64_t linked = 31;
};

// The constants mostly count upwards, from linked at 31 to the last field at 61, so a field read
// out of turn shows up as a neighbour's number. Wire order is not record order: 40 stands between
// the repo values 39 and 41 yet is expected as the first of settleValues. NewUsTrade repeats these
// numbers and must change with them.
Bytes UsFields(const UsBody& b) {
    return J({W(b.secId),
              W(b.board),
              P(b.client),
              P64(b.tradeNo),
              P(19001),
              P(19003),
              {uint8_t(b.side)},
              P(2500),
              P64(40),
              P64(1000000),
              Z("Y1"),
              {'F', 'I', 'R', 'M', '0', '0', '0', '0', '0', '0', '0', '1'},
              {'C', 'P', 'F', 'I', 'R', 'M', '0', '0', '0', '0', '0', '2'},
              {'T', 'H', 'I', 'R', 'D', '0', '0', '0', '0', '0', '0', '3'},
              P64(b.linked),
              P64(32),
              {b.status},
              Z("USREF"),
              P64(33),
              P(34),
              P(35),
              P(36),
              P(37),
              P64(38),
              P64(39),
              P(40),
              P64(41),
              P(42),
              P(43),
              P(44),
              {'a', 'b', 'c'},
              P64(45),
              P64(46),
              P64(47),
              {'d'},
              P(48),
              P64(49),
              P64(50),
              P64(51),
              P64(52),
              P64(53),
              {'e'},
              P64(54),
              P(55),
              {'f', 'g'},
              P(56),
              P64(57),
              P64(58),
              P(59),
              P64(60),
              P(61)});
}

Bytes UsTrade(const UsBody& b) { return J({{46}, UsFields(b)}); }
// The key and the mask come first, then the fields the mask names. The caller must pass fields
// that fit the mask, since nothing here checks it: 0x0F goes with two linked numbers, a status and
// a match time, 0x04 with the status alone.
Bytes UsUpdate(int64_t number, char side, uint8_t mask, const Bytes& fields = {}) {
    return J({{47}, P64(number), {uint8_t(side), mask}, fields});
}

// Only the id and the status vary. The zero between 15 and 16 is the withdrawal time, left empty
// so that ReportUpdate can be seen to set it; the 2 after the first firm code is the inOut byte.
Bytes ReportFields(int32_t id, uint8_t status) {
    return J({P(id),
              W(kShare),
              W(1),
              P64(777),
              P(3600),
              {'F', 'I', 'R', 'M', '0', '0', '0', '0', '0', '0', '0', '1'},
              {2},
              {'C', 'P', 'F', 'I', 'R', 'M', '0', '0', '0', '0', '0', '2'},
              {'T', 'H', 'I', 'R', 'D', '0', '0', '0', '0', '0', '0', '3'},
              P64(10),
              P64(250000),
              {status},
              Z("AUTH"),
              P(15),
              P(0),
              P(16),
              {'T', 'K'}});
}

Bytes Report(int32_t id, uint8_t status) { return J({{48}, ReportFields(id, status)}); }
Bytes ReportUpdate(int32_t id, uint8_t status, int32_t withdraw) { return J({{49}, P(id), {status}, P(withdraw)}); }

// Gives each client a code of its own, C7 or C8, so the two records differ in more than their id.
void Accounts(CacheStores& s) {
    for (uint32_t id : {kClient, kOtherClient}) {
        CClient client;
        client.m_id = id;
        SetFixedChars(client.m_code, id == kClient ? "C7" : "C8");
        PutClient(s, client);
    }
}

using Prepare = std::function<void(CacheStores&)>;

// The case's own preparation runs last, so it can replace what the common market put in:
// BondAccrues stores its own record under the id of the bond.
void Market(CacheStores& s, const Prepare& prepare) {
    FillMarket(s);
    Accounts(s);
    if (prepare) prepare(s);
}

// The events, then a queue marker that shows they were read to their end.
std::unique_ptr<EventRun> RunTrades(const Bytes& events, const Prepare& prepare = {}) {
    return evtest::RunEvents(J({events, {17}}),
                             [&](EventRun& r) { r.host.cache.Write([&](CacheStores& s) { Market(s, prepare); }); });
}

// Tests the last notice and not the number of notices, so a case may raise others before it.
bool MarkerLast(const EventRun& r) {
    return !r.batch.m_Notices.empty() && r.batch.m_Notices.back() == CEventKindPair(17, 0);
}

// Hands back the record by value, so the checks can go on using it after the cache read has ended.
// An empty result means no trade is held under that number and side.
std::optional<CTradeTrade> HeldTrade(const EventRun& r, CTradeKey key) {
    return r.host.cache.Read([&](const CacheStores& s) { return s.trades.Get(key); });
}
std::optional<CUSTrade> HeldUsTrade(const EventRun& r, CTradeKey key) {
    return r.host.cache.Read([&](const CacheStores& s) { return s.usTrades.Get(key); });
}
std::optional<CTradeOrder> HeldOrder(const EventRun& r, uint32_t id) {
    return r.host.cache.Read([&](const CacheStores& s) { return s.orders.GetOrder(id); });
}
std::optional<CTradeReport> HeldReport(const EventRun& r, uint32_t id) {
    return r.host.cache.Read([&](const CacheStores& s) { return s.reports.GetReport(id); });
}
size_t TradeCount(const EventRun& r) {
    return r.host.cache.Read([](const CacheStores& s) { return s.trades.Count(); });
}

std::string Text(std::string_view v) { return std::string(v); }

// Holds the body by value, because the returned function runs later, when the argument may be
// gone. The match time of 5 differs from the 73 of the full update, so a test can tell whether an
// update touched it.
Prepare HoldingUsTrade(const UsBody& body) {
    return [body](CacheStores& s) {
        CUSTrade u;
        u.trade.secId = body.secId;
        u.trade.boardId = body.board;
        u.trade.client = static_cast<uint32_t>(body.client);
        u.trade.tradeNo = body.tradeNo;
        u.trade.side = body.side;
        u.status = body.status;
        u.linkedNo = body.linked;
        u.matchTime = 5;
        StoreUSTrade(s, u);
    };
}

// The events of a case, each wrapped on its own in the wrapped run.
struct EventList {
    // Not explicit on purpose of use: a table row can give a single event as plain Bytes and have
    // it converted, while rows with several events name EventList and reach the constructor below.
    EventList(Bytes one) : events{std::move(one)} {}
    EventList(std::initializer_list<Bytes> many) : events(many) {}
    Bytes Alone() const {
        Bytes all;
        for (const Bytes& e : events) all.insert(all.end(), e.begin(), e.end());
        return all;
    }
    // Each event gets a wrapper to itself, so a case of two trades becomes two wrappers in a row,
    // and state such as the batch's trade list has to carry over from one to the next.
    Bytes EachWrapped() const {
        Bytes all;
        for (const Bytes& e : events) {
            const Bytes w = Wrapped(e);
            all.insert(all.end(), w.begin(), w.end());
        }
        return all;
    }
    std::vector<Bytes> events;
};

// One row of the table: the events, what the cache must hold beforehand, and what must be true
// afterwards. An empty prepare leaves the common market as it is. The check runs after the test
// has made sure that nothing was thrown.
struct LayoutCase {
    const char* name;
    EventList events;
    Prepare prepare;
    std::function<void(const EventRun&)> check;
};
// Without it GoogleTest would print the parameter as a dump of its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// 0x1FF sets all nine flag bits. Yield, accrued interest, milliseconds and venue are zero or empty
// by default, so they get values here; otherwise a reader that skipped them would leave the same
// record as one that read them.
TradeBody EveryGroup() {
    TradeBody b;
    b.flags = 0x1FF;
    b.yield = 725;
    b.accrued = 999;
    b.ms = 456;
    b.venue = "VENUE";
    return b;
}

// The accrued interest is written only if flags has bit 1. OnBond(0, 0) therefore sends none,
// while OnBond(40, 1) sends 40 along with a yield of 0.
TradeBody OnBond(int64_t accrued, uint16_t flags) {
    TradeBody b;
    b.secId = kBond;
    b.flags = flags;
    b.accrued = accrued;
    return b;
}

// The bond's board holds 125 hundredths of accrued interest a piece.
void BondAccrues(CacheStores& s) {
    CSecurityData bond = test::Record(kBond, 14, "BOND", "Bond", {1});
    bond.m_bySecType = kYieldType;
    bond.MutablePits().front().accruedInt = 125;
    PutSecurity(s, bond);
}

// The first row spells its bytes out instead of using the helpers, so a mistake shared by helper
// and reader can't hide. Its header is the kind 4 and a two-byte length, 35, high byte first,
// which must match the bytes listed. In the packed numbers the high half of the first byte holds
// the lowest four bits: 0x70 is 7, and 0x41, 0x06 is 4 + 6 * 16 = 100.
const LayoutCase kLayouts[] = {
    {"TradeWithoutGroupsBytes",
     // clang-format off
     Bytes{4, 0, 35,
      0x00, 0x01,  // security 1
      0x00, 0x01,  // board 1
      0x70,        // client 7
      'N',         // trade type
      0x41, 0x06,  // trade number 100
      0x50,        // order number 5
      0x90,        // time 9
      'B',         // side
      0x00,        // broker reference ""
      0xC0,        // price 12
      0x00, 0x00,  // flags
      0x30,        // quantity 3
      0x20,        // value 2
      0x00,        // commission 0
      0x00,        // second code ""
      'T', '0', 0x00,  // settlement code
      0x01, 0x02, 0x03,  // tail 1
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 'x', 0x10},  // tail 2: 0.0, 'x', 1
     // clang-format on
     {},
     [](const EventRun& r) {
         const auto t = HeldTrade(r, {100, 'B'});
         ASSERT_TRUE(t);
         EXPECT_EQ(t->secId, kShare);
         EXPECT_EQ(t->boardId, 1);
         EXPECT_EQ(t->client, kClient);
         EXPECT_EQ(t->tradeType, 'N');
         EXPECT_EQ(t->orderNo, 5);
         EXPECT_EQ(t->time, 9u);
         EXPECT_EQ(t->price, 12);
         EXPECT_EQ(t->quantity, 3);
         EXPECT_EQ(t->value, 2);
         EXPECT_EQ(Text(FixedCharsView(t->settleCode)), "T0");
         // With flags 0 the groups are absent from the wire, and their fields must read as zero or
         // empty instead of taking bytes from the tails behind them.
         EXPECT_EQ(t->yield, 0);
         EXPECT_EQ(t->accruedInt, 0);
         EXPECT_EQ(t->settleDate, 0u);
         EXPECT_EQ(t->sessionNo, 0u);
         EXPECT_EQ(t->milliseconds, 0);
         EXPECT_EQ(Text(FixedCharsView(t->venue)), "");
         EXPECT_EQ(t->tailByte1, 1);
         EXPECT_EQ(t->tailByte2, 2);
         EXPECT_EQ(t->bypass, 3);
         EXPECT_EQ(t->tailDouble, 0.0);
         EXPECT_EQ(t->tailLetter, 'x');
         EXPECT_EQ(t->tailAmount, 1);
         EXPECT_EQ(r.batch.m_Trades, (std::vector<CTradeKey>{{100, 'B'}}));
         // The mask has one bit per market, counted from bit 0 for market 1. It tells which
         // markets of the client the batch touched.
         EXPECT_EQ(r.batch.m_ClientMarkets.at(kClient), 1u);  // market 1
     }},
    {"TradeWithEveryGroup",
     Trade(EveryGroup()),
     {},
     [](const EventRun& r) {
         const auto t = HeldTrade(r, {100, 'B'});
         ASSERT_TRUE(t);
         EXPECT_EQ(t->orderNo, 5001);
         EXPECT_EQ(t->time, 1700000000u);
         EXPECT_EQ(Text(FixedCharsView(t->brokerRef)), "REF1");
         EXPECT_EQ(t->price, 12345);
         EXPECT_EQ(t->yield, 725);
         EXPECT_EQ(t->quantity, 3);
         EXPECT_EQ(t->value, 370350);
         EXPECT_EQ(t->accruedInt, 999);
         EXPECT_EQ(t->commission, 150);
         EXPECT_EQ(Text(FixedCharsView(t->secondCode)), "CODE2");
         // From here to the settlement letter and on to extraByteD, each group has values found
         // nowhere near it in the record, so a group read under the wrong flag bit is noticed.
         EXPECT_EQ(t->extraA, (std::array<int32_t, 3>{1, 2, 3}));
         EXPECT_EQ(t->settleDate, 19000u);
         EXPECT_EQ(t->secondPrice, 12000);
         EXPECT_EQ(t->thirdPrice, 13000);
         EXPECT_EQ(t->settleAmount, 100);
         EXPECT_EQ(t->repoValue, 200);
         EXPECT_EQ(t->repoBackValue, 300);
         EXPECT_EQ(t->settleValues, (std::array<int32_t, 4>{4, 5, 6, 7}));
         EXPECT_EQ(t->settleLetter, 'L');
         EXPECT_EQ(t->extraB, (std::array<int32_t, 2>{8, 9}));
         EXPECT_EQ(t->extraAmountB, 10);
         EXPECT_EQ(t->extraWordC, 11);
         EXPECT_EQ(t->extraAmountC, 12);
         EXPECT_EQ(t->sessionNo, 4u);
         EXPECT_EQ(t->extraByteD, 13);
         EXPECT_EQ(t->tailByte1, 21);
         EXPECT_EQ(t->tailByte2, 22);
         EXPECT_EQ(t->bypass, 23);
         EXPECT_EQ(t->tailDouble, 2.5);
         EXPECT_EQ(t->tailLetter, 't');
         // The one negative amount in the body; it shows that a packed 64-bit number keeps its
         // sign.
         EXPECT_EQ(t->tailAmount, -24);
         EXPECT_EQ(t->milliseconds, 456);
         EXPECT_EQ(Text(FixedCharsView(t->venue)), "VENUE");
     }},
    {"MillisecondsWithoutVenue",
     [] {
         TradeBody b;
         // Bit 128 without bit 256: the milliseconds are the last field, and the venue must stay
         // empty although it would follow directly.
         b.flags = 0x80;
         b.ms = 789;
         return Trade(b);
     }(),
     {},
     [](const EventRun& r) {
         const auto t = HeldTrade(r, {100, 'B'});
         ASSERT_TRUE(t);
         EXPECT_EQ(t->milliseconds, 789);
         EXPECT_EQ(Text(FixedCharsView(t->venue)), "");
     }},
    {"BondWithoutAccruedInterestTakesTheBoards", Trade(OnBond(0, 0)), BondAccrues,
     [](const EventRun& r) {
         // 3 pieces of 10 at 125 hundredths each.
         EXPECT_EQ(HeldTrade(r, {100, 'B'})->accruedInt, 3750);
         // Market 14 is bit 13. The market comes from the security's record, since the trade
         // itself names only a security and a board.
         EXPECT_EQ(r.batch.m_ClientMarkets.at(kClient), 1u << 13);  // market 14
     }},
    {"BondWithAQuantityBeyondRangeKeepsNoAccruedInterest",
     [] {
         TradeBody b = OnBond(0, 0);
         // The product would be 2^60 * 10 * 125, about 1.4e21, while a signed 64-bit number ends
         // near 9.2e18. The trade must still be stored, with its interest left at 0.
         b.quantity = int64_t{1} << 60;  // times the lot of 10 and 125 a piece: past 64 bits
         return Trade(b);
     }(),
     BondAccrues,
     [](const EventRun& r) {
         ASSERT_TRUE(HeldTrade(r, {100, 'B'}));
         EXPECT_EQ(HeldTrade(r, {100, 'B'})->accruedInt, 0);
     }},
    {"BondKeepsTheAccruedInterestSent", Trade(OnBond(40, 1)), BondAccrues,
     [](const EventRun& r) {
         // A value that came with the trade wins: the board's rate would have given 3750 here too.
         EXPECT_EQ(HeldTrade(r, {100, 'B'})->accruedInt, 40);
     }},
    {"ShareKeepsNoAccruedInterest",
     Trade(TradeBody{}),
     {},
     [](const EventRun& r) {
         // The share's trade also sends no interest, but the calculation made for the bond must
         // not be applied to it.
         EXPECT_EQ(HeldTrade(r, {100, 'B'})->accruedInt, 0);
     }},
    {"TradeOfAnUnknownSecurity",
     [] {
         TradeBody b;
         b.secId = kUnknown;
         return Trade(b);
     }(),
     {},
     [](const EventRun& r) {
         EXPECT_TRUE(r.Logged("ReadOneTrade 100 unknown symbol 9.")) << r.Log();
         // An unknown security doesn't cost the client his trade: it is stored and reported as
         // usual, and the security is noted for a later request.
         EXPECT_TRUE(HeldTrade(r, {100, 'B'}));
         EXPECT_EQ(r.batch.m_Trades.size(), 1u);
         // Without a record of the security its market can't be told, so every market of the
         // client counts as touched.
         EXPECT_EQ(r.batch.m_ClientMarkets.at(kClient), CMainData::kAllMarkets);
         const auto pending = r.host.cache.Read([](const CacheStores& s) {
             std::vector<uint16_t> ids;
             s.securities.GetPendingSecurities(&ids, CSecurityStore::kPendingToAsk);
             return ids;
         });
         EXPECT_EQ(pending, std::vector<uint16_t>{kUnknown});
     }},
    {"TradeOfAnUnknownBoard",
     [] {
         TradeBody b;
         b.board = 7;
         return Trade(b);
     }(),
     {},
     [](const EventRun& r) {
         // The board is missing though the security is known. The trade is kept and the gap is
         // only logged.
         EXPECT_TRUE(r.Logged("ReadOneTrade 100 unknown board 7.")) << r.Log();
         EXPECT_TRUE(HeldTrade(r, {100, 'B'}));
     }},
    {"BytesAfterTheLastFieldAreSkipped",
     Sized(4, J({TradeFields(TradeBody{}), {1, 2, 3, 4}})),
     {},
     [](const EventRun& r) {
         EXPECT_TRUE(HeldTrade(r, {100, 'B'}));
     }},
    {"TheSameTradeTwiceIsOneTrade",
     [] {
         TradeBody again;
         again.commission = 9;
         return EventList{Trade(TradeBody{}), Trade(again)};
     }(),
     {},
     [](const EventRun& r) {
         // The second copy overwrites the first, as its commission of 9 shows, but the batch names
         // the key once. Handing it over twice would announce one trade as two.
         EXPECT_EQ(TradeCount(r), 1u);
         EXPECT_EQ(HeldTrade(r, {100, 'B'})->commission, 9);
         EXPECT_EQ(r.batch.m_Trades, (std::vector<CTradeKey>{{100, 'B'}}));
         EXPECT_TRUE(r.Logged("ReadOneTrade 100 held already")) << r.Log();
     }},
    {"TheSameNumberOnTheOtherSideIsAnotherTrade",
     [] {
         TradeBody sell;
         sell.side = 'S';
         sell.client = kOtherClient;
         return EventList{Trade(TradeBody{}), Trade(sell)};
     }(),
     {},
     [](const EventRun& r) {
         // Number and side together make the key, so the two halves of one deal live side by side,
         // here even with different clients.
         EXPECT_EQ(TradeCount(r), 2u);
         EXPECT_EQ(r.batch.m_Trades, (std::vector<CTradeKey>{{100, 'B'}, {100, 'S'}}));
     }},
    {"NewUsTrade",
     UsTrade(UsBody{}),
     {},
     [](const EventRun& r) {
         const auto u = HeldUsTrade(r, {300, 'S'});
         ASSERT_TRUE(u);
         // A US-form record contains an ordinary trade record. Fields that both forms share land
         // in that inner record, the rest in the outer one.
         const CTradeTrade& t = u->trade;
         EXPECT_EQ(t.secId, kShare);
         EXPECT_EQ(t.boardId, 1);
         EXPECT_EQ(t.client, kClient);
         EXPECT_EQ(t.time, 19001u);
         EXPECT_EQ(t.settleDate, 19003u);
         EXPECT_EQ(t.price, 2500);
         EXPECT_EQ(t.quantity, 40);
         EXPECT_EQ(t.value, 1000000);
         EXPECT_EQ(Text(FixedCharsView(t.settleCode)), "Y1");
         EXPECT_EQ(Text(FixedCharsView(u->firmCode)), "FIRM00000001");
         EXPECT_EQ(Text(FixedCharsView(u->cpFirmCode)), "CPFIRM000002");
         EXPECT_EQ(Text(FixedCharsView(u->thirdFirmCode)), "THIRD0000003");
         EXPECT_EQ(u->linkedNo, 31);
         EXPECT_EQ(u->secondLinkedNo, 32);
         EXPECT_EQ(u->status, 'P');
         EXPECT_EQ(Text(FixedCharsView(t.brokerRef)), "USREF");
         EXPECT_EQ(u->repoTradeNo, 33);
         EXPECT_EQ(u->values1, (std::array<int32_t, 2>{34, 35}));
         EXPECT_EQ(u->secondPrice, 36);
         EXPECT_EQ(u->matchTime, 37u);
         EXPECT_EQ(u->amount1, 38);
         EXPECT_EQ(t.repoValue, 39);
         EXPECT_EQ(t.repoBackValue, 41);
         // Collected from two places on the wire: 40 comes before the second repo value, 42 to 44
         // after it.
         EXPECT_EQ(t.settleValues, (std::array<int32_t, 4>{40, 42, 43, 44}));
         EXPECT_EQ(t.settleLetter, 'a');
         EXPECT_EQ(u->letter1, 'b');
         EXPECT_EQ(u->tradeKind, 'c');
         EXPECT_EQ(t.commission, 45);
         EXPECT_EQ(u->amounts2, (std::array<int64_t, 2>{46, 47}));
         EXPECT_EQ(u->letter2, 'd');
         EXPECT_EQ(u->value2, 48);
         EXPECT_EQ(u->amounts3, (std::array<int64_t, 4>{49, 50, 51, 52}));
         EXPECT_EQ(t.accruedInt, 53);
         EXPECT_EQ(u->letter3, 'e');
         EXPECT_EQ(t.orderNo, 54);
         EXPECT_EQ(u->value3, 55);
         EXPECT_EQ(u->settled, 'f');
         EXPECT_EQ(u->clearingType, 'g');
         EXPECT_EQ(u->value4, 56);
         EXPECT_EQ(u->amounts5, (std::array<int64_t, 2>{57, 58}));
         EXPECT_EQ(u->value5, 59);
         EXPECT_EQ(u->amount6, 60);
         EXPECT_EQ(u->value6, 61);
         EXPECT_EQ(r.batch.m_USTrades, (std::vector<CTradeKey>{{300, 'S'}}));
         EXPECT_EQ(r.batch.m_ClientMarkets.at(kClient), 1u);
     }},
    {"UsTradeAgainReplacesItAndTheOtherSideIsAnother",
     [] {
         UsBody settled;
         settled.status = 'M';
         UsBody buy;
         buy.side = 'B';
         return EventList{UsTrade(UsBody{}), UsTrade(settled), UsTrade(buy)};
     }(),
     {},
     [](const EventRun& r) {
         EXPECT_EQ(r.host.cache.Read([](const CacheStores& s) { return s.usTrades.Count(); }), 2u);
         EXPECT_EQ(HeldUsTrade(r, {300, 'S'})->status, 'M');
         // Unlike the list of own trades, this one gets an entry for each event, so the replaced
         // trade is named twice while the store holds two records for three events.
         EXPECT_EQ(r.batch.m_USTrades, (std::vector<CTradeKey>{{300, 'S'}, {300, 'S'}, {300, 'B'}}));
     }},
    {"UsTradeUpdateOfEveryField", UsUpdate(300, 'S', 0x0F, J({P64(71), P64(72), {'M'}, P(73)})),
     HoldingUsTrade(UsBody{}),
     [](const EventRun& r) {
         // The update rewrites four fields of the trade that HoldingUsTrade stored. The event
         // carries no client, so the market bit checked below must come from the held record.
         const auto u = HeldUsTrade(r, {300, 'S'});
         ASSERT_TRUE(u);
         EXPECT_EQ(u->linkedNo, 71);
         EXPECT_EQ(u->secondLinkedNo, 72);
         EXPECT_EQ(u->status, 'M');
         EXPECT_EQ(u->matchTime, 73u);
         EXPECT_EQ(r.batch.m_USTrades, (std::vector<CTradeKey>{{300, 'S'}}));
         EXPECT_EQ(r.batch.m_ClientMarkets.at(kClient), 1u);
     }},
    {"UsTradeUpdateWithMaskZeroIsReported", UsUpdate(300, 'S', 0), HoldingUsTrade(UsBody{}),
     [](const EventRun& r) {
         const auto u = HeldUsTrade(r, {300, 'S'});
         // No mask bit, so no field follows and the values 31 and 5 stay. The trade is
         // nevertheless named in the batch.
         EXPECT_EQ(u->linkedNo, 31);
         EXPECT_EQ(u->matchTime, 5u);
         EXPECT_EQ(r.batch.m_USTrades.size(), 1u);
     }},
    {"UsTradeUpdateOfATradeNotHeld", UsUpdate(300, 'B', 0x04, {'M'}), HoldingUsTrade(UsBody{}),
     [](const EventRun& r) {
         // The side makes the key differ from the held sell. The status byte 'M' still has to be
         // read although there is nothing to change; if it stayed behind, the marker would not be
         // the last thing read.
         EXPECT_TRUE(r.Logged("UpdateUSTrade 300: a trade not held, the change skipped.")) << r.Log();
         EXPECT_FALSE(HeldUsTrade(r, {300, 'B'}));
         EXPECT_EQ(HeldUsTrade(r, {300, 'S'})->status, 'P');
         EXPECT_TRUE(r.batch.m_USTrades.empty());
         EXPECT_TRUE(r.batch.m_ClientMarkets.empty());
     }},
    {"NewReport",
     Report(61, 'O'),
     {},
     [](const EventRun& r) {
         const auto report = HeldReport(r, 61);
         ASSERT_TRUE(report);
         EXPECT_EQ(report->secId, kShare);
         EXPECT_EQ(report->boardId, 1);
         EXPECT_EQ(report->reportNo, 777);
         EXPECT_EQ(report->time, 3600u);
         EXPECT_EQ(Text(FixedCharsView(report->firmCode)), "FIRM00000001");
         EXPECT_EQ(report->inOut, 2);
         EXPECT_EQ(Text(FixedCharsView(report->cpFirmCode)), "CPFIRM000002");
         EXPECT_EQ(Text(FixedCharsView(report->thirdFirmCode)), "THIRD0000003");
         EXPECT_EQ(report->quantity, 10);
         EXPECT_EQ(report->volume, 250000);
         EXPECT_EQ(report->status, 'O');
         EXPECT_EQ(Text(FixedCharsView(report->author)), "AUTH");
         EXPECT_EQ(report->commission, 15);
         EXPECT_EQ(report->withdrawTime, 0u);
         EXPECT_EQ(report->reportValue, 16);
         EXPECT_EQ(report->reportType, 'T');
         EXPECT_EQ(report->reportKind, 'K');
         // A report is stored twice over: as a report and as an order under the same id, 61. The
         // order's status is derived from the report's letter, 'O' giving OS_ACTIVE, 'M'
         // OS_MATCHED and 'W' OS_CANCELLED in these cases.
         const auto order = HeldOrder(r, 61);
         ASSERT_TRUE(order);
         EXPECT_EQ(order->kind, TRN_NEWREPORT4);
         EXPECT_EQ(order->status, OS_ACTIVE);
         EXPECT_EQ(order->orderNo, 777);
         ASSERT_EQ(r.batch.m_Orders.size(), 1u);
         const COrderChange& c = r.batch.m_Orders[0];
         EXPECT_EQ(c.kind, 7);
         EXPECT_EQ(c.transactionId, 61);
         EXPECT_EQ(c.secid, kShare);
         EXPECT_EQ(c.board, 1);
         EXPECT_EQ(c.changeKind, COrderChange::kNew);
         // The event names neither side nor client, so the change goes out with a blank side and
         // the all-ones client number.
         EXPECT_EQ(c.side, ' ');
         EXPECT_EQ(c.client, 0xFFFFFFFFu);
         EXPECT_EQ(c.balance, 0);
     }},
    {"ReportAgainIsAChange",
     EventList{Report(61, 'O'), Report(61, 'M')},
     {},
     [](const EventRun& r) {
         // The id decides: the second event finds report 61 held, so there is still one report,
         // but the batch gets a second entry, marked as changed and not as new.
         EXPECT_EQ(r.host.cache.Read([](const CacheStores& s) { return s.reports.Count(); }), 1u);
         EXPECT_EQ(HeldOrder(r, 61)->status, OS_MATCHED);
         ASSERT_EQ(r.batch.m_Orders.size(), 2u);
         EXPECT_EQ(r.batch.m_Orders[1].changeKind, COrderChange::kChanged);
     }},
    {"ReportUpdate",
     EventList{Report(61, 'O'), ReportUpdate(61, 'W', 5400)},
     {},
     [](const EventRun& r) {
         const auto report = HeldReport(r, 61);
         EXPECT_EQ(report->status, 'W');
         EXPECT_EQ(report->withdrawTime, 5400u);
         // The update brings only status and withdrawal time; the number 777 from the first event
         // must survive it.
         EXPECT_EQ(report->reportNo, 777);
         EXPECT_EQ(HeldOrder(r, 61)->status, OS_CANCELLED);
         EXPECT_EQ(HeldOrder(r, 61)->withdrawTime, 5400u);
         ASSERT_EQ(r.batch.m_Orders.size(), 2u);
         EXPECT_EQ(r.batch.m_Orders[1].changeKind, COrderChange::kChanged);
         EXPECT_EQ(r.batch.m_Orders[1].kind, 7);
     }},
    {"ReportUpdateOfAReportNotHeld",
     ReportUpdate(62, 9, 5400),
     {},
     [](const EventRun& r) {
         EXPECT_TRUE(r.Logged("UpdateReport 62: a report not held, the change skipped.")) << r.Log();
         // Neither half may be created by an update, since it lacks the security, the board and
         // the rest of the fields a record needs.
         EXPECT_FALSE(HeldReport(r, 62));
         EXPECT_FALSE(HeldOrder(r, 62));
         EXPECT_TRUE(r.batch.m_Orders.empty());
     }},
};

// The flag in the tuple chooses the form: false for the events as they stand, true for each in a
// wrapper.
class TradeLayouts : public ::testing::TestWithParam<std::tuple<LayoutCase, bool>> {};

TEST_P(TradeLayouts, AreReadAndStored) {
    const LayoutCase& c = std::get<0>(GetParam());
    const auto r = RunTrades(std::get<1>(GetParam()) ? c.events.EachWrapped() : c.events.Alone(), c.prepare);
    // A throw ends the test here, with the log in the message, because the row's check may go
    // straight to a record that was never stored.
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_TRUE(MarkerLast(*r)) << r->Log();
    c.check(*r);
}

// Combine runs each row in both forms. The row's name becomes part of the test name, for example
// NewReportInAWrapper, so names must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(TradeEvents, TradeLayouts,
                         ::testing::Combine(::testing::ValuesIn(kLayouts), ::testing::Bool()), [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) ? "InAWrapper" : "Alone");
                         });

// An event cut after each of its bytes fails with its label, and stores nothing.
struct CutCase {
    const char* name;
    Bytes event;
    // True for an event that has a length after its kind; the cut must then be framed with a
    // length that fits it.
    bool sized;
    const char* label;
    Prepare prepare;
};

TEST(TradeEventsCut, EachCutFailsWithTheLabelOfItsEvent) {
    UsBody held;
    // For both updates the label must come from the missing bytes and not from the lookup: the
    // report update is cut with no report 61 in the cache at all and must still fail with its
    // label.
    const CutCase cases[] = {
        {"trade", Trade(EveryGroup()), true, "NEW_TRADE: incorrect buffer", {}},
        {"ustrade", UsTrade(UsBody{}), false, "USTRADE_NEW: incorrect buffer", {}},
        {"ustrade update", UsUpdate(300, 'S', 0x0F, J({P64(71), P64(72), {'M'}, P(73)})), false,
         "UpdateUSTrade: return incorrect buffer", HoldingUsTrade(held)},
        {"report", Report(61, 'O'), false, "REPORT_NEW: incorrect buffer", {}},
        {"report update", ReportUpdate(61, 'W', 5400), false, "UpdateReport: return incorrect buffer", {}},
    };
    for (const CutCase& c : cases) {
        // The header is not cut: kind and two length bytes for a sized event, the kind byte alone
        // for the others.
        const size_t header = c.sized ? 3 : 1;
        // Runs from an empty body up to one byte short of the whole. The full event is left out,
        // because it would be read without an error.
        for (size_t n = 0; n < c.event.size() - header; ++n) {
            const Bytes cut(c.event.begin() + static_cast<std::ptrdiff_t>(header),
                            c.event.begin() + static_cast<std::ptrdiff_t>(header + n));
            // Sized works out the length anew, so the frame is complete in itself and the reader
            // fails on the missing field, not on a length that promises more bytes than there are.
            const Bytes framed = c.sized ? Sized(c.event[0], cut) : J({{c.event[0]}, cut});
            // Calls RunEvents directly, without the marker of RunTrades: in an event without a
            // length the marker would stand in for the first missing byte, and a cut of one byte
            // could pass.
            const auto r = evtest::RunEvents(
                framed, [&](EventRun& run) { run.host.cache.Write([&](CacheStores& s) { Market(s, c.prepare); }); });
            EXPECT_EQ(r->thrown, c.label) << c.name << " cut after " << n << " bytes";
            r->host.cache.Read([&](const CacheStores& s) {
                EXPECT_EQ(s.trades.Count(), 0u) << c.name << " " << n;
                // The US update case starts with one held trade, which a failed update must
                // neither remove nor double; the other cases start with none.
                EXPECT_EQ(s.usTrades.Count(), c.prepare ? 1u : 0u) << c.name << " " << n;
                EXPECT_EQ(s.reports.Count(), 0u) << c.name << " " << n;
            });
        }
    }
}

// The flags word is 0, so nothing announces the missing tails. The marker behind the event doesn't
// fill the gap, since the length in the header ends the trade before it.
TEST(TradeEventsCut, BothTailsAreRequired) {
    for (const int tails : {0, 1}) {
        TradeBody b;
        b.tails = tails;
        const auto r = RunTrades(Trade(b));
        EXPECT_EQ(r->thrown, "NEW_TRADE: incorrect buffer") << tails;
        EXPECT_EQ(TradeCount(*r), 0u);
    }
}

// The poll drops the trades of the clients its reply withdrew after the
// events; the batch it hands over still names each trade it brought, never
// another one in its place.
struct BatchCopy final : IMainDataSink {
    std::vector<CTradeKey> trades;
    std::vector<uint32_t> deleted;
    std::vector<CTradeKey> usTrades;
    std::vector<std::optional<CTradeTrade>> resolved;  // each entry as the output finds it
    CTSCache* cache = nullptr;
    void OnCallbackAtom(CMainData& batch, bool) override {
        trades = batch.m_Trades;
        deleted = batch.m_DeletedClientIds;
        usTrades = batch.m_USTrades;
        // Starts afresh with each poll, so resolved[i] belongs to trades[i] of the latest batch.
        resolved.clear();
        for (const CTradeKey& key : trades)
            resolved.push_back(cache->Read([&](const CacheStores& s) { return s.trades.Get(key); }));
    }
    void OnSnapshotDone() override {}
    void SendMarketOrderPermit(uint16_t, bool) override {}
};

TEST(TradePoll, TheTradesOfAWithdrawnClientGoAndTheBatchNamesNoOtherTrade) {
    tstest::Server server;
    tstest::Harness h;
    BatchCopy sink;
    // Has to be set before a poll brings trades, since the callback reads the cache through this
    // pointer.
    sink.cache = &h.client->GetCache();
    h.client->SetMainDataSink(&sink);
    ASSERT_EQ(h.Login(server.Port()), 0);
    // The first poll takes the snapshot, so the reply queued below is read as an ordinary later
    // one.
    ASSERT_GE(MainRequest(*h.client), 0);  // the snapshot
    TradeBody first, second, third;
    first.tradeNo = 1;
    second.tradeNo = 2;
    second.client = kOtherClient;
    third.tradeNo = 3;
    UsBody us, otherUs;
    otherUs.client = kOtherClient;
    otherUs.side = 'B';
    server.server.QueueMainReply(
        J({Trade(first), Trade(second), Trade(third), UsTrade(us), UsTrade(otherUs), {19}, P(kClient)}));
    ASSERT_GE(MainRequest(*h.client), 0);
    const auto held = h.client->GetCache().Read([](const CacheStores& s) {
        std::vector<int64_t> out;
        for (const CTradeTrade& t : s.trades.All()) out.push_back(t.tradeNo);
        // Ten times the number plus 1 for a buy: the other client's US trade 300 gives 3001, and
        // the sell of the withdrawn client would show as 3000.
        for (const CUSTrade& u : s.usTrades.All()) out.push_back(u.trade.tradeNo * 10 + (u.trade.side == 'B'));
        return out;
    });
    EXPECT_EQ(held, (std::vector<int64_t>{2, 3001}));
    EXPECT_EQ(sink.deleted, std::vector<uint32_t>{kClient});
    // The batch keeps all three keys, including those of the dropped trades 1 and 3. Because they
    // are keys and not positions, removing trade 1 can't make its entry point at trade 2; it
    // resolves to nothing, as checked below.
    ASSERT_EQ(sink.trades, (std::vector<CTradeKey>{{1, 'B'}, {2, 'B'}, {3, 'B'}}));
    ASSERT_EQ(sink.resolved.size(), 3u);
    EXPECT_FALSE(sink.resolved[0]);
    ASSERT_TRUE(sink.resolved[1]);
    EXPECT_EQ(sink.resolved[1]->tradeNo, 2);
    EXPECT_EQ(sink.resolved[1]->client, kOtherClient);
    EXPECT_FALSE(sink.resolved[2]);
    EXPECT_EQ(sink.usTrades, (std::vector<CTradeKey>{{300, 'S'}, {300, 'B'}}));
    // The same trades again (a replayed snapshot) are no new trades.
    server.server.QueueMainReply(J({Trade(second), UsTrade(otherUs)}));
    ASSERT_GE(MainRequest(*h.client), 0);
    // The list held three keys after the previous poll, so an empty one also shows that the
    // callback ran again.
    EXPECT_TRUE(sink.trades.empty());
    EXPECT_EQ(h.client->GetCache().Read([](const CacheStores& s) { return s.trades.Count(); }), 1u);
}

}  // namespace
