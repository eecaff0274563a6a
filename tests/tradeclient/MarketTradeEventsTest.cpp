// Market trades (event 8) and history candles (event 9) through the event loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "common/DateTime.h"
#include "tradeclient/MarketEventBytes.h"

using namespace qxa;
using namespace mdtest;

namespace {

// Writes market trades and candle histories as bytes, runs them through the event loop and
// compares the outcome in two places: the poll's batch, which lists the reported trades, and the
// cache, which keeps a candle series per security, board and kind. TradeEvent and History build
// the input, while CandlesOf and the helpers on top of it read the series back. A trailing 17 is
// an event of its own, and its notice shows that the loop got past the event before it. A failure
// arrives as text in the run's thrown member, so an empty text there is what makes the other
// results meaningful.
constexpr uint8_t kMinute = 1;  // period 60
constexpr uint8_t kFifty = 2;   // period 50

// The defaults describe a trade of a security the test market holds. Tests that send several
// trades change the number as well, because a subscribed board drops a number that is not above
// the last one.
struct Trade {
    uint16_t secid = kShare;
    uint16_t board = 1;
    int64_t number = 100;
    int32_t time = 1000;
    int32_t price = 250;
    int32_t quantity = 3;
};
// The flags announce which optional values follow, and nothing here checks that the two agree. A
// caller that sets a bit has to pass its values too, in the order in which the reader takes them.
Bytes TradeEvent(const Trade& t, uint16_t flags = 0, const Bytes& optional = {}) {
    return Sized(8,
                 J({W(t.secid), W(t.board), P64(t.number), P(t.time), P(t.price), P(t.quantity), W(flags), optional}));
}

// The board's all trades subscribed, and the series of both kinds subscribed and running.
void SubscribeAllTrades(CacheStores& s, uint16_t secid = kShare, uint16_t board = 1) {
    // The pointer is used unchecked, so the security must be in the stores before this runs.
    CSecurity* security = s.securities.Get(secid);
    security->AddSubscriptions(0, 0, 1, board);
    CSymbolData& data = security->BoardData(board, s.lists.CandleKinds());
    for (uint8_t kind : {kMinute, kFifty}) {
        // The subscription count and the empty merge belong together: the merge with end state 0
        // stands in for a history that has already arrived, so that trades may extend the series
        // at once.
        data.m_candles.SetSubscriptionCount(kind, 1);
        data.m_candles.MergeHistory(kind, 0, 0, {}, 0);
    }
}

// Returns a copy, which stays usable after the cache's Read has returned. An empty result has
// three possible causes: no data for the board, no slot of this kind, or a slot without candles.
std::vector<CCandle> CandlesOf(const CSymbolData* data, uint8_t kind) {
    if (!data) return {};
    for (const CSubscriptionSlot& slot : data->m_candles.Slots())
        if (slot.kind == kind) return {slot.candles.begin(), slot.candles.end()};
    return {};
}
// Looks at board 1 alone, the default board of Trade and the one History writes. The security must
// exist, since its pointer is used unchecked.
std::vector<CCandle> CacheCandles(const evtest::EventRun& r, uint8_t kind, uint16_t secid = kShare) {
    return r.host.cache.Read(
        [&](const CacheStores& s) { return CandlesOf(s.securities.Get(secid)->Symbols().GetData(1), kind); });
}
// The state is the end code of the last history, 0 to 3, and is kept apart from the candles, so it
// can change when a history brings none.
uint8_t CacheState(const evtest::EventRun& r, uint8_t kind) {
    return r.host.cache.Read(
        [&](const CacheStores& s) { return s.securities.Get(kShare)->Symbols().GetSlotState(1, kind); });
}
std::vector<uint32_t> Times(const std::vector<CCandle>& candles) {
    std::vector<uint32_t> out;
    for (const CCandle& c : candles) out.push_back(c.time);
    return out;
}

TEST(AllTrades, EveryFlaggedFieldIsReadInItsOrder) {
    // Thirteen values stand under the nine bits of 0x1FF, so at least one bit covers more than one
    // value. The values differ from each other, and two are negative, so that a swapped pair or a
    // lost sign shows up below.
    const Bytes optional = J({{'N'},
                              P(150),
                              P64(12345),
                              P64(77),
                              {'B'},
                              Z("CODE12345678"),
                              P(1),
                              P(-2),
                              P64(3),
                              P64(-4),
                              P(900),
                              Z("AB"),
                              W(250)});
    const auto r = RunMarket(J({TradeEvent({}, 0x1FF, optional), {17}}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    ASSERT_EQ(r->batch.m_AllTrades.size(), 1u);
    const CAllTrade& t = r->batch.m_AllTrades[0];
    EXPECT_EQ(t.secid, kShare);
    EXPECT_EQ(t.board, 1);
    EXPECT_EQ(t.primaryMark, 1);
    EXPECT_EQ(t.tradeNo, 100);
    EXPECT_EQ(t.time, 1000u);
    EXPECT_EQ(t.price, 250);
    EXPECT_EQ(t.quantity, 3);
    EXPECT_EQ(t.period, 'N');
    EXPECT_EQ(t.yield, 150);
    EXPECT_EQ(t.value, 12345);
    EXPECT_EQ(t.accruedInt, 77);
    EXPECT_EQ(t.side, 'B');
    EXPECT_STREQ(t.code.data(), "CODE12345678");
    EXPECT_EQ(t.repoValues, (std::array<int32_t, 2>{1, -2}));
    EXPECT_EQ(t.repoAmounts, (std::array<int64_t, 2>{3, -4}));
    EXPECT_EQ(t.openInterest, 900u);
    EXPECT_STREQ(t.shortCode.data(), "AB");
    EXPECT_EQ(t.milliseconds, 250);
    // The one notice belongs to the 17 behind the trade.
    EXPECT_EQ(r->batch.m_Notices.size(), 1u);
}

// The mark depends on security and board: the share gives 1 on board 1 and 2 on board 2, and a
// security the cache does not know gives 0. Such a trade is still reported and still gets an entry
// in the market data.
TEST(AllTrades, WithoutFlagsAndMarksOfEachBoard) {
    Trade other;
    other.board = 2;
    Trade unknown;
    unknown.secid = kUnknown;
    const auto r = RunMarket(J({TradeEvent({}), TradeEvent(other), TradeEvent(unknown)}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    ASSERT_EQ(r->batch.m_AllTrades.size(), 3u);
    EXPECT_EQ(r->batch.m_AllTrades[0].side, ' ');
    // Absent milliseconds have a value of their own, so they cannot be taken for a trade at
    // exactly 0 ms.
    EXPECT_EQ(r->batch.m_AllTrades[0].milliseconds, CAllTrade::kNoMilliseconds);
    EXPECT_EQ(r->batch.m_AllTrades[0].primaryMark, 1);
    EXPECT_EQ(r->batch.m_AllTrades[1].primaryMark, 2);
    EXPECT_EQ(r->batch.m_AllTrades[2].primaryMark, 0);
    EXPECT_EQ(r->batch.m_MarketData.count(kUnknown), 1u);
}

TEST(AllTrades, ATimeOfZeroIsTheServersDayStartAndMarket14WorksOutTheAccruedInterest) {
    const int64_t before = LastServerTime.load();
    // The server time is set to one hour after a midnight: 1709596800 is 19787 whole days of 86400
    // s. Cutting 1709600400 down to its day must therefore give 1709596800.
    LastServerTime.store(1709596800 + 3600);
    Trade t;
    t.time = 0;
    t.secid = kBond;
    t.quantity = 4;
    const auto r = RunMarket(TradeEvent(t));
    // The server time is shared by the whole process, so it is put back before the first ASSERT,
    // which would leave the function on failure and pass the changed time on to later tests.
    LastServerTime.store(before);
    ASSERT_EQ(r->batch.m_AllTrades.size(), 1u);
    EXPECT_EQ(r->batch.m_AllTrades[0].time, 1709596800u);
    // The event carries no accrued interest, so it is worked out from the quantity: 25 for each of
    // the 4 pieces, 100 in all.
    EXPECT_EQ(r->batch.m_AllTrades[0].accruedInt, 25 * 4);
}

TEST(AllTrades, WhileSubscribedATradeNotAboveTheLastIsDroppedAndTheRunIsLoggedAtEachEnd) {
    Trade t;
    const Bytes first = TradeEvent(t);
    t.number = 101;
    const Bytes next = TradeEvent(t);
    // Trade 100 is taken, its two repeats are dropped, and 101 is taken again. The log gets one
    // line where the run of old trades starts and one where it ends, not one for each dropped
    // trade.
    const auto r = RunMarket(J({first, first, first, next}), [](CacheStores& s) { SubscribeAllTrades(s); });
    ASSERT_EQ(r->thrown, "") << r->Log();
    ASSERT_EQ(r->batch.m_AllTrades.size(), 2u);
    EXPECT_EQ(r->batch.m_AllTrades[1].tradeNo, 101);
    const std::string log = r->Log();
    const size_t old = log.find("TQBR:SBER old ALLTRADE No:100");
    ASSERT_NE(old, std::string::npos) << log;
    // The first hit begins with the ten characters of board and code, so its "old ALLTRADE" starts
    // at old + 10. Searching from old + 20 passes over it and would find only a second line.
    EXPECT_EQ(log.find("old ALLTRADE", old + 20), std::string::npos) << log;
    EXPECT_NE(log.find("TQBR:SBER new ALLTRADE No:101"), std::string::npos) << log;
    const uint64_t marks = r->host.cache.Read([](const CacheStores& s) {
        const CSymbolData* d = s.securities.Get(kShare)->Symbols().GetData(1);
        // Packs both numbers into one value for a single comparison: first trade 100 and last
        // trade 101 give 100101.
        return d->m_firstTradeMark * 1000 + d->m_lastTradeNo;
    });
    EXPECT_EQ(marks, 100u * 1000 + 101);
    // Without the subscription the last number stays and every trade is reported.
    const auto plain = RunMarket(J({first, first}));
    EXPECT_EQ(plain->batch.m_AllTrades.size(), 2u);
}

// Each kind aligns the trade's own time: with periods of 60 and 50 s a trade at
// 105 s goes into the minute candle at 60 and the fifty-second candle at 100.
TEST(AllTrades, ASubscribedTradeGoesIntoTheCandleOfEachKindFromItsOwnTime) {
    Trade t;
    t.time = 105;
    t.price = 10;
    const Bytes a = TradeEvent(t);
    // The number has to rise, or the second trade would be dropped as old and the candle would
    // keep one trade.
    t.number = 101;
    t.time = 110;
    t.price = 14;
    t.quantity = 2;
    const auto r = RunMarket(J({a, TradeEvent(t)}), [](CacheStores& s) { SubscribeAllTrades(s); });
    ASSERT_EQ(r->thrown, "") << r->Log();
    // A candle lists time, open, close, high, low, trades, volume and open interest. Prices 10 and
    // 14 give open 10, close and high 14 and low 10, and quantities 3 and 2 give volume 5.
    EXPECT_EQ(CacheCandles(*r, kMinute), (std::vector<CCandle>{{60, 10, 14, 14, 10, 2, 5, 0}}));
    EXPECT_EQ(CacheCandles(*r, kFifty), (std::vector<CCandle>{{100, 10, 14, 14, 10, 2, 5, 0}}));
}

// History: the step bytes, then open, close step, high step, low step, trades, volume.
Bytes Candle(int32_t step, int32_t open, int32_t close, int32_t high, int32_t low, int32_t trades, int32_t volume) {
    return J({P(step), P(open), P(close), P(high), P(low), P(trades), P(volume)});
}
// Unlike the trade, this event has no size in front. The reader finds its end by the last step
// alone, so end must lie in 0 to 3; a larger value would be read as another candle.
Bytes History(uint8_t kind, bool openInterest, std::initializer_list<Bytes> candles, int32_t end) {
    Bytes out = J({{9}, W(kShare), W(1), {kind, static_cast<uint8_t>(openInterest ? 1 : 0)}});
    for (const Bytes& c : candles) out = J({out, c});
    return J({out, P(end)});
}

// Candles come newest first: the first step is the newest candle's period
// index, each later one the step back to the next older candle.
TEST(History, CandlesComeNewestFirstAndJoinTheSeriesOldestFirst) {
    const auto r = RunMarket(J(
        {History(kMinute, false,
                 {Candle(7, 100, 5, 9, -3, 4, 40), Candle(-1, 90, 1, 2, -1, 2, 20), Candle(-1, 80, 0, 0, 0, 1, 10)}, 0),
         {17}}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    // Steps 7, -1, -1 are the period indexes 7, 6, 5, and times 60 s they give 420, 360 and 300.
    // Close, high and low are sent as distances from the open: 100 with 5, 9, -3 becomes 105, 109,
    // 97.
    const std::vector<CCandle> expected{
        {300, 80, 80, 80, 80, 1, 10, 0}, {360, 90, 91, 92, 89, 2, 20, 0}, {420, 100, 105, 109, 97, 4, 40, 0}};
    EXPECT_EQ(CacheCandles(*r, kMinute), expected);
    EXPECT_EQ(CacheState(*r, kMinute), 0);
    // The poll's copy takes the same block for the candle output.
    EXPECT_EQ(CandlesOf(r->batch.m_MarketData.at(kShare).GetData(1), kMinute), expected);
    EXPECT_EQ(r->batch.m_Notices.size(), 1u);
}

TEST(History, AStepFrom0To3EndsTheEventWithItsState) {
    // The "5, 1, 1" of a forward-running list: the 1 after the first candle is the end code.
    const auto r = RunMarket(J({History(kMinute, false, {Candle(5, 100, 0, 0, 0, 1, 1)}, 1), {17}}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_EQ(Times(CacheCandles(*r, kMinute)), (std::vector<uint32_t>{300}));
    EXPECT_EQ(CacheState(*r, kMinute), 1);
    // A first value of 2: no candles, and the state goes over all the same.
    const auto empty = RunMarket(J({History(kFifty, false, {}, 2), {17}}));
    ASSERT_EQ(empty->thrown, "") << empty->Log();
    EXPECT_TRUE(CacheCandles(*empty, kFifty).empty());
    EXPECT_EQ(CacheState(*empty, kFifty), 2);
    EXPECT_EQ(empty->batch.m_Notices.size(), 1u);
}

TEST(History, WithTheOpenInterestFlagACandleCarriesAnEighthValue) {
    const auto r = RunMarket(J({History(kMinute, true, {J({Candle(10, 50, 0, 0, 0, 1, 2), P(77)})}, 0), {17}}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    // Period index 10 gives 600 s, and the 77 after the volume lands in the candle's last member.
    EXPECT_EQ(CacheCandles(*r, kMinute), (std::vector<CCandle>{{600, 50, 50, 50, 50, 1, 2, 77}}));
    // Without the flag the same bytes leave 77 to be read as the next step: a candle too few.
    const auto cut = RunMarket(J({History(kMinute, false, {J({Candle(10, 50, 0, 0, 0, 1, 2)})}, 0)}));
    EXPECT_EQ(cut->thrown, "");
}

TEST(History, ATradeAfterTheHistoryExtendsItsLastCandle) {
    Trade t;
    t.time = 365;
    t.price = 70;
    t.number = 500;
    // The setup subscribes but merges no history, since the event itself brings the series to
    // state 0. The trade at 365 s falls into the candle at 360: close 65 and high 66 become 70,
    // low 59 stays, trades go from 3 to 4 and volume from 30 to 33.
    const auto r = RunMarket(
        J({History(kMinute, false, {Candle(6, 60, 5, 6, -1, 3, 30), Candle(-1, 50, 0, 0, 0, 1, 1)}, 0), TradeEvent(t)}),
        [](CacheStores& s) {
            s.securities.Get(kShare)->AddSubscriptions(0, 0, 1, 1);
            s.securities.Get(kShare)->BoardData(1, s.lists.CandleKinds()).m_candles.SetSubscriptionCount(kMinute, 1);
        });
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_EQ(CacheCandles(*r, kMinute),
              (std::vector<CCandle>{{300, 50, 50, 50, 50, 1, 1, 0}, {360, 60, 70, 70, 59, 4, 33, 0}}));
}

TEST(History, HostileStepsWrapInsteadOfOverflowing) {
    // Two steps of INT32_MAX add up to 4294967294, and a single one times 60 is already beyond 32
    // bits. Signed overflow is undefined in C++, so the sums must be made in a type that wraps.
    // The resulting times do not matter here, only that both candles are kept.
    const auto r = RunMarket(
        J({History(kMinute, false, {Candle(INT32_MAX, 1, 0, 0, 0, 1, 1), Candle(INT32_MAX, 1, 0, 0, 0, 1, 1)}, 3),
           {17}}));
    EXPECT_EQ(r->thrown, "");
    EXPECT_EQ(CacheCandles(*r, kMinute).size(), 2u);
}

// One row of the table of failing events. The name becomes part of the test's name, so it must be
// unique and made of letters, digits and underscores.
struct Short {
    const char* name;
    Bytes body;
    const char* thrown;
};
// GoogleTest finds this by argument lookup and prints the row's name instead of its raw bytes.
void PrintTo(const Short& c, std::ostream* os) { *os << c.name; }
class MarketTradeFails : public ::testing::TestWithParam<Short> {};

TEST_P(MarketTradeFails, WithItsLabel) {
    const auto r = RunMarket(GetParam().body);
    EXPECT_EQ(r->thrown, GetParam().thrown) << r->Log();
}

// The trade rows carry a correct size around too few fields, whereas the history rows simply run
// out of bytes. In the unterminated row the bytes C and 0 behind the event would end the text
// neatly if the reader went past the size.
INSTANTIATE_TEST_SUITE_P(
    MarketTrades, MarketTradeFails,
    ::testing::Values(
        Short{"TradeBoardShort", Sized(8, J({W(kShare), {0}})), "NEW_MTRADE: incorrect buffer"},
        Short{"TradeFlagsShort", Sized(8, J({W(kShare), W(1), P64(1), P(1), P(1), P(1), {0}})),
              "NEW_MTRADE: incorrect buffer"},
        // The code's text cannot run past the event's size.
        Short{"TradeCodeUnterminated",
              J({Sized(8, J({W(kShare), W(1), P64(1), P(1), P(1), P(1), W(0x10), {'A', 'B'}})), {'C', 0}}),
              "NEW_MTRADE: incorrect buffer"},
        Short{"HistoryHeadShort", {9, 0, 1, 0, 1, 1}, "ReadHistory: incorrect buffer"},
        Short{"HistoryNoEnd", J({{9}, W(kShare), W(1), {1, 0}, Candle(5, 1, 0, 0, 0, 1, 1)}),
              "ReadHistory: incorrect buffer"},
        Short{"HistoryCandleShort", J({{9}, W(kShare), W(1), {1, 0}, P(5), P(1)}), "ReadHistory: incorrect buffer"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
