#pragma once
// The market data the test server streams. RQ_SUBSCRIBE sets, per security
// and board, which of quotations (bit 0), quotes (bit 1) and all trades (bit 2)
// a connection is sent: a kind switched on first brings what the board holds
// (its statistics and the security's attributes, its whole book, its tape),
// then each move of the ticker; a kind switched off is sent nothing more.
// RQ_HISTORY_EXT is answered with the file's candles, RQ_SUBSCRIBE_TICKS with
// the ticks from a trade number on, RQ_GET_RPSREPO with the file's deals.
// Everything but the deals reply goes out in the session's next polls.
//
// The market is one for every session: a board's book is the trading book
// (the book source), whose changes each session streamed its quotes is sent
// at its next poll; its trades (the ticker's and the sessions', PublishTrade)
// go on its tape, to the sessions streamed its all trades and as ticks, and
// move its statistics. The file's tape, candles and deals are served on each
// session's trade date (TradeDate.h).
//
// Subscriptions belong to the connection: a session resumed on a new one
// starts without any, as the client sends them again.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/Mutex.h"
#include "testserver/BookView.h"
#include "testserver/Connection.h"
#include "testserver/MarketModel.h"
#include "testserver/TradingBook.h"

namespace qxa {

class CSocketStream;

namespace testserver {

inline constexpr uint8_t kSubscribeQuotations = 1;
inline constexpr uint8_t kSubscribeQuotes = 2;
inline constexpr uint8_t kSubscribeAllTrades = 4;

// At most this many trades are kept per board: older ones leave the tape.
inline constexpr size_t kTapeLimit = 10000;

// One market data request as it came.
struct MarketRequestSeen {
    uint8_t code = 0;
    uint64_t session = 0;
    std::vector<uint8_t> bytes;
};

class MarketDataService {
public:
    void SetMarket(const MarketModel& model);
    // The server's clock, which gives each session its trade date (TradeDate.h);
    // without one every session trades on day 0.
    void SetClock(std::function<int32_t()> now);
    // The day (since 1970) the newest session's market data is served on.
    std::optional<int32_t> LastTradeDay() const;
    // The book a board's quotes show (TradingService::Levels). Called under
    // m_lock: the trading lock comes after it.
    void SetBookSource(std::function<std::vector<BookLevelSum>(uint16_t security, uint16_t board)> levels);

    void OnSubscribe(Connection& c, CSocketStream& in);
    void OnHistory(Connection& c, CSocketStream& in);
    void OnSubscribeTicks(Connection& c, CSocketStream& in);
    void OnGetDeals(Connection& c, CSocketStream& in, CSocketStream& out);
    void OnDealsSubscribe(Connection& c, CSocketStream& in);

    // The boards the ticker moves at this poll of the connection's session (the
    // caller has the trading books make the trades): with a `<ticker>`, each
    // `every-polls`-th poll in which the session has a subscription or asked for
    // ticks moves every board it has one on, in order of security, then board.
    std::vector<std::pair<uint16_t, uint16_t>> TickerMoves(const Connection& c);
    // The events of one poll after the snapshot, at most `room` bytes; what
    // does not fit waits for the next poll.
    EventBytes TakeEvents(const Connection& c, uint32_t room);
    // A trade of the books: it goes on the board's tape, to each connection
    // streamed the board's all trades, as a tick to each that asked for its
    // ticks, and into the board's statistics (the last price and the volume).
    void PublishTrade(const TradeRecord& trade);

    std::vector<MarketRequestSeen> Requests() const;
    // The kinds a connection is subscribed to on a board (0: none).
    uint8_t Subscribed(uint32_t connection, uint16_t security, uint16_t board) const;

private:
    using BoardKey = std::pair<uint16_t, uint16_t>;
    using HistoryKey = std::tuple<uint16_t, uint16_t, uint8_t>;

    struct Session {
        MarketData data;  // the market file's, on the session's trade date
        uint32_t connection = 0;
        std::map<BoardKey, uint8_t> subscribed;
        std::map<BoardKey, uint8_t> sent;  // the kinds whose first data went out
        std::map<BoardKey, bool> ticks;
        std::map<HistoryKey, size_t> historySent;  // candles sent since the last fresh start
        std::deque<EventBytes> outbox;
        size_t dealsAt = 0;
        std::map<BoardKey, BookView> views;  // what of each board's book and statistics went out
        uint32_t moves = 0;                  // polls with something subscribed
    };
    // A board's trades since the market was set.
    struct LiveTrades {
        std::deque<TradeRecord> trades;
        int64_t volume = 0;
    };

    Session& SessionOf(const Connection& c) QXA_REQUIRES(m_lock);
    BookView& View(Session& s, const BoardKey& key) QXA_REQUIRES(m_lock);
    const SecurityRecord* Security(uint16_t id) const QXA_REQUIRES(m_lock);
    // The boards an entry names: 65280 the primary board, 65534 every board.
    std::vector<uint16_t> Boards(const SecurityRecord& s, uint16_t board) const;
    void Record(uint8_t code, const Connection& c, CSocketStream& in) QXA_REQUIRES(m_lock);
    void FirstData(Session& s, const BoardKey& key, uint8_t kinds) QXA_REQUIRES(m_lock);
    // The board's tape as the session is served it: the file's trades on its day, then the live ones.
    std::vector<TradeRecord> Tape(const Session& s, const BoardKey& key) const QXA_REQUIRES(m_lock);
    std::vector<BookLevelSum> Levels(const BoardKey& key) const QXA_REQUIRES(m_lock);
    // The board's statistics now: the file's, and what the ticker's parameters follow.
    std::map<uint8_t, int32_t> Statistics(const BoardKey& key) const QXA_REQUIRES(m_lock);

    mutable platform::Mutex m_lock;
    MarketModel m_model QXA_GUARDED_BY(m_lock);
    std::function<std::vector<BookLevelSum>(uint16_t, uint16_t)> m_levels QXA_GUARDED_BY(m_lock);
    std::map<BoardKey, LiveTrades> m_live QXA_GUARDED_BY(m_lock);
    // Called under m_lock: the clock's own lock comes after it.
    std::function<int32_t()> m_now QXA_GUARDED_BY(m_lock);
    std::optional<int32_t> m_lastTradeDay QXA_GUARDED_BY(m_lock);
    std::map<uint64_t, Session> m_sessions QXA_GUARDED_BY(m_lock);
    std::vector<MarketRequestSeen> m_requests QXA_GUARDED_BY(m_lock);
};

}  // namespace testserver

}  // namespace qxa
