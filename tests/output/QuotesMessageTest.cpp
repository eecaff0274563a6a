// The quotes message from both book forms: the quote table's levels as sent (a
// side left unchanged unwritten, -1 a level gone), the line book's removed and new
// levels in their order with their source, and securities the cache does not hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/securities/Book.h"
#include "output/BatchOutput.h"
#include "output/MarketFixture.h"
#include "output/QuotesMessage.h"
#include "output/Support.h"

using namespace qxa;
using namespace qxa::test;

namespace {

CQuoteEntry Entry(uint32_t price, uint32_t yield, int32_t buy, int32_t sell) { return {price, yield, buy, sell}; }

CBookLine Line(uint8_t flags, int32_t price, int32_t quantity, const char* source = "MM1", int32_t yield = 0) {
    CBookLine l;
    l.flags = flags | CBookLine::kHasPrice | CBookLine::kHasQuantity | CBookLine::kHasSource | CBookLine::kHasYield;
    l.price = price;
    l.quantity = quantity;
    l.yield = yield;
    SetFixedChars(l.source, source);
    return l;
}

const std::string kShareHead = "<quote secid=\"10\"><board>TQBR</board><seccode>SBER</seccode>";
const std::string kFutureHead = "<quote secid=\"20\"><board>SPBFUT</board><seccode>SiH4</seccode>";

}  // namespace

TEST(QuotesMessage, QuoteTableLevels) {
    MarketCache c;
    struct Case {
        CQuoteEntry entry;
        std::string body;
    };
    const Case cases[] = {
        {Entry(12345, 0, 10, 20), "<price>123.45</price><yield>0</yield><buy>10</buy><sell>20</sell>"},
        {Entry(12345, 7, -1, -2), "<price>123.45</price><yield>7</yield><buy>-1</buy>"},
        {Entry(100, 0, -2, 5), "<price>1.0</price><yield>0</yield><sell>5</sell>"},
        {Entry(100, 0, -3, -1), "<price>1.0</price><yield>0</yield><sell>-1</sell>"},
        {Entry(100, 0, 0, -2), "<price>1.0</price><yield>0</yield><buy>0</buy>"},
    };
    for (const Case& k : cases) {
        std::map<uint16_t, CSymbolMap> data;
        data[kShare].Add(0, 1).m_quoteChanges = {k.entry};
        EXPECT_EQ(WriteQuotesMessage(data, c.cache), "<quotes>" + kShareHead + k.body + "</quote></quotes>") << k.body;
    }
}

// The rows the line book itself makes: a new level, a change of quantity (the old
// level gone, the new one), a move to another price, a removal, on both sides.
TEST(QuotesMessage, LineBookRowsInTheirOrder) {
    MarketCache c;
    CBook book;
    std::vector<CBookRow> rows;
    book.PutBook(Line(0, 100, 5), 0, &rows);                     // bid 100 x 5
    book.PutBook(Line(CBookLine::kAsk, 101, 7, "X"), 0, &rows);  // ask 101 x 7
    book.PutBook(Line(0, 100, 8), 0, &rows);                     // bid 100 now 8
    book.PutBook(Line(CBookLine::kAsk, 101, 0, "X"), 0, &rows);  // ask gone
    std::map<uint16_t, CSymbolMap> data;
    data[kFuture].Add(0, 2).m_bookChanges = rows;
    EXPECT_EQ(WriteQuotesMessage(data, c.cache),
              "<quotes>" + kFutureHead + "<source>MM1</source><price>100</price><yield>0</yield><buy>5</buy></quote>" +
                  kFutureHead + "<source>X</source><price>101</price><yield>0</yield><sell>7</sell></quote>" +
                  kFutureHead + "<source>MM1</source><price>100</price><yield>0</yield><buy>-1</buy></quote>" +
                  kFutureHead + "<source>MM1</source><price>100</price><yield>0</yield><buy>8</buy></quote>" +
                  kFutureHead + "<source>X</source><price>101</price><yield>0</yield><sell>-1</sell></quote></quotes>");
}

// A clear line takes every live level off the client's book: each is sent gone,
// bids then asks, each side from its far end; a clear of an empty book sends nothing.
TEST(QuotesMessage, AClearLineSendsEveryLevelItRemoved) {
    MarketCache c;
    CBook book;
    std::vector<CBookRow> rows;
    book.PutBook(Line(0, 100, 5), 0, &rows);
    book.PutBook(Line(0, 99, 3, "MM2"), 1, &rows);
    book.PutBook(Line(CBookLine::kAsk, 101, 7, "X"), 0, &rows);
    book.PutBook(Line(CBookLine::kAsk, 0, 0, "X"), 1, &rows);  // kept by number, never shown
    rows.clear();
    CBookLine clear;
    clear.flags = CBookLine::kClear;
    book.PutBook(clear, 255, &rows);
    std::map<uint16_t, CSymbolMap> data;
    data[kFuture].Add(0, 2).m_bookChanges = rows;
    EXPECT_EQ(WriteQuotesMessage(data, c.cache),
              "<quotes>" + kFutureHead + "<source>MM2</source><price>99</price><yield>0</yield><buy>-1</buy></quote>" +
                  kFutureHead + "<source>MM1</source><price>100</price><yield>0</yield><buy>-1</buy></quote>" +
                  kFutureHead + "<source>X</source><price>101</price><yield>0</yield><sell>-1</sell></quote></quotes>");

    rows.clear();
    book.PutBook(clear, 255, &rows);
    data[kFuture].Add(0, 2).m_bookChanges = rows;
    EXPECT_EQ(WriteQuotesMessage(data, c.cache), "");
}

// Both forms of one board, boards and securities in ascending order; a security
// the cache does not hold has no seccode and no price; a row without a bit still
// counts as a change, so the message goes out.
TEST(QuotesMessage, OrderUnknownSecuritiesAndEmptyRows) {
    MarketCache c;
    std::map<uint16_t, CSymbolMap> data;
    CSymbolData& future = data[kFuture].Add(0, 2);
    future.m_quoteChanges = {Entry(5, 0, 1, -2)};
    CBookRow row;
    row.flags = CBookRow::kInserted;
    row.newLine = Line(CBookLine::kAsk, 6, 2);
    future.m_bookChanges = {row};
    data[kUnknown].Add(0, 1).m_quoteChanges = {Entry(5, 1, 2, -2)};
    data[kUnknown].Add(0, 3).m_bookChanges = {row};
    data[kShare].Add(0, 1);  // no change: nothing
    EXPECT_EQ(WriteQuotesMessage(data, c.cache),
              "<quotes>" + kFutureHead + "<price>5</price><yield>0</yield><buy>1</buy></quote>" + kFutureHead +
                  "<source>MM1</source><price>6</price><yield>0</yield><sell>2</sell></quote>"
                  "<quote secid=\"99\"><board>TQBR</board><yield>1</yield><buy>2</buy></quote>"
                  "<quote secid=\"99\"><board>TQOB</board><source>MM1</source><yield>0</yield><sell>2</sell></quote>"
                  "</quotes>");

    std::map<uint16_t, CSymbolMap> cleared;
    cleared[kShare].Add(0, 1).m_bookChanges = {CBookRow{}};
    EXPECT_EQ(WriteQuotesMessage(cleared, c.cache), "<quotes></quotes>");
    EXPECT_EQ(WriteQuotesMessage(std::map<uint16_t, CSymbolMap>{}, c.cache), "");
}

TEST(QuotesMessage, SentInItsBlockAfterQuotations) {
    MarketCache c({14});
    RecordingHost host;
    CBatchOutput output(host, c.cache);
    CMainData batch;
    CSymbolData& d = batch.m_MarketData[kShare].Add(1, 1);
    d.m_values = {100};
    d.m_quoteChanges = {Entry(100, 0, 1, -2)};
    output.OnCallbackAtom(batch, 0);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text.rfind("<quotations>", 0), 0u);
    EXPECT_EQ(host.messages[1].text,
              "<quotes>" + kShareHead + "<price>1.0</price><yield>0</yield><buy>1</buy></quote></quotes>");
    EXPECT_EQ(host.messages[1].kind, 0u);
}
