// The line-form book: appends, merges by line number, removals, clearing and
// the order of both sorted sides, with the change records of each update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cache/securities/Book.h"

using namespace qxa;

namespace {

// Runs a fresh CBook through short sequences of line updates and checks what it holds and what it
// reports. A book keeps each side twice: by line number, where updates merge, and as a sorted side
// of live levels, bids from the highest price and asks from the lowest. PutBook changes both and
// appends change records that say where a level left the sorted side and where it entered. The
// table test replays such sequences and compares the records of the last step. The other tests
// cover the merge of one line, the bound on line numbers and the clearing of a filled book.
constexpr uint8_t kBid = 0;
constexpr uint8_t kAsk = CBookLine::kAsk;
// Price and quantity are marked as sent; source and yield have flags of their own, which a step
// must add before their values count.
constexpr uint8_t kAll = CBookLine::kHasPrice | CBookLine::kHasQuantity;

// Values are stored whether or not their flag is set, so a step can carry a price that the book
// must ignore.
CBookLine Line(uint8_t flags, int32_t price, int32_t quantity, const char* source = "", int32_t yield = 0) {
    CBookLine line;
    line.flags = flags;
    line.price = price;
    line.quantity = quantity;
    line.yield = yield;
    // At most size - 1 bytes are copied, so a long source never overwrites the last byte of the
    // field, which is left for the terminator.
    std::memcpy(line.source.data(), source, std::min(std::strlen(source), line.source.size() - 1));
    return line;
}

struct Step {
    CBookLine line;
    // Position of the line within its own side, counted from 0. It may be at most the current size
    // of that side: equal to it appends, below it merges, above it is refused.
    uint8_t number;
};

// The part of a change record that the table compares. The defaulted equality lets EXPECT_EQ
// compare whole vectors, order included. oldIndex is the place in the sorted side before the
// removal, newIndex the place after the insertion, and the one that does not apply is expected as
// 0.
struct Row {
    uint32_t flags;
    uint8_t oldIndex;
    uint8_t newIndex;
    friend bool operator==(const Row&, const Row&) = default;
};

using Levels = std::vector<std::pair<int32_t, int32_t>>;  // price, quantity

struct BookCase {
    const char* name;
    std::vector<Step> steps;
    Levels bids;
    Levels asks;
    std::vector<Row> lastRows;  // of the last step
    // Lines held by number, which can exceed the sorted levels: after a quantity of 0 the side
    // still holds 2 lines but sorts only 1.
    size_t bidLines;
    size_t askLines;
    std::string log;
};

// Reduces lines to price and quantity in the order given, so comparing the result checks the
// sorting as well as the values.
Levels LevelsOf(const std::vector<CBookLine>& lines) {
    Levels out;
    for (const CBookLine& l : lines) out.emplace_back(l.price, l.quantity);
    return out;
}

// Indexes count from the best price. When the bid at 100 is repriced to 97 beside 99 and 98, it
// leaves index 0 and enters at index 2, because the insertion is counted after the removal. Both
// flags then sit in one record. Among equal prices the latest goes to index 0 of them. In the
// clearing case the bids leave from the back, 99 at index 1 and then 100 at index 0, followed by
// the ask; the bid with price 0 was never sorted and so gives no record.
const BookCase kCases[] = {
    {"bids append in line order and sort descending",
     {{Line(kBid | kAll, 100, 1), 0}, {Line(kBid | kAll, 102, 2), 1}, {Line(kBid | kAll, 101, 3), 2}},
     {{102, 2}, {101, 3}, {100, 1}},
     {},
     {{CBookRow::kInserted, 0, 1}},
     3,
     0,
     ""},
    {"asks append in line order and sort ascending",
     {{Line(kAsk | kAll, 105, 1), 0}, {Line(kAsk | kAll, 103, 2), 1}, {Line(kAsk | kAll, 104, 3), 2}},
     {},
     {{103, 2}, {104, 3}, {105, 1}},
     {{CBookRow::kInserted, 0, 1}},
     0,
     3,
     ""},
    {"a bid line beyond the side's end is logged and dropped",
     {{Line(kBid | kAll, 100, 1), 0}, {Line(kBid | kAll, 99, 1), 1}, {Line(kBid | kAll, 98, 1), 3}},
     {{100, 1}, {99, 1}},
     {},
     {},
     2,
     0,
     "ERR PutBook: line 3 > BID size 2"},
    {"an ask line beyond the side's end is logged and dropped",
     {{Line(kAsk | kAll, 100, 1), 1}},
     {},
     {},
     {},
     0,
     0,
     "ERR PutBook: line 1 > ASK size 0"},
    {"a quantity-only change keeps price and source and moves the level in place",
     {{Line(kBid | kAll | CBookLine::kHasSource, 100, 5, "MM"), 0},
      {Line(kBid | kAll, 99, 1), 1},
      {Line(kBid | CBookLine::kHasQuantity, 0, 9), 0}},
     {{100, 9}, {99, 1}},
     {},
     {{CBookRow::kBidRemoved | CBookRow::kInserted, 0, 0}},
     2,
     0,
     ""},
    {"a quantity of 0 removes the level from the sorted side only",
     {{Line(kBid | kAll, 100, 5), 0}, {Line(kBid | kAll, 99, 3), 1}, {Line(kBid | CBookLine::kHasQuantity, 0, 0), 0}},
     {{99, 3}},
     {},
     {{CBookRow::kBidRemoved, 0, 0}},
     2,
     0,
     ""},
    {"a removed level comes back with a later update of its line",
     {{Line(kAsk | kAll, 100, 5), 0},
      {Line(kAsk | kAll, 101, 3), 1},
      {Line(kAsk | CBookLine::kHasQuantity, 0, 0), 1},
      {Line(kAsk | CBookLine::kHasQuantity, 0, 4), 1}},
     {},
     {{100, 5}, {101, 4}},
     {{CBookRow::kInserted, 0, 1}},
     0,
     2,
     ""},
    {"the bid applied last at an equal price goes first",
     {{Line(kBid | kAll, 100, 1), 0}, {Line(kBid | kAll, 100, 2), 1}},
     {{100, 2}, {100, 1}},
     {},
     {{CBookRow::kInserted, 0, 0}},
     2,
     0,
     ""},
    {"the ask applied last at an equal price goes first",
     {{Line(kAsk | kAll, 100, 1), 0}, {Line(kAsk | kAll, 100, 2), 1}},
     {},
     {{100, 2}, {100, 1}},
     {{CBookRow::kInserted, 0, 0}},
     0,
     2,
     ""},
    {"a new bid price moves the level down the side",
     {{Line(kBid | kAll, 100, 1), 0},
      {Line(kBid | kAll, 99, 2), 1},
      {Line(kBid | kAll, 98, 3), 2},
      {Line(kBid | CBookLine::kHasPrice, 97, 0), 0}},
     {{99, 2}, {98, 3}, {97, 1}},
     {},
     {{CBookRow::kBidRemoved | CBookRow::kInserted, 0, 2}},
     3,
     0,
     ""},
    {"a new ask price moves the level up the side",
     {{Line(kAsk | kAll, 100, 1), 0}, {Line(kAsk | kAll, 101, 2), 1}, {Line(kAsk | CBookLine::kHasPrice, 99, 0), 1}},
     {},
     {{99, 2}, {100, 1}},
     {{CBookRow::kAskRemoved | CBookRow::kInserted, 1, 0}},
     0,
     2,
     ""},
    {"a line that is not live is kept by number but not sorted",
     {{Line(kBid | kAll, 0, 5), 0}, {Line(kBid | CBookLine::kHasPrice, 100, 0), 0}},
     {{100, 5}},
     {},
     {{CBookRow::kInserted, 0, 0}},
     1,
     0,
     ""},
    {"a clear line empties every vector with the removal of each live level",
     {{Line(kBid | kAll, 100, 1), 0},
      {Line(kBid | kAll, 99, 2), 1},
      {Line(kBid | kAll, 0, 0), 2},
      {Line(kAsk | kAll, 101, 1), 0},
      {Line(CBookLine::kClear, 0, 0), 255}},
     {},
     {},
     {{CBookRow::kBidRemoved, 1, 0}, {CBookRow::kBidRemoved, 0, 0}, {CBookRow::kAskRemoved, 0, 0}},
     0,
     0,
     ""},
};

TEST(CacheBook, LineUpdatesKeepBothSidesInOrder) {
    for (const BookCase& c : kCases) {
        SCOPED_TRACE(c.name);
        CBook book;
        std::string logged;
        // Texts of all steps are joined without a separator, so an unexpected message from an
        // early step also fails the case.
        const BookLogFn log = [&logged](const std::string& text) { logged += text; };
        std::vector<CBookRow> rows;
        for (const Step& step : c.steps) {
            // PutBook appends to the vector. Emptying it before each step leaves just the records
            // of the last one, which is what lastRows describes.
            rows.clear();
            book.PutBook(step.line, step.number, &rows, log);
        }
        EXPECT_EQ(LevelsOf(book.SortedBids()), c.bids);
        EXPECT_EQ(LevelsOf(book.SortedAsks()), c.asks);
        std::vector<Row> got;
        for (const CBookRow& r : rows) got.push_back({r.flags, r.oldIndex, r.newIndex});
        EXPECT_EQ(got, c.lastRows);
        // The sizes by line number are checked apart from the sorted sides, since a level without
        // quantity or price leaves the sorting but must keep its number for later updates.
        EXPECT_EQ(book.BidsByLine().size(), c.bidLines);
        EXPECT_EQ(book.AsksByLine().size(), c.askLines);
        EXPECT_EQ(logged, c.log);
    }
}

TEST(CacheBook, AMergedLineKeepsTheFieldsNotSentAndItsRecordCarriesBothVersions) {
    CBook book;
    std::vector<CBookRow> rows;
    book.PutBook(Line(kBid | kAll | CBookLine::kHasSource | CBookLine::kHasYield, 100, 5, "MMKR", 7), 0, &rows);
    rows.clear();
    // The price of 1 comes without kHasPrice, so it must not replace the held 100; only the
    // quantity goes from 5 to 9.
    book.PutBook(Line(kBid | CBookLine::kHasQuantity, 1, 9), 0, &rows);
    // A reference into the book's own storage, read before any further update could move or remove
    // the line.
    const CBookLine& held = book.BidsByLine()[0];
    EXPECT_EQ(held.price, 100);
    EXPECT_EQ(held.yield, 7);
    EXPECT_EQ(held.quantity, 9);
    EXPECT_STREQ(held.source.data(), "MMKR");
    // The flags are those of the latest update, not the union of all updates, so they tell what
    // was last sent and not which fields hold a value.
    EXPECT_EQ(held.flags, kBid | CBookLine::kHasQuantity);
    ASSERT_EQ(rows.size(), 1u);
    // The record holds the line as it was and as it became, so a reader of the records needs no
    // copy of the book to see the change from 5 to 9.
    EXPECT_EQ(rows[0].oldLine.quantity, 5);
    EXPECT_EQ(rows[0].newLine.quantity, 9);
}

TEST(CacheBook, LineNumbersBoundEachSide) {
    CBook book;
    for (int n = 0; n < 300; ++n) book.PutBook(Line(kBid | kAll, 1000 - n, 1), static_cast<uint8_t>(n), nullptr);
    EXPECT_EQ(book.BidsByLine().size(), CBook::kMaxLines);
    // A repriced line replaces its old level. If the old one stayed behind, the sorted side would
    // outgrow the lines by number.
    EXPECT_EQ(book.SortedBids().size(), CBook::kMaxLines);
}

TEST(CacheBook, ClearingWithRowsRemovesEachSortedLineFromTheBack) {
    CBook book;
    book.PutBook(Line(kBid | kAll, 100, 1), 0, nullptr);
    book.PutBook(Line(kBid | kAll, 99, 1), 1, nullptr);
    book.PutBook(Line(kAsk | kAll, 101, 1), 0, nullptr);
    std::vector<CBookRow> rows;
    // The result tells whether there was anything to remove: true here, false for the second call
    // on the emptied book.
    EXPECT_TRUE(book.ClearWithRows(&rows));
    std::vector<std::pair<uint32_t, int32_t>> got;
    // A removal carries its level in oldLine, so the price is read from there.
    for (const CBookRow& r : rows) got.emplace_back(r.flags, r.oldLine.price);
    const std::vector<std::pair<uint32_t, int32_t>> expected = {
        {CBookRow::kBidRemoved, 99}, {CBookRow::kBidRemoved, 100}, {CBookRow::kAskRemoved, 101}};
    EXPECT_EQ(got, expected);
    // Going from the back keeps every recorded index valid for a reader that applies the removals
    // one by one: 99 leaves index 1 while 100 still stands at index 0.
    EXPECT_EQ(rows[0].oldIndex, 1);
    EXPECT_TRUE(book.BidsByLine().empty());
    EXPECT_FALSE(book.ClearWithRows(&rows));
}

}  // namespace
