// A board's market data: the quote table, the price pictures built from it,
// from the line book and from the best-quote columns, the trade marks, and the
// operations the book events use on the cache's stores.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "cache/Securities.h"
#include "cache/ops/MarketDataOps.h"

using namespace qxa;
using namespace qxa::test;

namespace {

// Checks how market data enters the cache and what can be read back from it. The first tests drive
// one CSymbolMap directly: quote updates, book lines or raw column values go in, and the stored
// levels, the rebuilt quote table, the book version and the trade marks come out. The later ones
// go through the operations on a whole CacheStores, where a security must be put before its lines,
// trades or candles are taken. There a CSymbolData batch collects the applied changes beside the
// data kept in the store.
constexpr uint16_t kBoard = 1;

using Table = std::map<uint32_t, CQuoteEntry>;

// Flags both price and quantity as present; the kAsk bit alone picks the side, and its absence
// means a bid. The cast is needed because combining the flags with | yields an int.
CBookLine BookLine(bool ask, int32_t price, int32_t quantity) {
    CBookLine line;
    line.flags = static_cast<uint8_t>((ask ? CBookLine::kAsk : 0) | CBookLine::kHasPrice | CBookLine::kHasQuantity);
    line.price = price;
    line.quantity = quantity;
    return line;
}

// The updates are put in order into an empty map, and table is what must be left, in rising price
// order.
struct QuoteCase {
    const char* name;
    std::vector<CQuoteEntry> updates;
    std::vector<CQuoteEntry> table;
};

// Entries read price, yield, buy, sell. A side of -2 was not sent and keeps what is held; 0 or -1
// takes the side away, and a level with neither side left goes. In the fourth case {100, 9, -2, 8}
// over {100, 1, 5, 7} changes the sell side alone, giving {100, 1, 5, 8}.
const QuoteCase kQuoteCases[] = {
    {"a new level with a quantity is stored", {{100, 3, 5, -2}}, {{100, 3, 5, -2}}},
    {"a side of 0 then both sides gone removes the level", {{100, 0, 5, -2}, {100, 0, 0, -2}}, {}},
    {"nothing sent for a new price stores nothing", {{100, 0, -2, -2}}, {}},
    {"an unsent side stays and the yield stays", {{100, 1, 5, 7}, {100, 9, -2, 8}}, {{100, 1, 5, 8}}},
    {"-1 removes one side only", {{100, 0, 5, 7}, {100, 0, -1, -2}}, {{100, 0, -1, 7}}},
    {"levels stay by price", {{102, 0, 0, 4}, {100, 0, 5, 0}}, {{100, 0, 5, 0}, {102, 0, 0, 4}}},
};

TEST(CacheMarketData, QuoteTableUpdates) {
    for (const QuoteCase& c : kQuoteCases) {
        SCOPED_TRACE(c.name);
        CSymbolMap map(1, kBoard);
        for (const CQuoteEntry& e : c.updates) map.PutQuote(e, kBoard);
        std::vector<CQuoteEntry> table;
        // The map is ordered by its price key, so the levels come out by price whatever order they
        // arrived in.
        for (const auto& [price, level] : map.GetData(kBoard)->m_quotes) table.push_back(level);
        EXPECT_EQ(table, c.table);
        // The version also moves for an update that stores nothing: the third case leaves an empty
        // table and still gives 1.
        EXPECT_EQ(map.GetBookVersion(kBoard), c.updates.size());  // every update counts
    }
}

TEST(CacheMarketData, TheQuoteTableIsBounded) {
    CSymbolMap map(1, kBoard);
    // Five more prices are offered than the table may hold. Those past the limit are turned away
    // and push out no held level, which is why price 1 is still there to be changed below.
    for (uint32_t p = 1; p <= CSymbolData::kMaxQuoteLevels + 5; ++p) map.PutQuote({p, 0, 1, -2}, kBoard);
    EXPECT_EQ(map.GetData(kBoard)->m_quotes.size(), CSymbolData::kMaxQuoteLevels);
    map.PutQuote({1, 0, 7, -2}, kBoard);  // a held level still changes
    EXPECT_EQ(map.GetData(kBoard)->m_quotes.at(1).buy, 7);
}

TEST(CacheMarketData, ClearingQuotesReportsEachHeldSideAsRemoved) {
    CSymbolMap map(1, kBoard);
    map.PutQuote({100, 2, 5, 0}, kBoard);
    map.PutQuote({101, 0, -2, 3}, kBoard);
    std::vector<CQuoteEntry> removed;
    map.ClearQuotes(kBoard, &removed);
    // A held side is reported as -1 and the other side keeps its stored value: {100, 2, 5, 0}
    // gives {100, 2, -1, 0}, and {101, 0, -2, 3} gives {101, 0, -2, -1}.
    const std::vector<CQuoteEntry> expected = {{100, 2, -1, 0}, {101, 0, -2, -1}};
    EXPECT_EQ(removed, expected);
    EXPECT_TRUE(map.GetData(kBoard)->m_quotes.empty());
    // Clearing takes the version back to zero instead of counting as one more change.
    EXPECT_EQ(map.GetBookVersion(kBoard), 0u);
}

TEST(CacheMarketData, QuotesFromTheBookMergeBothSidesByPrice) {
    CSymbolMap map(1, kBoard);
    std::vector<CBookRow> rows;
    // The position counts within one side, best price first: bids fall from 101 to 100 while asks
    // rise from 101 to 102.
    map.PutBookLine(BookLine(false, 101, 4), 0, &rows, kBoard);
    map.PutBookLine(BookLine(false, 100, 5), 1, &rows, kBoard);
    map.PutBookLine(BookLine(true, 101, 6), 0, &rows, kBoard);
    map.PutBookLine(BookLine(true, 102, 7), 1, &rows, kBoard);
    map.PutBookLine(BookLine(true, 102, 1), 2, &rows, kBoard);  // a second line at one price adds up
    EXPECT_EQ(rows.size(), 5u);
    Table out;
    ASSERT_TRUE(map.BuildQuotes(out, kBoard, kQuotesFromBook));
    // Price 101 has a bid of 4 and an ask of 6 and becomes one level; the asks at 102 sum to 7 + 1
    // = 8. A side with no line at a price is given as -2, not 0.
    const Table expected = {{100, {100, 0, 5, -2}}, {101, {101, 0, 4, 6}}, {102, {102, 0, -2, 8}}};
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(map.BuildQuotes(out, 2, kQuotesFromBook));  // no data on that board
}

TEST(CacheMarketData, QuotesFromTheBestQuoteColumns) {
    CValueColumns columns;
    // Each field is the index of that value in m_values, so these numbers must match the order of
    // Case::values.
    columns.bidQuantity = 0;
    columns.offerQuantity = 1;
    columns.bid = 2;
    columns.offer = 3;
    struct Case {
        std::vector<int32_t> values;  // bid quantity, offer quantity, bid, offer
        Table out;
    };
    // Equal bid and offer prices fold into one level with both sides, as in the second case. In
    // the third the bid has a zero quantity and no price, so the offer alone makes a level.
    const Case cases[] = {
        {{5, 6, 100, 101}, {{100, {100, 0, 5, -2}}, {101, {101, 0, -2, 6}}}},
        {{5, 6, 100, 100}, {{100, {100, 0, 5, 6}}}},
        {{0, 6, kNoValue, 101}, {{101, {101, 0, -2, 6}}}},
        // a quantity without a price gives no level at the no-value mark
        {{5, kNoValue, kNoValue, kNoValue}, {}},
    };
    for (const Case& c : cases) {
        CSymbolMap map(4, kBoard);
        map.GetData(kBoard)->m_values = c.values;
        Table out;
        // The return value tells whether a level came out, so the last case, where the table stays
        // empty, must give false.
        EXPECT_EQ(map.BuildQuotes(out, kBoard, 0, columns), !c.out.empty());
        EXPECT_EQ(out, c.out);
    }
}

TEST(CacheMarketData, TradeMarksAndOldTrades) {
    CSymbolMap map(1, kBoard);
    // Starts at a value other than the expected 0, so that the check below proves the call writes
    // it.
    uint8_t run = 9;
    EXPECT_FALSE(map.IsOldTrade(1, kBoard, &run));  // nothing stored: every trade is new
    EXPECT_EQ(run, 0);
    // The last trade number and the trade mark are kept apart: with 50 and 40 stored, a trade is
    // judged old against 50, and the mark reads back as 40.
    map.SetLastTradeNo(50, kBoard);
    map.SetTradeMark(40, kBoard);
    map.SetOldTradesRun(kBoard, 1);
    // A number equal to the last one is already old; 51 is the first new one.
    EXPECT_TRUE(map.IsOldTrade(50, kBoard, &run));
    EXPECT_EQ(run, 1);
    EXPECT_FALSE(map.IsOldTrade(51, kBoard, &run));
    uint64_t mark = 0;
    ASSERT_TRUE(map.GetTradeMark(&mark, kBoard));
    EXPECT_EQ(mark, 40u);
    // The marks take the exact board only; a board without data counts every trade as old.
    EXPECT_FALSE(map.GetTradeMark(&mark, kBoardFirst));
    EXPECT_TRUE(map.IsOldTrade(99, kBoardFirst, &run));
    // Reset(false) returns the last trade number to 0 but leaves the board's data in place, so
    // reading it still succeeds.
    map.GetData(kBoard)->Reset(false);
    ASSERT_TRUE(map.GetLastTradeNo(&mark, kBoard));
    EXPECT_EQ(mark, 0u);
}

TEST(CacheMarketData, BookLinesGoToAHeldSecurityOnly) {
    CacheStores cache;
    FillLists(cache);
    // The security has boards 1 and 2, and kBoardPrimary resolves to 1 here: the version and the
    // sides are read from board 1 below, and board 2 gets no data.
    ASSERT_TRUE(PutSecurity(cache, Record(10, 12, "BOND", "Bond", {1, 2})));
    CSymbolData batch(1);
    std::string logged;
    const BookLogFn log = [&logged](const std::string& text) { logged = text; };
    EXPECT_FALSE(PutBookLineAmer(cache, 11, BookLine(false, 100, 5), 0, &batch, kBoardPrimary, log));
    EXPECT_TRUE(batch.m_bookChanges.empty());
    ASSERT_TRUE(PutBookLineAmer(cache, 10, BookLine(false, 100, 5), 0, &batch, kBoardPrimary, log));
    ASSERT_TRUE(PutBookLineAmer(cache, 10, BookLine(true, 101, 6), 0, &batch, kBoardPrimary, log));
    // Position 5 lies past the single ask held. The call still returns true and the version counts
    // it, giving 3, but the line is logged and adds nothing to the batch, which stays at 2.
    EXPECT_TRUE(PutBookLineAmer(cache, 10, BookLine(true, 102, 6), 5, &batch, kBoardPrimary, log));
    EXPECT_EQ(logged, "ERR PutBook: line 5 > ASK size 1");
    EXPECT_EQ(batch.m_bookChanges.size(), 2u);
    EXPECT_EQ(cache.securities.GetBookVersion(10, 1), 3u);
    EXPECT_FALSE(cache.securities.Get(10)->Symbols().Contains(2));

    // Quotes type 2: the book's sides as they are.
    std::vector<CBookLine> bids;
    std::vector<CBookLine> asks;
    ASSERT_TRUE(cache.securities.Get(10)->GetBookSides(bids, asks, 1));
    ASSERT_EQ(bids.size(), 1u);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].price, 101);
    EXPECT_FALSE(cache.securities.Get(10)->GetBookSides(bids, asks, 2));

    CSymbolMap copy;
    // The copy receives a change row for each line removed, here one bid and one ask, while the
    // stored book becomes empty.
    ASSERT_TRUE(ClearBook(cache, 10, kBoardNone, &copy));
    ASSERT_NE(copy.GetData(1), nullptr);
    EXPECT_EQ(copy.GetData(1)->m_bookChanges.size(), 2u);
    EXPECT_TRUE(cache.securities.Get(10)->Symbols().GetData(1)->m_book.SortedBids().empty());
    EXPECT_FALSE(ClearBook(cache, 11, kBoardNone, &copy));
}

TEST(CacheMarketData, QuoteTableLinesAndTheirBookSides) {
    CacheStores cache;
    FillLists(cache);
    CSecurityData record = Record(10, 1, "SBER", "Sber", {1});
    record.MutablePits()[0].boardFlags = 2;  // the board has quotes
    ASSERT_TRUE(PutSecurity(cache, record));
    CSymbolData batch(1);
    EXPECT_FALSE(PutBookLine(cache, 11, {100, 0, 5, -2}, &batch, 1));
    EXPECT_TRUE(batch.m_quoteChanges.empty());
    ASSERT_TRUE(PutBookLine(cache, 10, {100, 0, 5, -2}, &batch, 1));
    ASSERT_TRUE(PutBookLine(cache, 10, {99, 0, 4, -2}, &batch, 1));
    // This level has both sides, so price 101 shows up among the bids and the asks; the two before
    // it, with sell left at -2, add to the bids only. Bids come back best first, though 101 was
    // put last.
    ASSERT_TRUE(PutBookLine(cache, 10, {101, 0, 2, 3}, &batch, 1));
    EXPECT_EQ(batch.m_quoteChanges.size(), 3u);
    std::vector<CBookLine> bids;
    std::vector<CBookLine> asks;
    ASSERT_TRUE(cache.securities.Get(10)->GetBookSides(bids, asks, 1));
    std::vector<int32_t> bidPrices;
    for (const CBookLine& l : bids) bidPrices.push_back(l.price);
    EXPECT_EQ(bidPrices, (std::vector<int32_t>{101, 100, 99}));
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].quantity, 3);
}

TEST(CacheMarketData, AnAllTradeOfABoardWithoutAPitCountsAsNewAndKeepsNoMarks) {
    CacheStores cache;
    FillLists(cache);
    ASSERT_TRUE(PutSecurity(cache, Record(10, 1, "SBER", "Sber", {1})));
    cache.securities.Get(10)->AddSubscriptions(0, 0, 1, 1);
    CAllTrade trade;
    trade.secid = 10;
    trade.board = 3;
    trade.tradeNo = 5;
    // The trade is put twice because a kept mark would make the second one old.
    for (int i = 0; i < 2; ++i) {
        const AllTradeResult r = PutAllTrade(cache, trade);
        EXPECT_TRUE(r.held);
        EXPECT_FALSE(r.old);
        EXPECT_EQ(trade.primaryMark, 0);
    }
    EXPECT_EQ(cache.securities.Get(10)->Symbols().GetData(3), nullptr);
    // On its own board the second trade of one number is old, and the run begins with a line.
    trade.board = 1;
    // Number 5 is still new to board 1, as the puts for board 3 left no mark. The repeat is old
    // because 5 is not above the last number stored.
    EXPECT_FALSE(PutAllTrade(cache, trade).old);
    const AllTradeResult again = PutAllTrade(cache, trade);
    EXPECT_TRUE(again.old);
    EXPECT_EQ(again.logLine, "TQBR:SBER old ALLTRADE No:5");
    EXPECT_EQ(GetLastAllTradeNo(cache, 10, 1), 5u);
    EXPECT_EQ(GetLastAllTradeNo(cache, 11, 1), 0u);
    trade.secid = 11;
    EXPECT_FALSE(PutAllTrade(cache, trade).held);
}

TEST(CacheMarketData, HistoryOfASecurityNotHeldIsNotMerged) {
    CacheStores cache;
    FillLists(cache);
    CCandleKind minute;
    minute.id = 1;
    minute.period = 60;
    cache.lists.PutCandleKind(minute);
    ASSERT_TRUE(PutSecurity(cache, Record(10, 1, "SBER", "Sber", {1})));
    const std::vector<CCandle> block{{60, 1, 1, 1, 1, 1, 1, 0}};
    EXPECT_FALSE(MergeHistory(cache, 11, 1, 1, 0, 0, block, 0));
    EXPECT_FALSE(MergeHistory(cache, 10, 2, 1, 0, 0, block, 0));  // no pit of board 2
    // kBoardPrimary resolves to board 1, the one board of this security, and the single candle is
    // then counted there.
    ASSERT_TRUE(MergeHistory(cache, 10, kBoardPrimary, 1, 0, 0, block, 0));
    EXPECT_EQ(cache.securities.Get(10)->Symbols().GetCandleCount(1, 1), 1);
}

}  // namespace
