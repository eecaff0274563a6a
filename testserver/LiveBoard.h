#pragma once
// One board of one security as a session sees it move: its book (levels or
// numbered lines), its tape of trades and its statistics. It starts from the
// market file and moves one step at a time, each step drawn from the
// session's seeded generator, so that the same seed and the same polls give
// the same market.
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <vector>

#include "testserver/EventEncoders.h"
#include "testserver/MarketData.h"

namespace qxa {

namespace testserver {

// At most this many trades are kept per board: older ones leave the tape.
inline constexpr size_t kTapeLimit = 10000;

// What one step changed, as the events of each kind of subscription.
struct BoardStep {
    EventBytes book;        // event 7 or 92
    EventBytes trade;       // event 8
    EventBytes statistics;  // event 6 (empty when the ticker fills no parameter)
    EventBytes tick;        // event 90
};

class LiveBoard {
public:
    // The file's book, tape and statistics of the board; `step` is the security's price step.
    LiveBoard(const MarketData& data, uint16_t security, uint16_t board, int32_t step);

    // The whole book as the first events of a quotes subscription (the clearing first).
    EventBytes BookSnapshot() const;
    // Every trade of the tape, one event each.
    std::vector<EventBytes> TapeEvents() const;
    // The statistics as one event (empty when there are none).
    EventBytes StatisticsEvent() const;
    // The trades from `number` on, as tick events of at most 1000 ticks.
    std::vector<EventBytes> TicksFrom(int64_t number) const;

    // One trade at a best level, the book's answer to it and the statistics;
    // nothing (all empty) when the book has no live level.
    BoardStep Step(std::mt19937& random, const TickerRecord& ticker, int32_t time);

private:
    std::vector<BookLevel>& Side(bool ask) { return ask ? m_asks : m_bids; }
    // Index of the best live level of a side, -1 when none.
    int Best(bool ask) const;
    EventBytes BookEvent(const std::vector<std::pair<bool, size_t>>& changed,
                         const std::vector<BookLevel>& removed) const;

    uint16_t m_security;
    uint16_t m_board;
    int32_t m_step;
    BookForm m_form = BookForm::Levels;
    bool m_withYield = false;
    // Levels form: the live levels; lines form: index = line number, a line of quantity 0 is not live.
    std::vector<BookLevel> m_bids, m_asks;
    std::deque<TradeRecord> m_tape;
    int64_t m_lastNumber = 0;
    int64_t m_volume = 0;
    std::map<uint8_t, int32_t> m_values;
};

}  // namespace testserver

}  // namespace qxa
