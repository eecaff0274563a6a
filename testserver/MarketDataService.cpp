#include "testserver/MarketDataService.h"

#include <algorithm>

#include "model/RequestCodes.h"
#include "testserver/MarketEvents.h"
#include "testserver/TradeDate.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

constexpr uint16_t kPrimaryBoard = 65280;
constexpr uint16_t kAnyBoard = 65534;
constexpr uint8_t kSubscribeKinds = kSubscribeQuotations | kSubscribeQuotes | kSubscribeAllTrades;
constexpr uint8_t kHistoryEntryVersion = 1;
constexpr int32_t kHistoryContinue = 0;
constexpr size_t kCandlesPerEvent = 1000;
constexpr uint8_t kHistoryComplete = 0;
constexpr uint8_t kHistoryMoreFollows = 1;
constexpr uint8_t kHistoryNothingHeld = 2;
constexpr uint16_t kDealsEnd = 65535;
constexpr uint32_t kDealsPortion = 65000;

void Append(EventBytes& to, const EventBytes& more) { to.insert(to.end(), more.begin(), more.end()); }

}  // namespace

void MarketDataService::SetMarket(const MarketModel& model) {
    platform::MutexLock g(m_lock);
    m_model = model;
    m_sessions.clear();
}

void MarketDataService::SetClock(std::function<int32_t()> now) {
    platform::MutexLock g(m_lock);
    m_now = std::move(now);
}

std::optional<int32_t> MarketDataService::LastTradeDay() const {
    platform::MutexLock g(m_lock);
    return m_lastTradeDay;
}

std::vector<MarketRequestSeen> MarketDataService::Requests() const {
    platform::MutexLock g(m_lock);
    return m_requests;
}

uint8_t MarketDataService::Subscribed(uint32_t connection, uint16_t security, uint16_t board) const {
    platform::MutexLock g(m_lock);
    for (const auto& [key, s] : m_sessions) {
        if (s.connection != connection) continue;
        const auto it = s.subscribed.find({security, board});
        return it == s.subscribed.end() ? 0 : it->second;
    }
    return 0;
}

MarketDataService::Session& MarketDataService::SessionOf(const Connection& c) {
    const auto [it, fresh] = m_sessions.try_emplace(SessionKey(c));
    Session& s = it->second;
    if (fresh) {
        s.random.seed(m_model.marketData.ticker ? m_model.marketData.ticker->seed : 1);
        const int32_t now = m_now ? m_now() : 0;
        s.data = OnSessionDay(m_model.marketData, now);
        m_lastTradeDay = DayOf(now);
    }
    if (fresh || s.connection != c.Id()) {
        // A new connection of the session: what the old one asked for is gone.
        s.connection = c.Id();
        s.subscribed.clear();
        s.sent.clear();
        s.ticks.clear();
        s.historySent.clear();
        s.outbox.clear();
        s.dealsAt = 0;
    }
    return s;
}

LiveBoard& MarketDataService::Board(Session& s, const BoardKey& key) {
    auto it = s.boards.find(key);
    if (it == s.boards.end()) {
        const SecurityRecord* security = Security(key.first);
        it = s.boards.emplace(key, LiveBoard(s.data, key.first, key.second, security ? security->priceStep : 1)).first;
    }
    return it->second;
}

const SecurityRecord* MarketDataService::Security(uint16_t id) const {
    for (const SecurityRecord& s : m_model.securities)
        if (s.id == id) return &s;
    return nullptr;
}

std::vector<uint16_t> MarketDataService::Boards(const SecurityRecord& s, uint16_t board) const {
    if (board == kPrimaryBoard) return {s.boards.front()};
    if (board == kAnyBoard) return s.boards;
    if (std::find(s.boards.begin(), s.boards.end(), board) != s.boards.end()) return {board};
    return {};
}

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
    while (in.ReadByte(version) && version == kHistoryEntryVersion && in.ReadWord(security) && in.ReadWord(board) &&
           in.ReadByte(kind) && in.ReadWord(count) && in.ReadPacked32(position) && in.ReadPacked32(third)) {
        const SecurityRecord* record = Security(security);
        const CandleKindRecord* candleKind = nullptr;
        for (const CandleKindRecord& k : m_model.candleKinds)
            if (k.id == kind) candleKind = &k;
        if (!record || !candleKind || count == 0) continue;  // count 0 only ends the subscription
        for (const uint16_t b : Boards(*record, board == kAnyBoard ? kPrimaryBoard : board)) {
            std::vector<CandleRecord> held;
            for (const CandleRecord& candle : s.data.candles)
                if (candle.security == security && candle.board == b && candle.kind == kind) held.push_back(candle);
            size_t& sent = s.historySent[{security, b, kind}];
            if (position != kHistoryContinue) sent = 0;
            // The newest candles not sent yet, newest first.
            const size_t left = held.size() > sent ? held.size() - sent : 0;
            const size_t take = std::min<size_t>(count, left);
            std::vector<CandleRecord> answer(held.rbegin() + static_cast<std::ptrdiff_t>(sent),
                                             held.rbegin() + static_cast<std::ptrdiff_t>(sent + take));
            sent += take;
            HistoryEvent h;
            h.security = security;
            h.board = b;
            h.kind = kind;
            h.period = candleKind->period;
            h.shift = candleKind->second;
            h.withOpenInterest = std::any_of(answer.begin(), answer.end(),
                                             [](const CandleRecord& x) { return x.openInterest.has_value(); });
            if (answer.empty()) {
                h.state = kHistoryNothingHeld;
                s.outbox.push_back(EncodeHistory(h));
            }
            for (size_t at = 0; at < answer.size(); at += kCandlesPerEvent) {
                const size_t end = std::min(answer.size(), at + kCandlesPerEvent);
                h.candles.assign(answer.begin() + static_cast<std::ptrdiff_t>(at),
                                 answer.begin() + static_cast<std::ptrdiff_t>(end));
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
            s.ticks[{security, b}] = true;
            for (EventBytes& ticks : Board(s, {security, b}).TicksFrom(from)) s.outbox.push_back(std::move(ticks));
        }
    }
}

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
    for (const TradeRecord& t : s.data.trades)
        if (t.deal & mode) deals.push_back(&t);
    // Records up to a portion; a reply without the end mark is followed by the same request for the rest.
    uint32_t written = 0;
    while (s.dealsAt < deals.size()) {
        const EventBytes body = AllTradeBody(*deals[s.dealsAt]);
        if (written + 2 + body.size() + 2 > kDealsPortion && written > 0) return;
        out.WriteWord(static_cast<uint16_t>(body.size()));
        out.WriteBytes(static_cast<uint32_t>(body.size()), body.data(), false);
        written += static_cast<uint32_t>(2 + body.size());
        ++s.dealsAt;
    }
    s.dealsAt = 0;
    out.WriteWord(kDealsEnd);
}

void MarketDataService::OnDealsSubscribe(Connection& c, CSocketStream& in) {
    platform::MutexLock g(m_lock);
    Record(RQ_RPSREPO_SUBSCR, c, in);
}

void MarketDataService::FirstData(Session& s, const BoardKey& key, uint8_t kinds) {
    LiveBoard& board = Board(s, key);
    if (kinds & kSubscribeQuotations) {
        EventBytes statistics = board.StatisticsEvent();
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
    if (kinds & kSubscribeQuotes) s.outbox.push_back(board.BookSnapshot());
    if (kinds & kSubscribeAllTrades) {
        for (EventBytes& trade : board.TapeEvents()) s.outbox.push_back(std::move(trade));
    }
}

void MarketDataService::Move(Session& s) {
    const std::optional<TickerRecord>& ticker = s.data.ticker;
    std::map<BoardKey, uint8_t> moving = s.subscribed;
    for (const auto& [key, on] : s.ticks)
        if (on) moving.try_emplace(key, 0);
    // The ticker counts the polls in which the session has something to move.
    if (!ticker || moving.empty() || ++s.moves % ticker->everyPolls != 0) return;
    for (const auto& [key, kinds] : moving) {
        const BoardStep step = Board(s, key).Step(s.random, *ticker, ticker->startTime + s.steps);
        if (step.trade.empty()) continue;
        ++s.steps;
        if ((kinds & kSubscribeQuotations) && !step.statistics.empty()) s.outbox.push_back(step.statistics);
        if (kinds & kSubscribeQuotes) s.outbox.push_back(step.book);
        if (kinds & kSubscribeAllTrades) s.outbox.push_back(step.trade);
        if (s.ticks.count(key)) s.outbox.push_back(step.tick);
    }
}

void MarketDataService::PublishTrade(const TradeRecord& trade) {
    platform::MutexLock g(m_lock);
    for (auto& [key, s] : m_sessions) {
        const auto it = s.subscribed.find({trade.security, trade.board});
        if (it != s.subscribed.end() && (it->second & kSubscribeAllTrades)) s.outbox.push_back(EncodeAllTrade(trade));
    }
}

EventBytes MarketDataService::TakeEvents(const Connection& c, uint32_t room) {
    platform::MutexLock g(m_lock);
    Session& s = SessionOf(c);
    for (const auto& [key, kinds] : s.subscribed) {
        uint8_t& sent = s.sent[key];
        const auto fresh = static_cast<uint8_t>(kinds & ~sent);
        if (fresh) FirstData(s, key, fresh);
        sent = kinds;
    }
    Move(s);
    EventBytes events;
    while (!s.outbox.empty() && events.size() + s.outbox.front().size() <= room) {
        Append(events, s.outbox.front());
        s.outbox.pop_front();
    }
    return events;
}

}  // namespace testserver

}  // namespace qxa
