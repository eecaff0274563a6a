#pragma once
// The line-form order book of a security on a board: every level of each side
// under the line number the server gave it, and the live levels of each side
// sorted by price. Each applied line yields the change records the quotes
// output reads.
//
// No lock of its own: it lives in a board's market data, which the cache guards.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cache/securities/QuoteEntry.h"

namespace qxa {

struct CBookLine {
    static constexpr uint8_t kAsk = 1;
    static constexpr uint8_t kClear = 2;
    static constexpr uint8_t kHasPrice = 4;
    static constexpr uint8_t kHasQuantity = 8;
    static constexpr uint8_t kHasSource = 16;
    static constexpr uint8_t kHasYield = 32;

    int32_t price = 0;
    int32_t yield = 0;
    int32_t quantity = 0;
    std::array<char, 5> source{};  // up to 4 characters and a 0
    uint8_t flags = 0;

    bool IsAsk() const { return (flags & kAsk) != 0; }
    bool IsLive() const { return price > 0 && quantity > 0; }
    friend bool operator==(const CBookLine&, const CBookLine&) = default;
};

struct CBookRow {
    static constexpr uint32_t kInserted = 1;
    static constexpr uint32_t kBidRemoved = 2;
    static constexpr uint32_t kAskRemoved = 4;

    CBookLine oldLine;
    CBookLine newLine;
    uint32_t flags = 0;
    uint8_t oldIndex = 0;
    uint8_t newIndex = 0;
    friend bool operator==(const CBookRow&, const CBookRow&) = default;
};

// Where a line the book refuses is reported (the trade client's log); without
// one it goes to the general log.
using BookLogFn = std::function<void(const std::string&)>;

class CBook {
public:
    // Line numbers are one byte, so a side holds at most this many lines.
    static constexpr size_t kMaxLines = 256;

    // Applies one line: a clear line empties the book with the removal record of
    // each live level (ClearWithRows), a number equal to the
    // side's size appends, a smaller one merges into the stored line; a larger
    // one is logged and dropped. Change records go to `rows` when given.
    void PutBook(const CBookLine& line, uint8_t lineNo, std::vector<CBookRow>* rows, const BookLogFn& log = {});
    // Copies the update's flags and each field whose present bit is set.
    static void MergeLine(CBookLine& target, const CBookLine& update);
    void Clear();
    // Removal records of every sorted line (bids then asks, each from the last
    // one), then empties the book; true when it had a sorted line.
    bool ClearWithRows(std::vector<CBookRow>* rows);
    // The bid (or ask) line of a quote-table level; false when that side's
    // quantity is not above 0.
    static bool LineFromQuote(const CQuoteEntry& entry, bool bid, CBookLine& out);

    const std::vector<CBookLine>& BidsByLine() const { return m_bidsByLine; }
    const std::vector<CBookLine>& AsksByLine() const { return m_asksByLine; }
    const std::vector<CBookLine>& SortedBids() const { return m_sortedBids; }  // price descending
    const std::vector<CBookLine>& SortedAsks() const { return m_sortedAsks; }  // price ascending

private:
    void UpdateSorted(const CBookLine* newLine, std::vector<CBookRow>* rows, const CBookLine* oldLine);

    std::vector<CBookLine> m_bidsByLine;
    std::vector<CBookLine> m_asksByLine;
    std::vector<CBookLine> m_sortedBids;
    std::vector<CBookLine> m_sortedAsks;
};

}  // namespace qxa
