// The book events (7, 92, 101) through the event loop into the cache's board
// data and the poll's copy of it.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "tradeclient/MarketEventBytes.h"

using namespace qxa;
using namespace mdtest;

namespace {

using Levels = std::vector<std::pair<int32_t, int32_t>>;  // price, quantity
using Table = std::map<uint32_t, CQuoteEntry>;

// Builds a whole event 7: secid, board, the lines back to back, then 0xFF. There is no line count,
// so the reader relies on that last byte to know the lines are over. The cases that need a broken
// body put their bytes together by hand instead.
Bytes Book(uint16_t secid, uint16_t board, std::initializer_list<Bytes> lines) {
    Bytes out = J({{7}, W(secid), W(board)});
    for (const Bytes& l : lines) out.insert(out.end(), l.begin(), l.end());
    out.push_back(0xFF);
    return out;
}
// The step is a change in price, not a price. It counts from the line before, and from zero for
// the first line of an event, so steps 10000, -10 and 30 give prices 10000, 9990 and 10020.
Bytes Line(char side, int32_t step, int32_t quantity) {
    return J({{static_cast<uint8_t>(side)}, P(step), P(quantity)});
}

// An AmBOOK line: flags, number, then the fields its flags name.
struct AmLine {
    // The low two bits choose what the line does: 0 for a bid, 1 for an ask, 2 to clear. Above
    // them, 0x04 announces a price, 0x08 a quantity, 0x10 a source and 0x20 a yield.
    uint8_t flags;
    uint8_t number;
    int32_t price = 0;
    int32_t quantity = 0;
    const char* source = "";
    int32_t yield = 0;
};
Bytes AmBook(uint16_t secid, std::initializer_list<AmLine> lines) {
    Bytes out = J({{92}, W(secid)});
    for (const AmLine& l : lines) {
        Bytes line{l.flags};
        // A clear line is its flags byte alone. A number written here would be read as the flags
        // of the next line.
        if ((l.flags & 3) != 2) line.push_back(l.number);
        // The optional fields have to go out in this order, price, quantity, source, yield, as the
        // reader has only the flags to tell them apart. A value whose flag is off is not sent at
        // all, so a zero placed in the table below for such a field has no effect.
        if (l.flags & 0x04) line = J({line, P(l.price)});
        if (l.flags & 0x08) line = J({line, P(l.quantity)});
        if (l.flags & 0x10) line = J({line, Z(l.source)});
        if (l.flags & 0x20) line = J({line, P(l.yield)});
        out.insert(out.end(), line.begin(), line.end());
    }
    out.push_back(0xFF);
    return out;
}
constexpr uint8_t kBid = 0x0C;  // price and quantity
constexpr uint8_t kAsk = 0x0D;
// Quantity only, so the line keeps the price it already has.
constexpr uint8_t kBidQty = 0x08;

// Keeps the order it is given and does no sorting itself, so the comparisons in the tests check
// the order the book produced.
Levels Sorted(const std::vector<CBookLine>& lines) {
    Levels out;
    for (const CBookLine& l : lines) out.emplace_back(l.price, l.quantity);
    return out;
}

struct BookSides {
    Levels bids, asks;
};
// The levels are copied out inside Read, so nothing refers to the stores after it returns. The
// security must be held, since the result of Get is used at once; a board with no data gives two
// empty sides.
BookSides SidesOf(const evtest::EventRun& r, uint16_t secid, uint16_t board) {
    return r.host.cache.Read([&](const CacheStores& s) {
        const CSymbolData* data = s.securities.Get(secid)->Symbols().GetData(board);
        return data ? BookSides{Sorted(data->m_book.SortedBids()), Sorted(data->m_book.SortedAsks())} : BookSides{};
    });
}
Table QuotesOf(const evtest::EventRun& r, uint16_t secid, uint16_t board) {
    return r.host.cache.Read([&](const CacheStores& s) {
        const CSymbolData* data = s.securities.Get(secid)->Symbols().GetData(board);
        return data ? data->m_quotes : Table{};
    });
}

struct LineBookCase {
    // Also becomes the suffix of the test's name, so it must be unique in the suite and made of
    // letters, digits or underscores.
    const char* name;
    std::vector<Bytes> events;
    Levels bids, asks;
    size_t rows;  // change records in the poll's copy
};
// GoogleTest picks this up to print a failing case by its name instead of dumping its bytes.
void PrintTo(const LineBookCase& c, std::ostream* os) { *os << c.name; }

class LineBook : public ::testing::TestWithParam<LineBookCase> {};

TEST_P(LineBook, KeepsEachSideInPriceOrder) {
    const LineBookCase& c = GetParam();
    Bytes body;
    for (const Bytes& e : c.events) body = J({body, e});
    // Event 17 follows the books as a marker. It adds one notice to the batch, which can happen
    // only if the reader stopped exactly at the end of the last book.
    const auto r = RunMarket(J({body, {17}}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    const BookSides sides = SidesOf(*r, kShare, 1);
    EXPECT_EQ(sides.bids, c.bids);
    EXPECT_EQ(sides.asks, c.asks);
    const CSymbolData* copy = r->batch.m_MarketData.at(kShare).GetData(1);
    ASSERT_NE(copy, nullptr);
    // Counts changes, not the levels left standing: altering one of four levels gives five rows,
    // the four inserts and the change.
    EXPECT_EQ(copy->m_bookChanges.size(), c.rows);
    EXPECT_EQ(r->batch.m_Notices.size(), 1u);  // the marker after the book was read
}

// Numbers count separately on each side, and a new line takes the number equal to the side's
// present size, so 0 has to come before 1. Both sides are sent out of price order on purpose.
const Bytes kFourLevels = AmBook(kShare, {{kBid, 0, 100, 5}, {kBid, 1, 101, 3}, {kAsk, 0, 105, 2}, {kAsk, 1, 103, 1}});

INSTANTIATE_TEST_SUITE_P(
    BookEvents, LineBook,
    ::testing::Values(
        // Bids best (highest) first, asks best (lowest) first, whatever the line numbers.
        LineBookCase{"Insert", {kFourLevels}, {{101, 3}, {100, 5}}, {{103, 1}, {105, 2}}, 4},
        LineBookCase{"ChangeQuantity",
                     {kFourLevels, AmBook(kShare, {{kBidQty, 0, 0, 7}})},
                     {{101, 3}, {100, 7}},
                     {{103, 1}, {105, 2}},
                     5},
        LineBookCase{"ChangePriceReorders",
                     {kFourLevels, AmBook(kShare, {{0x04, 0, 102}})},
                     {{102, 5}, {101, 3}},
                     {{103, 1}, {105, 2}},
                     5},
        LineBookCase{"DeleteByZeroQuantity",
                     {kFourLevels, AmBook(kShare, {{0x09, 0, 0, 0}})},
                     {{101, 3}, {100, 5}},
                     {{103, 1}},
                     5},
        // The clear line carries no number and is applied to the primary board twice:
        // the first removes each of the four levels, the second finds none.
        LineBookCase{"Clear", {kFourLevels, AmBook(kShare, {{0x02, 0}})}, {}, {}, 8},
        LineBookCase{
            "ClearThenInsert", {AmBook(kShare, {{kBid, 0, 100, 5}, {0x02, 0}, {kAsk, 0, 104, 9}})}, {}, {{104, 9}}, 3}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(BookEvents, AnAmBookLineReadsOnlyTheFieldsItsFlagsName) {
    // 0x3D is 0x01 for the ask side plus all four field flags, 0x04, 0x08, 0x10 and 0x20.
    const auto r = RunMarket(J({AmBook(kShare, {{0x3D, 0, 250, 4, "MMKR", 731}}), {17}}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    const auto& rows = r->batch.m_MarketData.at(kShare).GetData(1)->m_bookChanges;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].newLine.price, 250);
    EXPECT_EQ(rows[0].newLine.quantity, 4);
    EXPECT_STREQ(rows[0].newLine.source.data(), "MMKR");
    EXPECT_EQ(rows[0].newLine.yield, 731);
    // A line number past the side's size is refused with a line in the trade log.
    const auto refused = RunMarket(J({AmBook(kShare, {{kBid, 3, 100, 1}}), {17}}));
    EXPECT_TRUE(refused->Logged("ERR PutBook: line 3 > BID size 0")) << refused->Log();
}

TEST(BookEvents, TheQuoteTableTakesEachPriceAsTheChangeFromTheLineBefore) {
    // The second event counts from zero again: its prices are 9990 and then 9990 + 10 = 10000, not
    // steps from the 10020 that ended the first.
    const auto r = RunMarket(J({Book(kShare, 1, {Line('B', 10000, 5), Line('B', -10, 7), Line('S', 30, 2)}),
                                Book(kShare, 1, {Line('B', 9990, 0), Line('S', 10, 4)}),
                                {17}}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    // 9990 lost its only side; 10000 gained a sell side.
    EXPECT_EQ(QuotesOf(*r, kShare, 1), (Table{{10000, {10000, 0, 5, 4}}, {10020, {10020, 0, -2, 2}}}));
    // The copy gets one record for each line, in the order sent. There -2 marks the side the line
    // did not speak of, so the last record has -2 for buy although the table still holds 5. A
    // quantity of 0 is passed on as 0, while the table drops the price.
    const auto& changes = r->batch.m_MarketData.at(kShare).GetData(1)->m_quoteChanges;
    EXPECT_EQ(changes,
              (std::vector<CQuoteEntry>{
                  {10000, 0, 5, -2}, {9990, 0, 7, -2}, {10020, 0, -2, 2}, {9990, 0, 0, -2}, {10000, 0, -2, 4}}));
}

TEST(BookEvents, ASecurityQuotedWithYieldsSendsAYieldPerLine) {
    // The yield sits between price and quantity. Nothing in the bytes announces it: the reader has
    // to know from the security that a third number follows, or it would take 1234 for the
    // quantity.
    const Bytes line = J({{'S'}, P(500), P(1234), P(3)});
    const auto r = RunMarket(J({{7}, W(kBond), W(1), line, {0xFF}, {17}}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_EQ(QuotesOf(*r, kBond, 1), (Table{{500, {500, 1234, -2, 3}}}));
}

TEST(BookEvents, LinesOfASecurityNotHeldAreReadAndDropped) {
    const auto r = RunMarket(J({Book(kUnknown, 1, {Line('B', 100, 5), Line('S', 2, 1)}), {17}}));
    EXPECT_EQ(r->thrown, "") << r->Log();
    EXPECT_EQ(r->batch.m_Notices.size(), 1u);  // the event after it was read
    // The poll's copy still gets an entry for the security and board, only without any changes in
    // it.
    const CSymbolMap& copy = r->batch.m_MarketData.at(kUnknown);
    ASSERT_NE(copy.GetData(1), nullptr);
    EXPECT_TRUE(copy.GetData(1)->m_quoteChanges.empty());
    // A price below 1 of a security not held fails the poll, as a board that
    // cannot be told to take signed prices.
    const auto bad = RunMarket(Book(kUnknown, 1, {Line('B', 0, 5)}));
    EXPECT_EQ(bad->thrown, "BOOK: Unknown symbol incorrect buffer 4");
    EXPECT_TRUE(bad->Logged("CTSClient::ReadOneBook exception."));
}

TEST(BookEvents, APriceBelowOneTurnsTheBoardToSignedPricesOnce) {
    const auto r = RunMarket(J({Book(kShare, 1, {Line('B', 0, 5)}), Book(kShare, 1, {Line('B', -5, 1)})}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    const std::string log = r->Log();
    const std::string line = "SBER:TQBR:Sber P=0 Q=5 - SignPrice set ";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // The search starts after the first match, so it finds only a second switch, which the price
    // of -5 in the next event must not cause.
    EXPECT_EQ(log.find("SignPrice set", log.find(line) + line.size()), std::string::npos) << log;
    EXPECT_EQ(r->host.cache.Read([](const CacheStores& s) { return s.securities.Get(kShare)->FindPit(1)->signPrice; }),
              2);
    // The table's key is unsigned, so a price of -5 is filed under 4294967291 and has to be looked
    // up through the same cast.
    EXPECT_EQ(QuotesOf(*r, kShare, 1).count(static_cast<uint32_t>(-5)), 1u);
}

struct BookFailure {
    const char* name;
    Bytes body;
    const char* thrown;
};
void PrintTo(const BookFailure& c, std::ostream* os) { *os << c.name; }
class BookFails : public ::testing::TestWithParam<BookFailure> {};

TEST_P(BookFails, WithItsLabel) {
    const auto r = RunMarket(GetParam().body);
    EXPECT_EQ(r->thrown, GetParam().thrown) << r->Log();
}

// Most bodies stop partway through a field, and the number in the text tells which read failed.
// For AmBOOK it follows the order of the fields: 0 secid, 1 flags, 2 number, 3 price, 4 quantity,
// 5 source, 6 yield. BookSideUnknown is complete but has a side that is neither B nor S.
// ClearBookShort announces 4 bytes and brings 3.
INSTANTIATE_TEST_SUITE_P(
    BookEvents, BookFails,
    ::testing::Values(
        BookFailure{"BookSecidShort", {7, 0}, "BOOK: incorrect buffer 0"},
        BookFailure{"BookBoardShort", {7, 0, 1, 0}, "BOOK: incorrect buffer 5"},
        BookFailure{"BookSideUnknown", J({{7}, W(kShare), W(1), Line('X', 1, 1), {0xFF}}), "BOOK: incorrect buffer 2"},
        BookFailure{"BookNoTerminator", J({{7}, W(kShare), W(1), Line('B', 1, 1)}), "BOOK: incorrect buffer 1"},
        BookFailure{"BookQuantityShort", J({{7}, W(kShare), W(1), {'B'}, P(100)}), "BOOK: incorrect buffer 3"},
        BookFailure{"AmBookSecidShort", {92, 0}, "AmBOOK: incorrect buffer 0"},
        BookFailure{"AmBookNoTerminator", J({{92}, W(kShare)}), "AmBOOK: incorrect buffer 1"},
        BookFailure{"AmBookNumberShort", J({{92}, W(kShare), {kBid}}), "AmBOOK: incorrect buffer 2"},
        BookFailure{"AmBookPriceShort", J({{92}, W(kShare), {kBid, 0}}), "AmBOOK: incorrect buffer 3"},
        BookFailure{"AmBookQuantityShort", J({{92}, W(kShare), {kBid, 0}, P(5)}), "AmBOOK: incorrect buffer 4"},
        BookFailure{"AmBookSourceShort", J({{92}, W(kShare), {0x10, 0, 'A', 'B'}}), "AmBOOK: incorrect buffer 5"},
        BookFailure{"AmBookYieldShort", J({{92}, W(kShare), {0x20, 0}}), "AmBOOK: incorrect buffer 6"},
        BookFailure{"ClearBookShort", {101, 4, 0, 1, 0}, "ClearBook failed"},
        BookFailure{"ClearBookNoSize", {101}, "ClearBook failed"}),
    [](const auto& row) { return std::string(row.param.name); });

// The byte after 101 is the size of what follows: 4, for two words of two bytes.
Bytes ClearBookEvent(uint16_t secid, uint16_t board) { return J({{101, 4}, W(secid), W(board)}); }

TEST(BookEvents, ClearBookEmptiesOneBoardOrEveryBoard) {
    // One level on each of two boards, so that clearing board 2 can be seen to leave board 1
    // alone.
    const Bytes fill = J({Book(kShare, 1, {Line('B', 100, 5)}), Book(kShare, 2, {Line('S', 200, 1)})});
    const auto one = RunMarket(J({fill, ClearBookEvent(kShare, 2), {17}}));
    ASSERT_EQ(one->thrown, "") << one->Log();
    EXPECT_EQ(QuotesOf(*one, kShare, 1).size(), 1u);
    EXPECT_TRUE(QuotesOf(*one, kShare, 2).empty());
    // The removal goes to the poll's copy as a level with its side at -1.
    EXPECT_EQ(one->batch.m_MarketData.at(kShare).GetData(2)->m_quoteChanges.back(), (CQuoteEntry{200, 0, -2, -1}));
    // Board 65535 stands for every board of the security.
    const auto every = RunMarket(J({fill, Wrapped(ClearBookEvent(kShare, 65535)), {17}}));
    ASSERT_EQ(every->thrown, "") << every->Log();
    EXPECT_TRUE(QuotesOf(*every, kShare, 1).empty());
    EXPECT_TRUE(QuotesOf(*every, kShare, 2).empty());
    EXPECT_EQ(every->batch.m_Notices.size(), 1u);
}

TEST(BookEvents, ClearBookOfASecurityNotHeldIsLoggedAndTheRepliesGoOn) {
    const auto r = RunMarket(J({ClearBookEvent(kUnknown, 1), {17}}));
    EXPECT_EQ(r->thrown, "");
    EXPECT_TRUE(r->Logged("ClearBook - symbol not found:9")) << r->Log();
    EXPECT_EQ(r->batch.m_Notices.size(), 1u);
    // Unlike a book for a security not held, this event leaves no entry in the poll's copy.
    EXPECT_EQ(r->batch.m_MarketData.count(kUnknown), 0u);
}

}  // namespace
