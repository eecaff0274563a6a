/*
 * Remembers what a client was last shown of one instrument's book and statistics, and encodes only
 * the differences. Snapshot sends everything and resets that memory; Changes compares new levels
 * with it and then updates it. In the Lines form both go through LineChanges, which compares by
 * line number in m_lines, while otherwise levels are compared by side and price in m_levels. Each
 * call moves the memory on, so its events must reach the client in call order.
 */
#include "testserver/BookView.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

#include "testserver/MarketEvents.h"

namespace qxa {

namespace testserver {

namespace {

void Append(EventBytes& to, const EventBytes& more) { to.insert(to.end(), more.begin(), more.end()); }

bool SameShown(const BookLevel& a, const BookLevel& b) {
    return a.ask == b.ask && a.price == b.price && a.quantity == b.quantity && a.yield == b.yield &&
           a.source == b.source;
}

}  // namespace

BookView::BookView(uint16_t security, uint16_t board, BookForm form, bool withYield)
    : m_security(security), m_board(board), m_form(form), m_withYield(withYield) {}

std::vector<BookLevel> BookView::Shown(const std::vector<BookLevelSum>& levels) const {
    std::vector<BookLevel> shown;
    shown.reserve(levels.size());
    for (const BookLevelSum& l : levels) {
        BookLevel level;
        level.ask = l.side == 'S';
        level.price = l.price;
        // Sums are 64-bit but the event holds 32 bits, so a total of 3000000000 is shown as
        // 2147483647 rather than wrapping.
        level.quantity = static_cast<int32_t>(std::min<int64_t>(l.quantity, std::numeric_limits<int32_t>::max()));
        level.yield = l.yield;
        level.source = l.source;
        shown.push_back(std::move(level));
    }
    return shown;
}

EventBytes BookView::Snapshot(const std::vector<BookLevelSum>& levels) {
    const std::vector<BookLevel> shown = Shown(levels);
    if (m_form == BookForm::Lines) return LineChanges(shown, true);
    m_levels = shown;
    // The clear goes out even for an empty book, so that levels from before do not stay with the
    // client.
    EventBytes events = EncodeClearBook(m_security, m_board);
    if (!shown.empty()) Append(events, EncodeBook(m_security, m_board, shown, m_withYield));
    return events;
}

EventBytes BookView::Changes(const std::vector<BookLevelSum>& levels) {
    const std::vector<BookLevel> shown = Shown(levels);
    if (m_form == BookForm::Lines) return LineChanges(shown, false);
    std::set<std::pair<bool, int32_t>> now;
    for (const BookLevel& l : shown) now.insert({l.ask, l.price});
    // The levels that left first, then those new or changed.
    std::vector<BookLevel> changed;
    for (const BookLevel& l : m_levels) {
        if (now.count({l.ask, l.price})) continue;
        changed.push_back(l);
        // Marks the level as gone. If ask 100 was held and is now missing, it goes out as ask 100
        // with quantity -1.
        changed.back().quantity = -1;
    }
    for (const BookLevel& l : shown) {
        const auto was = std::find_if(m_levels.begin(), m_levels.end(),
                                      [&](const BookLevel& old) { return old.ask == l.ask && old.price == l.price; });
        // A change of source alone is not sent in this form, unlike in LineChanges.
        if (was == m_levels.end() || was->quantity != l.quantity || was->yield != l.yield) changed.push_back(l);
    }
    m_levels = shown;
    if (changed.empty()) return {};
    return EncodeBook(m_security, m_board, changed, m_withYield);
}

EventBytes BookView::LineChanges(const std::vector<BookLevel>& levels, bool whole) {
    std::vector<BookLineEvent> lines;
    if (whole) {
        lines.emplace_back().clear = true;
        m_lines[0].clear();
        m_lines[1].clear();
    }
    for (const bool ask : {false, true}) {
        std::vector<BookLevel> side;
        // Keeps the first levels in the order given, so the caller's order decides which are shown
        // when a side has too many.
        for (const BookLevel& l : levels)
            if (l.ask == ask && side.size() < kLinesPerSide) side.push_back(l);
        std::vector<BookLevel>& held = m_lines[ask ? 1 : 0];
        // Runs over the longer of the two lists, so that lines held from before but no longer
        // filled are visited too.
        for (size_t i = 0; i < std::max(side.size(), held.size()); ++i) {
            BookLineEvent line;
            line.ask = ask;
            line.line = static_cast<uint8_t>(i);
            if (i >= side.size()) {
                // A price that left: its line stays, not live.
                if (held[i].quantity == 0) continue;
                held[i].quantity = 0;
                line.quantity = 0;
                lines.push_back(line);
                continue;
            }
            const BookLevel& l = side[i];
            const bool fresh = i >= held.size();
            if (!fresh && SameShown(held[i], l)) continue;
            line.price = l.price;
            line.quantity = l.quantity;
            // A new line names its source only if it has one; a held line sends it on any change,
            // including a change to empty.
            if (fresh ? !l.source.empty() : held[i].source != l.source) line.source = l.source;
            if (m_withYield || (fresh && l.yield != 0)) line.yield = l.yield;
            lines.push_back(line);
            if (fresh) {
                held.push_back(l);
            } else {
                held[i] = l;
            }
        }
    }
    if (lines.empty()) return {};
    return EncodeAmBook(m_security, lines);
}

EventBytes BookView::Statistics(const std::map<uint8_t, int32_t>& values) {
    m_statistics = values;
    if (values.empty()) return {};
    return EncodeStatLine(m_security, m_board, std::vector<ParamValue>(values.begin(), values.end()));
}

EventBytes BookView::StatisticsChanges(const std::map<uint8_t, int32_t>& values) {
    std::vector<ParamValue> changed;
    // Only ids in the new values are visited, so a statistic that disappears produces no event.
    for (const auto& [id, value] : values) {
        const auto was = m_statistics.find(id);
        if (was == m_statistics.end() || was->second != value) changed.emplace_back(id, value);
    }
    m_statistics = values;
    if (changed.empty()) return {};
    return EncodeStatLine(m_security, m_board, changed);
}

}  // namespace testserver

}  // namespace qxa
