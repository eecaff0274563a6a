// A board's candle series: trades merged into the candle of each subscribed
// kind, history blocks put in front, and the counts and values of the slots.
#include <gtest/gtest.h>

#include <vector>

#include "cache/securities/SymbolMap.h"
#include "cache/stores/ReferenceLists.h"
#include "model/Pit.h"

using namespace qxa;

namespace {

// Drives CCandleSeries directly and then through CSymbolMap, which finds the series by board.
// Slots are built from candle kinds, and a slot takes trades once it has a subscription and a
// history block has ended its idle state. Trades then extend or open candles at the back, while
// history goes in front and lowers the pending count. The tests follow both paths, the bound on a
// series and the results for kinds without a slot.
CCandleKind Kind(uint8_t id, int32_t period, int32_t shift = 0) {
    CCandleKind kind;
    kind.id = id;
    kind.period = period;
    kind.shift = shift;
    return kind;
}

// A candle made of one trade: its four prices are equal and its trade count is 1, ready to be
// merged into a longer one.
CCandle Trade(uint32_t time, int32_t price, int32_t quantity) {
    return CCandle{time, price, price, price, price, 1, quantity, 0};
}

// Series of the kinds in the given order, each subscribed and running.
CCandleSeries Subscribed(CReferenceLists& lists, const std::vector<CCandleKind>& kinds) {
    // The kinds go into the lists as well as the slots, because AddTrade is handed the lists along
    // with each trade.
    for (const CCandleKind& k : kinds) lists.PutCandleKind(k);
    CCandleSeries series;
    series.BuildSlots(kinds);
    for (const CCandleKind& k : kinds) {
        series.SetSubscriptionCount(k.id, 1);
        series.MergeHistory(k.id, 1, 0, {}, 0);  // a request answered: the slot is no longer idle
    }
    return series;
}

TEST(CacheCandles, EachKindAlignsTheTradesOwnTime) {
    struct Case {
        const char* name;
        std::vector<CCandleKind> kinds;  // in slot order
        uint32_t time;
        std::vector<uint32_t> starts;  // per slot
    };
    // A start is the time plus the shift, rounded down to a multiple of the period, less the
    // shift. For time 1000, period 300 and shift 60 that is 1060, down to 900, then 840. Each slot
    // must start from the trade's own time: 105 gives 100 for period 50, whereas rounding the 60
    // of the other slot would give 50.
    const Case cases[] = {
        {"periods that nest", {Kind(1, 60), Kind(2, 300)}, 125, {120, 0}},
        {"periods that do not nest, the longer first", {Kind(1, 60), Kind(2, 50)}, 105, {60, 100}},
        {"periods that do not nest, the shorter first", {Kind(1, 50), Kind(2, 60)}, 125, {100, 120}},
        {"a shift moves the start", {Kind(1, 60, 30), Kind(2, 300, 60)}, 1000, {990, 840}},
        {"a kind without a period takes the time", {Kind(1, 0), Kind(2, 60)}, 125, {125, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CReferenceLists lists;
        CCandleSeries series = Subscribed(lists, c.kinds);
        // With id 0 the trade goes to all the running slots and the result is how many took it;
        // with the id of a kind it is the index of the candle.
        EXPECT_EQ(series.AddTrade(lists, 0, Trade(c.time, 10, 1), 7), static_cast<int32_t>(c.kinds.size()));
        std::vector<uint32_t> starts;
        for (const CSubscriptionSlot& slot : series.Slots()) {
            ASSERT_EQ(slot.candles.size(), 1u);
            starts.push_back(slot.candles[0].time);
            EXPECT_EQ(slot.firstMark, 1);  // set by the first merge, kept by the trade
        }
        EXPECT_EQ(starts, c.starts);
    }
}

TEST(CacheCandles, TradesMergeIntoTheOpenCandle) {
    struct Step {
        uint32_t time;
        int32_t price;
        int32_t quantity;
        int32_t index;  // the candle it went into
    };
    // With a period of 60, times 60 to 119 share the first candle and 120 opens the second, so the
    // end of a period belongs to the next one.
    const Step steps[] = {{60, 100, 2, 0}, {70, 105, 3, 0}, {80, 95, 1, 0}, {119, 101, 4, 0}, {120, 99, 1, 1}};
    CReferenceLists lists;
    CCandleSeries series = Subscribed(lists, {Kind(5, 60)});
    for (const Step& s : steps) EXPECT_EQ(series.AddTrade(lists, 5, Trade(s.time, s.price, s.quantity), 3), s.index);
    const auto& candles = series.Slots()[0].candles;
    ASSERT_EQ(candles.size(), 2u);
    // Open 100, close 101, high 105 and low 95, from 4 trades with a quantity of 2 + 3 + 1 + 4 =
    // 10.
    EXPECT_EQ(candles[0], (CCandle{60, 100, 101, 105, 95, 4, 10, 0}));
    EXPECT_EQ(candles[1], (CCandle{120, 99, 99, 99, 99, 1, 1, 0}));
    EXPECT_EQ(series.AddTrade(lists, 6, Trade(130, 1, 1), 3), -1);  // no slot of the kind
}

TEST(CacheCandles, OnlySubscribedRunningSlotsTakeTrades) {
    CReferenceLists lists;
    lists.PutCandleKind(Kind(1, 60));
    lists.PutCandleKind(Kind(2, 60));
    CCandleSeries series;
    series.BuildSlots({Kind(1, 60), Kind(2, 60)});
    series.SetSubscriptionCount(1, 1);    // subscribed, but idle
    series.MergeHistory(2, 1, 0, {}, 0);  // running, but no subscription
    // Each slot meets just one of the two conditions, so neither takes the trade and the count is
    // 0.
    EXPECT_EQ(series.AddTrade(lists, 0, Trade(60, 1, 1), 1), 0);
    // An idle slot reports -1 rather than 0, which tells it apart from a running slot that has no
    // candles yet.
    EXPECT_EQ(series.GetCandleCount(1), -1);
    EXPECT_EQ(series.TakeCandles(1, nullptr, false, nullptr), nullptr);
}

TEST(CacheCandles, HistoryBlocksGoInFront) {
    CCandleSeries series;
    series.BuildSlots({Kind(1, 60)});
    // SetPending returns the previous value, here 0. The two candles merged next bring the 5 down
    // to 3.
    EXPECT_EQ(series.SetPending(1, 5), 0);
    const std::vector<CCandle> newer = {Trade(240, 4, 1), Trade(300, 5, 1)};
    series.MergeHistory(1, 11, 1, newer, 0);
    EXPECT_EQ(series.GetPending(1), 3);
    std::vector<CCandle> older;
    for (uint32_t t : {0u, 60u, 120u, 180u, 200u}) older.push_back(Trade(t, 1, 1));
    // The last argument skips candles at the start of the block: of five, those at 0 and 60 are
    // left out and three go in.
    series.MergeHistory(1, 12, 0, older, 2);  // 3 inserted: pending 3 becomes 0
    EXPECT_EQ(series.GetPending(1), 0);
    series.SetPending(1, 2);
    // Three more candles against a pending count of 2 stop at 0. The same block is inserted again,
    // since the merge does not look for times already held.
    series.MergeHistory(1, 13, 0, older, 2);
    EXPECT_EQ(series.GetPending(1), 0);  // never below 0

    int64_t mark = 0;
    uint8_t state = 9;
    auto candles = series.TakeCandles(1, &mark, false, &state);
    ASSERT_NE(candles, nullptr);
    std::vector<uint32_t> times;
    for (const CCandle& c : *candles) times.push_back(c.time);
    EXPECT_EQ(times, (std::vector<uint32_t>{120, 180, 200, 120, 180, 200, 240, 300}));
    // The mark stays the one of the first block, 11, while the state follows the latest block.
    EXPECT_EQ(mark, 11);
    EXPECT_EQ(state, 0);
    bool notDone = true;
    EXPECT_EQ(series.GetCandleCount(1, &notDone), 8);
    EXPECT_FALSE(notDone);
    // With true the candles are handed over and the slot goes with them, so the series has no
    // slots left.
    ASSERT_NE(series.TakeCandles(1, nullptr, true, nullptr), nullptr);
    EXPECT_TRUE(series.Slots().empty());
}

TEST(CacheCandles, ASeriesIsBounded) {
    CReferenceLists lists;
    CCandleSeries series = Subscribed(lists, {Kind(1, 1)});
    // One short of the bound, which leaves room for just one of the three older candles merged
    // below.
    std::vector<CCandle> block(CSubscriptionSlot::kMaxCandles - 1);
    for (size_t i = 0; i < block.size(); ++i) block[i] = Trade(static_cast<uint32_t>(10 + i), 1, 1);
    series.MergeHistory(1, 1, 0, block, 0);
    series.MergeHistory(1, 1, 0, {Trade(1, 1, 1), Trade(2, 1, 1), Trade(3, 1, 1)}, 0);
    // A reference, so the checks after the later trade see the same series as it then stands.
    const auto& candles = series.Slots()[0].candles;
    ASSERT_EQ(candles.size(), CSubscriptionSlot::kMaxCandles);
    EXPECT_EQ(candles.front().time, 3u);  // the newest of the block that fits
    // A full series makes room by dropping its front: the candle at 3 goes, 10 becomes the first
    // and the trade is the last.
    series.AddTrade(lists, 1, Trade(1000000, 1, 1), 1);
    EXPECT_EQ(candles.size(), CSubscriptionSlot::kMaxCandles);
    EXPECT_EQ(candles.front().time, 10u);
    EXPECT_EQ(candles.back().time, 1000000u);
}

TEST(CacheCandles, SlotCountsStatesAndValues) {
    CCandleSeries series;
    series.BuildSlots({Kind(1, 60), Kind(2, 300), Kind(3, 900)});
    series.SetSubscriptionCount(2, 3);
    series.SetSubscriptionCount(3, 4);
    // Over every kind the counts are added, 0 + 3 + 4 = 7; for any subscribed kind the result is
    // the count of one slot, 3, and not a sum.
    EXPECT_EQ(series.GetSubscriptionCount(kEveryKind), 7);
    EXPECT_EQ(series.GetSubscriptionCount(kAnySubscribedKind), 3);
    EXPECT_EQ(series.GetSubscriptionCount(2), 3);
    EXPECT_EQ(series.GetSubscriptionCount(9), 0);
    EXPECT_EQ(series.SetPending(1, 4), 0);
    // The previous 4 is returned and the negative value is stored as 0.
    EXPECT_EQ(series.SetPending(1, -3), 4);
    EXPECT_EQ(series.GetPending(1), 0);
    EXPECT_EQ(series.SetPending(9, 4), 0);
    EXPECT_EQ(series.GetSlotState(1), CSubscriptionSlot::kIdle);
    // 255 stands for a kind without a slot, so it cannot be mistaken for an idle one.
    EXPECT_EQ(series.GetSlotState(9), 255);
    EXPECT_FALSE(series.IsSlotActive(1));
    series.MergeHistory(1, 1, 4, {}, 0);
    EXPECT_TRUE(series.IsSlotActive(1));
    series.ResetSlots(kEveryKind);
    EXPECT_EQ(series.GetSubscriptionCount(kEveryKind), 0);
}

TEST(CacheCandles, TheMapFormsFindTheBoard) {
    CReferenceLists lists;
    lists.PutCandleKind(Kind(1, 60));
    CSymbolMap map;
    EXPECT_EQ(map.SetSlotValue(1, 1, 5), -1);  // no data
    EXPECT_EQ(map.GetSlotState(1, 1), 0);
    map.Add(1, 1);  // a board met before the kinds takes its series later
    EXPECT_TRUE(map.GetSlots(1)->empty());
    // Adding a board again is allowed and fills in the slots it lacked; until then calls for a
    // kind would find nothing.
    map.Add(1, 1, lists.CandleKinds());
    ASSERT_EQ(map.GetSlots(1)->size(), 1u);
    // kBoardFirst is resolved to a held board for subscriptions, but GetPending below gives 0 for
    // it although 5 is pending on board 1.
    EXPECT_TRUE(map.SetSubscriptionCount(kBoardFirst, 1, 2));  // the only board
    EXPECT_EQ(map.SetSlotValue(1, 1, 5), 0);
    EXPECT_EQ(map.GetPending(kBoardFirst, 1), 0);  // exact board id only
    // Ends the idle state of the slot. Without it the trade at 61 would be refused and the count
    // would not be 1.
    map.MergeHistory(1, 1, 0, 1, {}, 0);
    EXPECT_EQ(map.AddTrade(1, lists, 1, Trade(61, 1, 1), 1), 0);
    EXPECT_EQ(map.GetCandleCount(1, 1), 1);
}

}  // namespace
