/*
 * Plays a simulated market for one security on one board and encodes it as events. The constructor
 * loads the book, the trades and the statistics; the const methods encode the present state, and
 * Step makes one random trade and returns events for what it changed. The book has two forms: with
 * lines, a level's index is its line number and must stay put, while in the other form levels are
 * erased and appended. No lock is taken here, so a caller must not run Step alongside the other
 * methods.
 */
#include "testserver/LiveBoard.h"

#include <algorithm>
#include <limits>

#include "testserver/MarketEvents.h"

namespace qxa {

namespace testserver {

namespace {

constexpr size_t kTicksPerEvent = 1000;
constexpr uint32_t kLargestTrade = 10;
constexpr uint32_t kRefillBase = 5;
constexpr uint32_t kRefillSpread = 46;
constexpr uint32_t kGrowth = 5;

void Append(EventBytes& to, const EventBytes& more) { to.insert(to.end(), more.begin(), more.end()); }

TickEvent TickOf(const TradeRecord& t) {
    TickEvent tick;
    tick.secid = t.security;
    tick.board = t.board;
    tick.tradeNo = t.number;
    tick.time = t.time;
    tick.price = t.price;
    tick.quantity = t.quantity;
    tick.period = t.period;  // 0: the trade has no period, and the tick says so
    // A trade without a side leaves the tick's own default in place.
    if (t.side) tick.side = t.side;
    tick.openInterest = t.openInterest.value_or(0);
    tick.milliseconds = t.milliseconds.value_or(0);
    return tick;
}

}  // namespace

// A step below 1 is raised to 1, so that a refilled level always lands beyond the others.
LiveBoard::LiveBoard(const MarketData& data, uint16_t security, uint16_t board, int32_t step)
    : m_security(security), m_board(board), m_step(std::max(step, 1)) {
    for (const BookRecord& b : data.books) {
        if (b.security != security || b.board != board) continue;
        m_form = b.form;
        m_withYield = b.withYield;
        for (const BookLevel& l : b.levels) Side(l.ask).push_back(l);
    }
    for (const TradeRecord& t : data.trades) {
        // Trades with a deal number stay out of the tape, the volume and the numbering.
        if (t.security != security || t.board != board || t.deal != 0) continue;
        m_tape.push_back(t);
        // The highest number and the volume also count trades the trim below drops from the tape,
        // so Step's numbers go on above every trade loaded here.
        m_lastNumber = std::max(m_lastNumber, t.number);
        m_volume += t.quantity;
    }
    while (m_tape.size() > kTapeLimit) m_tape.pop_front();
    for (const QuotationRecord& q : data.quotations) {
        if (q.security != security || q.board != board) continue;
        for (const auto& [id, value] : q.values) m_values[id] = value;
    }
}

// Gives an index, or -1 when the side has no live level. The sides are not kept in price order, so
// it scans them all: asks at 105, 101 and 103, with 101 emptied, give index 2.
int LiveBoard::Best(bool ask) const {
    const std::vector<BookLevel>& side = ask ? m_asks : m_bids;
    int best = -1;
    for (size_t i = 0; i < side.size(); ++i) {
        if (side[i].quantity <= 0) continue;
        if (best < 0 || (ask ? side[i].price < side[size_t(best)].price : side[i].price > side[size_t(best)].price))
            best = static_cast<int>(i);
    }
    return best;
}

EventBytes LiveBoard::BookSnapshot() const {
    if (m_form == BookForm::Lines) {
        std::vector<BookLineEvent> lines(1);
        // The clearing entry must come first, as the lines after it build the book anew. Two bids
        // and two asks make five entries.
        lines[0].clear = true;
        for (const bool ask : {false, true}) {
            const std::vector<BookLevel>& side = ask ? m_asks : m_bids;
            for (size_t i = 0; i < side.size(); ++i) {
                BookLineEvent l;
                l.ask = ask;
                // The stored index, with emptied lines counted too, so that later book events name
                // the same line.
                l.line = static_cast<uint8_t>(i);
                l.price = side[i].price;
                l.quantity = side[i].quantity;
                if (!side[i].source.empty()) l.source = side[i].source;
                if (m_withYield || side[i].yield != 0) l.yield = side[i].yield;
                lines.push_back(l);
            }
        }
        return EncodeAmBook(m_security, lines);
    }
    // Sent for an empty book too, so old levels do not stay with the client.
    EventBytes events = EncodeClearBook(m_security, m_board);
    // Copies are sorted, highest bid and lowest ask first; the stored order is left alone.
    std::vector<BookLevel> bids = m_bids, asks = m_asks;
    std::sort(bids.begin(), bids.end(), [](const BookLevel& a, const BookLevel& b) { return a.price > b.price; });
    std::sort(asks.begin(), asks.end(), [](const BookLevel& a, const BookLevel& b) { return a.price < b.price; });
    bids.insert(bids.end(), asks.begin(), asks.end());
    if (!bids.empty()) Append(events, EncodeBook(m_security, m_board, bids, m_withYield));
    return events;
}

std::vector<EventBytes> LiveBoard::TapeEvents() const {
    std::vector<EventBytes> events;
    for (const TradeRecord& t : m_tape) events.push_back(EncodeAllTrade(t));
    return events;
}

EventBytes LiveBoard::StatisticsEvent() const {
    if (m_values.empty()) return {};
    return EncodeStatLine(m_security, m_board, std::vector<ParamValue>(m_values.begin(), m_values.end()));
}

// The trade with the given number is included, and only trades still on the tape can be sent. 2500
// matches would make events of 1000, 1000 and 500 ticks.
std::vector<EventBytes> LiveBoard::TicksFrom(int64_t number) const {
    std::vector<EventBytes> events;
    std::vector<TickEvent> ticks;
    for (const TradeRecord& t : m_tape) {
        if (t.number < number) continue;
        ticks.push_back(TickOf(t));
        if (ticks.size() == kTicksPerEvent) {
            events.push_back(EncodeTicks(ticks));
            ticks.clear();
        }
    }
    if (!ticks.empty()) events.push_back(EncodeTicks(ticks));
    return events;
}

// The pairs hold a side and an index, and the levels are read only now, so the indexes must still
// be valid and all changes already made. The line form does not use the removed levels.
EventBytes LiveBoard::BookEvent(const std::vector<std::pair<bool, size_t>>& changed,
                                const std::vector<BookLevel>& removed) const {
    if (m_form == BookForm::Lines) {
        std::vector<BookLineEvent> lines;
        for (const auto& [ask, i] : changed) {
            const BookLevel& level = ask ? m_asks[i] : m_bids[i];
            BookLineEvent l;
            l.ask = ask;
            l.line = static_cast<uint8_t>(i);
            l.price = level.price;
            l.quantity = level.quantity;
            if (m_withYield) l.yield = level.yield;
            lines.push_back(l);
        }
        return EncodeAmBook(m_security, lines);
    }
    std::vector<BookLevel> levels = removed;
    for (const auto& [ask, i] : changed) levels.push_back(ask ? m_asks[i] : m_bids[i]);
    return EncodeBook(m_security, m_board, levels, m_withYield);
}

// Draws from the generator in a fixed order: the same seed, book and calls repeat the same run,
// and an added or moved draw changes all that follows.
BoardStep LiveBoard::Step(std::mt19937& random, const TickerRecord& ticker, int32_t time) {
    BoardStep out;
    bool hitAsk = random() % 2 == 1;
    int at = Best(hitAsk);
    // When the drawn side has no live level the other is tried; with both empty the step returns
    // no events and the board stays as it was.
    if (at < 0) {
        hitAsk = !hitAsk;
        at = Best(hitAsk);
    }
    if (at < 0) return out;
    std::vector<BookLevel>& side = Side(hitAsk);
    const auto index = static_cast<size_t>(at);
    // Copied now because the level may be repriced or erased below, while the trade, the tick and
    // the last price need the price traded at.
    const int32_t price = side[index].price;
    // From 1 to the smaller of 10 and the level's quantity: a level of 4 trades 1 to 4, so it
    // never drops below zero.
    const auto quantity = static_cast<int32_t>(
        1 + random() % std::min<uint32_t>(static_cast<uint32_t>(side[index].quantity), kLargestTrade));
    side[index].quantity -= quantity;

    std::vector<std::pair<bool, size_t>> changed;
    std::vector<BookLevel> removed;
    if (side[index].quantity > 0) {
        changed.emplace_back(hitAsk, index);
    } else {
        // The emptied level comes back one step beyond the far end of its side.
        int32_t far = price;
        // The emptied level is passed over, having quantity 0. If ask 101 empties while 102 and
        // 105 are live, far is 105 and a step of 5 gives 110; with no other live level, its own
        // price is the start.
        for (const BookLevel& l : side)
            if (l.quantity > 0) far = hitAsk ? std::max(far, l.price) : std::min(far, l.price);
        // Worked out in 64 bits, so a price near the 32-bit limit cannot overflow before the range
        // check.
        const int64_t next = hitAsk ? int64_t{far} + m_step : int64_t{far} - m_step;
        // Gives 5 to 50.
        const auto refill = static_cast<int32_t>(kRefillBase + random() % kRefillSpread);
        const bool fits = next > 0 && next <= std::numeric_limits<int32_t>::max();
        // A line is changed in place, since erasing it would shift the numbers of the lines after
        // it. If the new price does not fit, the line goes out with quantity 0.
        if (m_form == BookForm::Lines) {
            if (fits) {
                side[index].price = static_cast<int32_t>(next);
                side[index].quantity = refill;
            }
            changed.emplace_back(hitAsk, index);
        } else {
            // A level that leaves goes out with the quantity -1, the mark of a level gone.
            removed.push_back(side[index]);
            removed.back().quantity = -1;
            // Erasing shifts the later indexes of this side, which does no harm as none has been
            // noted yet; the new level's index is taken after it is appended.
            side.erase(side.begin() + static_cast<std::ptrdiff_t>(index));
            if (fits) {
                BookLevel level;
                level.ask = hitAsk;
                level.price = static_cast<int32_t>(next);
                level.quantity = refill;
                side.push_back(level);
                changed.emplace_back(hitAsk, side.size() - 1);
            }
        }
    }
    // The other side gains at one of its live levels.
    std::vector<BookLevel>& other = Side(!hitAsk);
    // Emptied lines are left out, so growth cannot bring one back at its old price.
    std::vector<size_t> live;
    for (size_t i = 0; i < other.size(); ++i)
        if (other[i].quantity > 0) live.push_back(i);
    if (!live.empty()) {
        const size_t i = live[random() % live.size()];
        other[i].quantity += static_cast<int32_t>(1 + random() % kGrowth);
        changed.emplace_back(!hitAsk, i);
    }
    // Comes after both sides have changed, because the event reads the quantities as they stand.
    out.book = BookEvent(changed, removed);

    TradeRecord trade;
    trade.security = m_security;
    trade.board = m_board;
    trade.number = ++m_lastNumber;
    trade.time = time;
    trade.price = price;
    trade.quantity = quantity;
    trade.side = hitAsk ? 'B' : 'S';  // a buyer takes the offer, a seller the bid
    m_tape.push_back(trade);
    // One trade is added per step, so dropping one is enough to hold the limit.
    if (m_tape.size() > kTapeLimit) m_tape.pop_front();
    out.trade = EncodeAllTrade(trade);
    out.tick = EncodeTicks({TickOf(trade)});

    m_volume += quantity;
    // Holds only what this step sets, keyed by value id. If the ticker gives two figures the same
    // id, the later one wins.
    std::map<uint8_t, int32_t> moved;
    if (ticker.last) moved[*ticker.last] = price;
    // Looked up again after the trade, so they show the book with its refill. A side with no live
    // level sends nothing, and its earlier value stays in m_values.
    const int bid = Best(false), ask = Best(true);
    if (ticker.bid && bid >= 0) moved[*ticker.bid] = m_bids[size_t(bid)].price;
    if (ticker.offer && ask >= 0) moved[*ticker.offer] = m_asks[size_t(ask)].price;
    if (ticker.volume)
        moved[*ticker.volume] = static_cast<int32_t>(std::min<int64_t>(m_volume, std::numeric_limits<int32_t>::max()));
    // Kept so that StatisticsEvent can send the full set, while this step's event carries the
    // moved values alone.
    for (const auto& [id, value] : moved) m_values[id] = value;
    if (!moved.empty()) out.statistics = EncodeStatLine(m_security, m_board, {moved.begin(), moved.end()});
    return out;
}

}  // namespace testserver

}  // namespace qxa
