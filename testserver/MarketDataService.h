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
// Subscriptions belong to the connection: a session resumed on a new one
// starts without any, as the client sends them again. The market a session
// sees (book, tape, generator) lives as long as the session.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "platform/Mutex.h"
#include "testserver/Connection.h"
#include "testserver/LiveBoard.h"
#include "testserver/MarketModel.h"

namespace qxa {

class CSocketStream;

namespace testserver {

inline constexpr uint8_t kSubscribeQuotations = 1;
inline constexpr uint8_t kSubscribeQuotes = 2;
inline constexpr uint8_t kSubscribeAllTrades = 4;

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

    void OnSubscribe(Connection& c, CSocketStream& in);
    void OnHistory(Connection& c, CSocketStream& in);
    void OnSubscribeTicks(Connection& c, CSocketStream& in);
    void OnGetDeals(Connection& c, CSocketStream& in, CSocketStream& out);
    void OnDealsSubscribe(Connection& c, CSocketStream& in);

    // The events of one poll after the snapshot, at most `room` bytes; what
    // does not fit waits for the next poll.
    EventBytes TakeEvents(const Connection& c, uint32_t room);
    // A trade made elsewhere (the trading books): each connection subscribed to
    // the board's all trades is sent it.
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
        std::map<BoardKey, LiveBoard> boards;
        std::mt19937 random;
        uint32_t moves = 0;  // polls with something subscribed
        int32_t steps = 0;   // trades generated
    };

    Session& SessionOf(const Connection& c) QXA_REQUIRES(m_lock);
    LiveBoard& Board(Session& s, const BoardKey& key) QXA_REQUIRES(m_lock);
    const SecurityRecord* Security(uint16_t id) const QXA_REQUIRES(m_lock);
    // The boards an entry names: 65280 the primary board, 65534 every board.
    std::vector<uint16_t> Boards(const SecurityRecord& s, uint16_t board) const;
    void Record(uint8_t code, const Connection& c, CSocketStream& in) QXA_REQUIRES(m_lock);
    void FirstData(Session& s, const BoardKey& key, uint8_t kinds) QXA_REQUIRES(m_lock);
    void Move(Session& s) QXA_REQUIRES(m_lock);

    mutable platform::Mutex m_lock;
    MarketModel m_model QXA_GUARDED_BY(m_lock);
    // Called under m_lock: the clock's own lock comes after it.
    std::function<int32_t()> m_now QXA_GUARDED_BY(m_lock);
    std::optional<int32_t> m_lastTradeDay QXA_GUARDED_BY(m_lock);
    std::map<uint64_t, Session> m_sessions QXA_GUARDED_BY(m_lock);
    std::vector<MarketRequestSeen> m_requests QXA_GUARDED_BY(m_lock);
};

}  // namespace testserver

}  // namespace qxa
