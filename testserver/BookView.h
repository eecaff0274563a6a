#pragma once
// One board as one session is shown it: the book and the statistics last sent,
// so that each poll sends only what changed since. The book shown is the
// trading book's (TradingBook::Levels), by price (event 7) or as numbered lines
// (event 92: line 0 the best price of its side, one line per price).
#include <cstdint>
#include <map>
#include <vector>

#include "testserver/EventEncoders.h"
#include "testserver/MarketData.h"
#include "testserver/TradingBook.h"

namespace qxa {

namespace testserver {

// A side of a book of lines holds at most this many: a line's number is one byte.
inline constexpr size_t kLinesPerSide = 256;

class BookView {
public:
    BookView() = default;
    BookView(uint16_t security, uint16_t board, BookForm form, bool withYield);

    // The whole book, as the first events of a quotes subscription (the clearing first).
    EventBytes Snapshot(const std::vector<BookLevelSum>& levels);
    // What changed since the book last went out; empty when nothing did. A level
    // that left goes out with the quantity -1, a line that left with the quantity 0.
    EventBytes Changes(const std::vector<BookLevelSum>& levels);

    // The statistics whole (empty when there are none), and later what changed in them.
    EventBytes Statistics(const std::map<uint8_t, int32_t>& values);
    EventBytes StatisticsChanges(const std::map<uint8_t, int32_t>& values);

private:
    std::vector<BookLevel> Shown(const std::vector<BookLevelSum>& levels) const;
    EventBytes LineChanges(const std::vector<BookLevel>& levels, bool whole);

    uint16_t m_security = 0;
    uint16_t m_board = 0;
    BookForm m_form = BookForm::Levels;
    bool m_withYield = false;
    // Levels: as last sent. Lines: by side and line number, a line of quantity 0 not live.
    std::vector<BookLevel> m_levels;
    std::vector<BookLevel> m_lines[2];
    std::map<uint8_t, int32_t> m_statistics;
};

}  // namespace testserver

}  // namespace qxa
