/*
 * Serves market data to sessions from a loaded model, the trades published since and the levels of
 * a book source. Request handlers record the raw request, find the session by its key, and either
 * change its subscriptions or queue answers in its outbox; deals are written straight into the
 * reply. TakeEvents then compares what is subscribed with what was already sent, queues first data
 * or changes, and hands over as much of the outbox as fits. The public methods take m_lock, while
 * the helpers they call rely on it being held already.
 */
#include "testserver/MarketDataService.h"

#include <algorithm>
#include <climits>
#include <set>

#include "model/RequestCodes.h"
#include "testserver/MarketEvents.h"
#include "testserver/TradeDate.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

constexpr uint16_t kPrimaryBoard = 65280;
constexpr uint16_t kAnyBoard = 65534;
// OnSubscribe masks requests with these three kinds, so other bits are never stored or compared.
constexpr uint8_t kSubscribeKinds = kSubscribeQuotations | kSubscribeQuotes | kSubscribeAllTrades;
constexpr uint8_t kHistoryEntryVersion = 1;
constexpr int32_t kHistoryContinue = 0;
constexpr size_t kCandlesPerEvent = 1000;
constexpr uint8_t kHistoryComplete = 0;
constexpr uint8_t kHistoryMoreFollows = 1;
constexpr uint8_t kHistoryNothingHeld = 2;
constexpr uint16_t kDealsEnd = 65535;
constexpr uint32_t kDealsPortion = 65000;
constexpr size_t kTicksPerEvent = 1000;
constexpr uint8_t kYieldFlag = 1;  // of a security type's last byte: its levels carry a yield

void Append(EventBytes& to, const EventBytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// Optional fields the trade lacks become 0 for open interest and milliseconds, while a missing
// side leaves the default of TickEvent.
TickEvent TickOf(const TradeRecord& t) {
    TickEvent tick;
    tick.secid = t.security;
    tick.board = t.board;
    tick.tradeNo = t.number;
    tick.time = t.time;
    tick.price = t.price;
    tick.quantity = t.quantity;
    tick.period = t.period;  // 0: the trade has no period, and the tick says so
    if (t.side) tick.side = t.side;
    tick.openInterest = t.openInterest.value_or(0);
    tick.milliseconds = t.milliseconds.value_or(0);
    return tick;
}

}  // namespace

// Sessions hold their own copy of the day's data, plus book views built from the old model, so
// they are dropped and built anew on the next request or poll. Recorded requests and the last
// trade day stay.
void MarketDataService::SetMarket(const MarketModel& model) {
    platform::MutexLock g(m_lock);
    m_model = model;
    m_sessions.clear();
    m_live.clear();
}

// The source is called from Levels with m_lock held. It must list the levels of each side best
// first, because Statistics takes the first 'B' and the first 'S' as best bid and offer.
void MarketDataService::SetBookSource(std::function<std::vector<BookLevelSum>(uint16_t, uint16_t)> levels) {
    platform::MutexLock g(m_lock);
    m_levels = std::move(levels);
}

void MarketDataService::SetClock(std::function<int32_t()> now) {
    platform::MutexLock g(m_lock);
    m_now = std::move(now);
}

std::optional<int32_t> MarketDataService::LastTradeDay() const {
    platform::MutexLock g(m_lock);
    return m_lastTradeDay;
}

// Hands out a copy taken under the lock, so the caller can read it while further requests are
// being recorded.
std::vector<MarketRequestSeen> MarketDataService::Requests() const {
    platform::MutexLock g(m_lock);
    return m_requests;
}

// Gives the kinds asked for, whether or not their first data has gone out; 0 means an unknown
// connection or a board without a subscription.
uint8_t MarketDataService::Subscribed(uint32_t connection, uint16_t security, uint16_t board) const {
    platform::MutexLock g(m_lock);
    for (const auto& [key, s] : m_sessions) {
        if (s.connection != connection) continue;
        const auto it = s.subscribed.find({security, board});
        return it == s.subscribed.end() ? 0 : it->second;
    }
    return 0;
}

// The session outlives its connection: the day's data, the book views and the ticker's poll count
// carry over when the same key comes back on another connection. The caller must hold m_lock for
// as long as it uses the reference.
MarketDataService::Session& MarketDataService::SessionOf(const Connection& c) {
    const auto [it, fresh] = m_sessions.try_emplace(SessionKey(c));
    Session& s = it->second;
    if (fresh) {
        const int32_t now = m_now ? m_now() : 0;
        // Prepared once, when the session is first seen, so all its later answers draw on the same
        // day's data. Without a clock the time is 0.
        s.data = OnSessionDay(m_model.marketData, now);
        m_lastTradeDay = DayOf(now);
    }
    if (fresh || s.connection != c.Id()) {
        // A new connection of the session: what the old one asked for is gone.
        s.connection = c.Id();
        s.subscribed.clear();
        // With nothing marked as sent, a renewed subscription gets whole first data again, even
        // though the old view is still there.
        s.sent.clear();
        s.ticks.clear();
        s.historySent.clear();
        s.outbox.clear();
        s.dealsAt = 0;
    }
    return s;
}

// Form and yield are settled when the view is created and not looked up again. A board without a
// book record gets the Levels form, and an unknown security has no yield.
BookView& MarketDataService::View(Session& s, const BoardKey& key) {
    auto it = s.views.find(key);
    if (it == s.views.end()) {
        BookForm form = BookForm::Levels;
        bool withYield = false;
        if (const SecurityRecord* security = Security(key.first))
            for (const SecTypeRecord& t : m_model.secTypes)
                if (t.id == security->type) withYield = (t.lastByte & kYieldFlag) != 0;
        for (const BookRecord& b : m_model.marketData.books)
            if (b.security == key.first && b.board == key.second) form = b.form;
        it = s.views.emplace(key, BookView(key.first, key.second, form, withYield)).first;
    }
    return it->second;
}

// Joins the session's file trades with the live ones, in that order, so the result runs from older
// to newer. Trades with a nonzero deal are left out here; OnGetDeals serves those.
std::vector<TradeRecord> MarketDataService::Tape(const Session& s, const BoardKey& key) const {
    std::vector<TradeRecord> tape;
    for (const TradeRecord& t : s.data.trades)
        if (t.security == key.first && t.board == key.second && t.deal == 0) tape.push_back(t);
    if (const auto it = m_live.find(key); it != m_live.end())
        tape.insert(tape.end(), it->second.trades.begin(), it->second.trades.end());
    // Drops from the front, so the newest kTapeLimit trades remain.
    if (tape.size() > kTapeLimit) tape.erase(tape.begin(), tape.end() - static_cast<std::ptrdiff_t>(kTapeLimit));
    return tape;
}

std::vector<BookLevelSum> MarketDataService::Levels(const BoardKey& key) const {
    return m_levels ? m_levels(key.first, key.second) : std::vector<BookLevelSum>{};
}

// Starts from the file's figures and lays over them the ones the ticker record names. Without a
// ticker the file's figures are returned as they are.
std::map<uint8_t, int32_t> MarketDataService::Statistics(const BoardKey& key) const {
    std::map<uint8_t, int32_t> values;
    // Inserting into a map keeps the value already there, so of two records giving the same figure
    // the first one counts.
    for (const QuotationRecord& q : m_model.marketData.quotations)
        if (q.security == key.first && q.board == key.second) values.insert(q.values.begin(), q.values.end());
    const std::optional<TickerRecord>& ticker = m_model.marketData.ticker;
    if (!ticker) return values;
    const auto live = m_live.find(key);
    const bool traded = live != m_live.end() && !live->second.trades.empty();
    // Until a live trade is made on the board, the file's last price stands.
    if (ticker->last && traded) values[*ticker->last] = live->second.trades.back().price;
    if (ticker->volume) {
        // The day's volume: the file's figure (else its tape's), and every trade since.
        int64_t volume = 0;
        if (const auto it = values.find(*ticker->volume); it != values.end()) {
            volume = it->second;
        } else {
            for (const TradeRecord& t : m_model.marketData.trades)
                if (t.security == key.first && t.board == key.second && t.deal == 0) volume += t.quantity;
        }
        // The running sum is used rather than the kept trades, which are cut to kTapeLimit. A file
        // figure of 500 and live trades of 10 and 20 give 530.
        if (traded) volume += live->second.volume;
        // Summed in 64 bits and capped, so a large volume stops at INT32_MAX instead of wrapping
        // negative.
        values[*ticker->volume] = static_cast<int32_t>(std::min<int64_t>(volume, INT32_MAX));
    }
    // The best bid and offer are the book's.
    std::optional<int32_t> bid, offer;
    for (const BookLevelSum& l : Levels(key)) {
        if (l.side == 'B' && !bid) bid = l.price;
        if (l.side == 'S' && !offer) offer = l.price;
    }
    if (ticker->bid && bid) values[*ticker->bid] = *bid;
    if (ticker->offer && offer) values[*ticker->offer] = *offer;
    return values;
}

// The pointer leads into m_model, so it holds only until SetMarket replaces the model; use it
// under the lock.
const SecurityRecord* MarketDataService::Security(uint16_t id) const {
    for (const SecurityRecord& s : m_model.securities)
        if (s.id == id) return &s;
    return nullptr;
}

// Turns a requested board into real ones: the primary code gives the first listed board, the any
// code gives them all, and another number gives itself if the security is listed there. An empty
// result makes the callers skip the entry.
std::vector<uint16_t> MarketDataService::Boards(const SecurityRecord& s, uint16_t board) const {
    if (board == kPrimaryBoard) return {s.boards.front()};
    if (board == kAnyBoard) return s.boards;
    if (std::find(s.boards.begin(), s.boards.end(), board) != s.boards.end()) return {board};
    return {};
}

// Must run before the handler parses anything, as it copies from the cursor to the end of the data
// and then puts the cursor back. If the copy fails, the request is still recorded, with no bytes.
void MarketDataService::Record(uint8_t code, const Connection& c, CSocketStream& in) {
    MarketRequestSeen seen;
    seen.code = code;
    seen.session = SessionKey(c);
    const CSocketStream::Position start = in.GetCursor();
    const uint32_t length = in.GetDataEnd() > start ? in.GetDataEnd() - start : 0;
    seen.bytes.resize(length);
    if (length && !in.ReadBytes(length, seen.bytes.data(), false)) seen.bytes.clear();
    in.SetCursor(start);
    m_requests.push_back(std::move(seen));
}

void MarketDataService::OnSubscribe(Connection& c, CSocketStream& in) {
    platform::MutexLock g(m_lock);
    Record(RQ_SUBSCRIBE, c, in);
    Session& s = SessionOf(c);
    uint16_t security = 0, board = 0;
    uint8_t mask = 0;
    // Each entry is the whole new state of its board; a cut entry ends the list.
    while (in.ReadWord(security) && in.ReadWord(board) && in.ReadByte(mask)) {
        const SecurityRecord* record = Security(security);
        if (!record) continue;
        for (const uint16_t b : Boards(*record, board)) {
            const BoardKey key{security, b};
            const auto kinds = static_cast<uint8_t>(mask & kSubscribeKinds);
            if (kinds == 0) {
                s.subscribed.erase(key);
                s.sent.erase(key);
            } else {
                s.subscribed[key] = kinds;
                // Kinds no longer wanted are forgotten, so asking for them again brings their
                // first data again. With quotations and quotes sent, a mask of quotes alone leaves
                // only quotes marked; adding quotations later makes them fresh.
                s.sent[key] &= kinds;
            }
        }
    }
}

void MarketDataService::OnHistory(Connection& c, CSocketStream& in) {
    platform::MutexLock g(m_lock);
    Record(RQ_HISTORY_EXT, c, in);
    Session& s = SessionOf(c);
    uint8_t version = 0, kind = 0;
    uint16_t security = 0, board = 0, count = 0;
    int32_t position = 0, third = 0;
    // The version is checked before the rest of the entry is read, so an entry of another version
    // ends the list, as a cut one does.
    while (in.ReadByte(version) && version == kHistoryEntryVersion && in.ReadWord(security) && in.ReadWord(board) &&
           in.ReadByte(kind) && in.ReadWord(count) && in.ReadPacked32(position) && in.ReadPacked32(third)) {
        const SecurityRecord* record = Security(security);
        const CandleKindRecord* candleKind = nullptr;
        for (const CandleKindRecord& k : m_model.candleKinds)
            if (k.id == kind) candleKind = &k;
        if (!record || !candleKind || count == 0) continue;  // count 0 only ends the subscription
        // A request for any board is answered for the primary board alone, giving one answer per
        // entry.
        for (const uint16_t b : Boards(*record, board == kAnyBoard ? kPrimaryBoard : board)) {
            std::vector<CandleRecord> held;
            for (const CandleRecord& candle : s.data.candles)
                if (candle.security == security && candle.board == b && candle.kind == kind) held.push_back(candle);
            size_t& sent = s.historySent[{security, b, kind}];
            // Position 0 carries on after the candles already sent for this security, board and
            // kind; another value starts over from the newest.
            if (position != kHistoryContinue) sent = 0;
            // The newest candles not sent yet, newest first.
            const size_t left = held.size() > sent ? held.size() - sent : 0;
            const size_t take = std::min<size_t>(count, left);
            // Reading backwards gives newest first, which relies on the candles being held oldest
            // first. With 2500 held and none sent, a count of 1500 takes the newest 1500, and a
            // continuing request for 1500 gets the 1000 left.
            std::vector<CandleRecord> answer(held.rbegin() + static_cast<std::ptrdiff_t>(sent),
                                             held.rbegin() + static_cast<std::ptrdiff_t>(sent + take));
            sent += take;
            HistoryEvent h;
            h.security = security;
            h.board = b;
            h.kind = kind;
            h.period = candleKind->period;
            h.shift = candleKind->second;
            // Decided over the whole answer, so all of its portions are encoded alike even if only
            // one candle has open interest.
            h.withOpenInterest = std::any_of(answer.begin(), answer.end(),
                                             [](const CandleRecord& x) { return x.openInterest.has_value(); });
            if (answer.empty()) {
                // An empty answer still produces one event, so the client learns there is nothing
                // more; the loop below then does not run.
                h.state = kHistoryNothingHeld;
                s.outbox.push_back(EncodeHistory(h));
            }
            for (size_t at = 0; at < answer.size(); at += kCandlesPerEvent) {
                const size_t end = std::min(answer.size(), at + kCandlesPerEvent);
                h.candles.assign(answer.begin() + static_cast<std::ptrdiff_t>(at),
                                 answer.begin() + static_cast<std::ptrdiff_t>(end));
                // An answer of 1500 candles goes out as 1000 marked more follows, then 500 marked
                // complete.
                h.state = end == answer.size() ? kHistoryComplete : kHistoryMoreFollows;
                s.outbox.push_back(EncodeHistory(h));
            }
        }
    }
}

void MarketDataService::OnSubscribeTicks(Connection& c, CSocketStream& in) {
    platform::MutexLock g(m_lock);
    Record(RQ_SUBSCRIBE_TICKS, c, in);
    Session& s = SessionOf(c);
    uint8_t filter = 0;
    if (!in.ReadByte(filter)) return;  // the filter is kept as it came: every tick is sent
    uint16_t security = 0, board = 0;
    int64_t from = 0;
    while (in.ReadWord(security) && in.ReadWord(board) && in.ReadPacked64(from)) {
        const SecurityRecord* record = Security(security);
        if (!record) continue;
        for (const uint16_t b : Boards(*record, board)) {
            // The lock is held from here through the tape, so a trade published meanwhile waits
            // and arrives as a live tick, neither lost nor doubled.
            s.ticks[{security, b}] = true;
            // The board's tape from that number on; the later trades come as they are made.
            std::vector<TickEvent> ticks;
            for (const TradeRecord& t : Tape(s, {security, b})) {
                if (t.number < from) continue;
                ticks.push_back(TickOf(t));
                // Full portions go out at once and the rest after the loop: 2300 ticks make events
                // of 1000, 1000 and 300.
                if (ticks.size() == kTicksPerEvent) {
                    s.outbox.push_back(EncodeTicks(ticks));
                    ticks.clear();
                }
            }
            if (!ticks.empty()) s.outbox.push_back(EncodeTicks(ticks));
        }
    }
}

// Answers in the reply itself, not through the outbox. The place reached is kept in dealsAt, so
// the list must come out in the same order on each following request.
void MarketDataService::OnGetDeals(Connection& c, CSocketStream& in, CSocketStream& out) {
    platform::MutexLock g(m_lock);
    Record(RQ_GET_RPSREPO, c, in);
    Session& s = SessionOf(c);
    uint8_t mode = 0;
    if (!in.ReadByte(mode)) {
        out.WriteWord(kDealsEnd);
        return;
    }
    std::vector<const TradeRecord*> deals;
    // The mode is a bit mask; a trade is included if it shares at least one bit with it.
    for (const TradeRecord& t : s.data.trades)
        if (t.deal & mode) deals.push_back(&t);
    // Records up to a portion; a reply without the end mark is followed by the same request for the rest.
    uint32_t written = 0;
    while (s.dealsAt < deals.size()) {
        const EventBytes body = AllTradeBody(*deals[s.dealsAt]);
        // The last 2 keeps room for the end mark. With 64990 written, a body of 20 would make
        // 65014, so the reply stops and this record opens the next one. The first record is
        // written whatever its size, so each reply moves forward.
        if (written + 2 + body.size() + 2 > kDealsPortion && written > 0) return;
        out.WriteWord(static_cast<uint16_t>(body.size()));
        out.WriteBytes(static_cast<uint32_t>(body.size()), body.data(), false);
        written += static_cast<uint32_t>(2 + body.size());
        ++s.dealsAt;
    }
    // The list is finished, so the next request starts from its beginning.
    s.dealsAt = 0;
    out.WriteWord(kDealsEnd);
}

// The request is only recorded; no session is looked up and nothing is queued.
void MarketDataService::OnDealsSubscribe(Connection& c, CSocketStream& in) {
    platform::MutexLock g(m_lock);
    Record(RQ_RPSREPO_SUBSCR, c, in);
}

// Queues the full current state for kinds the session has not had yet. TakeEvents must mark them
// as sent only afterwards, because the attribute check below looks at what went out earlier.
void MarketDataService::FirstData(Session& s, const BoardKey& key, uint8_t kinds) {
    BookView& view = View(s, key);
    if (kinds & kSubscribeQuotations) {
        EventBytes statistics = view.Statistics(Statistics(key));
        if (!statistics.empty()) s.outbox.push_back(std::move(statistics));
        // The security's attributes and parameters come with its first board of quotations.
        bool first = true;
        for (const auto& [other, sent] : s.sent)
            if (other.first == key.first && other != key && (sent & kSubscribeQuotations)) first = false;
        if (first) {
            for (const AttributeRecord& a : m_model.marketData.attributes) {
                if (a.security != key.first) continue;
                const EventBytes e = EncodeAttribute(a);
                s.outbox.push_back(a.wrapped ? Wrap(e) : e);
            }
            for (const SecParamRecord& p : m_model.marketData.secParams) {
                if (p.security != key.first) continue;
                const EventBytes e = EncodeSecParam(p);
                s.outbox.push_back(p.wrapped ? Wrap(e) : e);
            }
        }
    }
    if (kinds & kSubscribeQuotes) s.outbox.push_back(view.Snapshot(Levels(key)));
    if (kinds & kSubscribeAllTrades) {
        for (const TradeRecord& trade : Tape(s, key)) s.outbox.push_back(EncodeAllTrade(trade));
    }
}

// Gathers the boards with a subscription or ticks, each once, as the boards where trades are to be
// made up for this session.
std::vector<std::pair<uint16_t, uint16_t>> MarketDataService::TickerMoves(const Connection& c) {
    platform::MutexLock g(m_lock);
    Session& s = SessionOf(c);
    const std::optional<TickerRecord>& ticker = m_model.marketData.ticker;
    std::set<BoardKey> moving;
    for (const auto& [key, kinds] : s.subscribed) moving.insert(key);
    for (const auto& [key, on] : s.ticks)
        if (on) moving.insert(key);
    // The ticker counts the polls in which the session has something to move.
    if (!ticker || moving.empty() || ++s.moves % ticker->everyPolls != 0) return {};
    return {moving.begin(), moving.end()};
}

void MarketDataService::PublishTrade(const TradeRecord& trade) {
    platform::MutexLock g(m_lock);
    const BoardKey key{trade.security, trade.board};
    LiveTrades& live = m_live[key];
    live.trades.push_back(trade);
    // Kept apart from the list, so trades cut off the front below still count in the day's volume.
    live.volume += trade.quantity;
    if (live.trades.size() > kTapeLimit) live.trades.pop_front();
    for (auto& [id, s] : m_sessions) {
        // A subscription whose first data has not gone out gets the trade with the tape.
        const auto subscribed = s.subscribed.find(key);
        const auto sent = s.sent.find(key);
        if (subscribed != s.subscribed.end() && (subscribed->second & kSubscribeAllTrades) && sent != s.sent.end() &&
            (sent->second & kSubscribeAllTrades))
            s.outbox.push_back(EncodeAllTrade(trade));
        // Ticks need no check of what was sent, since OnSubscribeTicks queues the earlier tape at
        // the moment it registers the board.
        if (const auto ticks = s.ticks.find(key); ticks != s.ticks.end() && ticks->second)
            s.outbox.push_back(EncodeTicks({TickOf(trade)}));
    }
}

// Called on each poll; besides emptying the outbox it is the step that notices new subscriptions
// and changes in books and statistics.
EventBytes MarketDataService::TakeEvents(const Connection& c, uint32_t room) {
    platform::MutexLock g(m_lock);
    Session& s = SessionOf(c);
    for (const auto& [key, kinds] : s.subscribed) {
        uint8_t& sent = s.sent[key];
        // The kinds wanted but not yet sent: with quotes sent and quotes plus all trades wanted,
        // only all trades is fresh.
        const auto fresh = static_cast<uint8_t>(kinds & ~sent);
        if (fresh) FirstData(s, key, fresh);
        sent = kinds;
        // What moved since the board last went out (nothing for what has just gone out whole).
        BookView& view = View(s, key);
        if (kinds & kSubscribeQuotations) {
            EventBytes changed = view.StatisticsChanges(Statistics(key));
            if (!changed.empty()) s.outbox.push_back(std::move(changed));
        }
        if (kinds & kSubscribeQuotes) {
            EventBytes changed = view.Changes(Levels(key));
            if (!changed.empty()) s.outbox.push_back(std::move(changed));
        }
    }
    EventBytes events;
    // Events are taken whole and in order. The first one that does not fit stops the loop, and it
    // waits with those behind it for a later call.
    while (!s.outbox.empty() && events.size() + s.outbox.front().size() <= room) {
        Append(events, s.outbox.front());
        s.outbox.pop_front();
    }
    return events;
}

}  // namespace testserver

}  // namespace qxa
