#pragma once
// The test server's trading: RQ_TRANSACT places, moves and cancels orders in a
// book per security and board, where a crossing order trades at the resting
// price in price-time priority against the market file's resting orders and
// the orders of every session. Each accepted transaction is answered at once
// (the new order's id, accept time and packet id) and later, in the polls of
// every session of the trader, with its result (event 15) and the order events
// (3 for a new order, 16 for a change; a resting order that trades is changed
// for its own trader). Each fill is an own trade (event 4) for the trader of
// each side that is a placed order, after that side's order events, followed
// by the position events of the client's security and money when the server
// keeps positions (PositionBook). A session
// seen for the first time gets the trader's orders, trades and stop orders as
// they are (events 3, 4 and 84), then the US-form trades (46) and reports (48)
// the market file gives the trader, before anything new.
//
// Stop orders (stop-loss, take-profit or both) are held and reported with
// event 84: placed (watching), cancelled, executed. The board's last price (its
// last fill, or SetLastPrice) fires them: a stop-loss when the price reaches its
// activation price (a sell at or below it, a buy at or above), a take-profit
// when it reaches its activation price the other way; a take-profit with a
// correction then waits until the price turns back by the correction from its
// best since. A fired stop places its order (at the stop-loss price, or for a
// take-profit the last price less the guard spread for a sell, plus it for a
// buy; a market order when the part says so) and never fires again.
// Conditional orders wait off the book until their condition holds: for a buy
// the bid (ask, last) at or below the condition's price, for a sell at or
// above; last up / last down the last price at or above / at or below; time the
// server clock at or past it. Each transaction, each SetLastPrice and each poll
// (with the server clock) looks at them.
//
// Bilateral orders (TradingDeals.cpp): a negotiated order (kind 4) and its
// REPO forms (5, 14), or an OTC order (21), names its counterparty by login.
// It waits (status 8) until the counterparty places the mirror order: the
// same kind, security, board, price, quantity, match reference and REPO
// terms, the other side, naming the first trader back. Then both are matched
// and each trader gets his order's events and an own trade of the deal. A
// waiting one is cancelled by 6 (22 for OTC). A report (7) names up to four
// of the trader's trades (US-form or own, by number and side); it is sent
// (event 48) and withdrawn by 8 (event 49). The file's multileg orders and
// trades reach their trader's sessions with the snapshot (events 117, 119);
// 31 cancels such an order of the trader while it is active (event 118).
//
// Refusals by rule: no session (2), an unknown client (3), a client without
// the trading flag (1), an unknown security or board (13), a body this server
// cannot read, another side than B or S, a quantity below 1, a stop order with
// neither part (12), a price off the security's step (30, with a text), a
// cancel or move of an order (or a stop) that is not the trader's or not
// working (5), a kind it does not serve, a condition on cover (the server keeps
// no cover of a portfolio), a stop quantity in percent (6). A test scripts
// further refusals, and every transaction processed is recorded, so that a
// test can prove one ran once.
//
// The books are the market's one book per security and board: the market data
// shows them (Levels), and the ticker's trades are trades of theirs
// (ScriptedTrade): a scripted trader takes the best level of a side, which a
// session's resting order there fills as any trade would.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Mutex.h"
#include "testserver/MarketModel.h"
#include "testserver/NegotiatedEvents.h"
#include "testserver/OrderEvents.h"
#include "testserver/StopEvents.h"
#include "testserver/TradeEvents.h"
#include "testserver/TradingBook.h"
#include "testserver/TradingRequest.h"

namespace qxa {

class CSocketStream;

namespace testserver {

class PositionBook;

// What a transaction needs of the rest of the server, gathered by the caller
// before the trading lock is taken.
struct TradingContext {
    uint64_t session = 0;    // SessionKey of the connection
    uint32_t sessionId = 0;  // 0: not logged in
    uint32_t connection = 0;
    std::string login;
    std::vector<ClientRecord> clients;
    int32_t now = 0;          // the server's clock
    bool subBrokers = false;  // the login reply said the server works with sub-brokers
    // A session of a provider kind: whether a signature is one of the user's key.
    std::function<bool(const uint8_t*, std::size_t)> signatureCheck;
};

// One transaction as processed.
struct TransactionSeen {
    uint32_t connection = 0;
    uint32_t session = 0;
    std::string login;
    TransactionRequest request;
    std::vector<uint8_t> bytes;  // the request's body as it came
    uint8_t resume = 0;          // 0: accepted; else the refusal code
    uint32_t transactionId = 0;  // the id an accepted new order or move got
};

// An order a trader placed, as the server keeps it: the body event 3 carries.
struct PlacedOrder {
    uint32_t transactionId = 0;
    std::string login;
    OrderBodyEvent body;
};

// One trade of the book. The trade events that report it belong here.
struct TradeFill {
    int64_t tradeNo = 0;
    uint16_t security = 0;
    uint16_t board = 0;
    int32_t time = 0;
    int32_t price = 0;  // the resting order's
    int64_t quantity = 0;
    char aggressorSide = 'B';
    int64_t aggressorOrderNo = 0;
    uint32_t aggressorTransaction = 0;
    int64_t restingOrderNo = 0;
    uint32_t restingTransaction = 0;  // 0: a resting order of the market file
};

// A stop order the server holds.
struct PlacedStop {
    uint32_t transactionId = 0;
    std::string login;
    StopOrderRequest request;
    uint8_t status = kStopWatching;
    int32_t acceptTime = 0;
    int32_t withdrawTime = 0;
    uint32_t orderTransaction = 0;    // the order it placed, once fired
    int64_t orderNo = 0;              // that order's exchange number
    int64_t tradeNo = 0;              // the fill that fired it (0: none, or a test's price)
    std::optional<int32_t> extremum;  // a take-profit in correction: the best price since
};

// A negotiated or OTC order a trader placed.
struct PlacedDeal {
    uint32_t transactionId = 0;
    std::string login;
    std::string counterparty;   // the login it is addressed to
    NegotiatedOrderEvent body;  // an OTC order uses the fields the two bodies share
    bool otc = false;
};

// An own trade as sent, with the trader it went to.
struct OwnTradeSent {
    std::string login;
    OwnTradeEvent trade;
};

class TradingService {
public:
    // The books start anew with the file's books (`<market-data>`) and resting
    // orders (`<orders>`); orders, sessions and the record are cleared. Trades
    // are numbered on from the highest number of the file's tapes.
    void SetMarket(const MarketModel& model);
    // The positions each own trade moves; the trade's trader gets the changed
    // positions' events after the trade (set before the server starts).
    void SetPositions(PositionBook* book) { m_positions = book; }

    void OnTransact(const TradingContext& context, CSocketStream& in, CSocketStream& out);
    // RQ_MAKE_COND_OWN: the transaction id of a conditional order; the answer is
    // one text, "OK" for a conditional order the login placed, else a refusal.
    void OnMakeCondOwn(const std::string& login, CSocketStream& in, CSocketStream& out);
    // Whether an order of the login has traded (its own trades were sent).
    bool HasTraded(const std::string& login) const;
    // The events of one poll of a session after its snapshot, at most `room`
    // bytes; what does not fit waits for the next poll. With the server's clock,
    // time conditions that are due are placed first.
    EventBytes TakeEvents(uint64_t session, const std::string& login, uint32_t room,
                          std::optional<int32_t> now = std::nullopt);

    // The next transactions are refused with these, one each, whatever they are.
    void RefuseNext(const Refusal& refusal);
    // The id the next accepted order gets (then counting on), and its exchange number.
    void SetNextTransactionId(uint32_t id);
    void SetNextOrderNo(int64_t orderNo);

    std::vector<TransactionSeen> Transactions() const;
    std::vector<PlacedOrder> Orders() const;
    std::optional<PlacedOrder> Order(uint32_t transactionId) const;
    // One side of a book in priority order.
    std::vector<BookEntry> Book(uint16_t security, uint16_t board, char side) const;
    // A book by price, as the market data shows it (bids, then asks, each from the best).
    std::vector<BookLevelSum> Levels(uint16_t security, uint16_t board) const;
    // One move of the ticker on a board: a trader of the market takes 1 to 10 at
    // the best level of a side the generator draws (a buyer the offer, a seller
    // the bid; the other side when that one is empty), in time priority, as an
    // incoming order would; a level it empties is quoted again at its price with
    // 5 to 50, and a level of the other side gains 1 to 5. False when the book is
    // empty. Its fills are fills of the book (Fills, TakeNewFills), at `now`.
    bool ScriptedTrade(uint16_t security, uint16_t board, int32_t now);
    std::vector<TradeFill> Fills() const;
    // The fills since the last call, for the market's all trades.
    std::vector<TradeFill> TakeNewFills();
    std::vector<OwnTradeSent> Trades() const;
    std::vector<PlacedStop> Stops() const;
    std::vector<PlacedDeal> Deals() const;
    std::vector<TraderReport> Reports() const;
    // Moves the board's last price as a fill would: stops and conditional
    // orders that it meets fire (their events at the last clock the server saw).
    void SetLastPrice(uint16_t security, uint16_t board, int32_t price);
    std::optional<int32_t> LastPrice(uint16_t security, uint16_t board) const;

private:
    struct Outbox {
        std::string login;
        std::deque<EventBytes> events;
    };
    using BoardKey = std::pair<uint16_t, uint16_t>;

    Outbox* Box(uint64_t session, const std::string& login) QXA_REQUIRES(m_lock);
    void Deliver(const std::string& login, EventBytes event) QXA_REQUIRES(m_lock);
    PlacedOrder* Find(uint32_t transactionId) QXA_REQUIRES(m_lock);
    PlacedOrder* FindByNumber(const std::string& login, int64_t orderNo) QXA_REQUIRES(m_lock);
    const SecurityRecord* Security(uint16_t id) const QXA_REQUIRES(m_lock);
    // Price × lots × lot size in hundredths of the currency; 0 for a security the market lacks.
    int64_t ValueOf(uint16_t security, int32_t price, int64_t lots) const QXA_REQUIRES(m_lock);

    std::optional<Refusal> Check(const TradingContext& t, const TransactionRequest& r) QXA_REQUIRES(m_lock);
    static std::optional<Refusal> CheckClient(const TradingContext& t, uint32_t client);
    std::optional<Refusal> CheckPrice(const SecurityRecord& s, uint8_t flags, int32_t price) const;
    // Each returns the id the acceptance carries.
    // `answered`: placed by a transaction, whose result goes first.
    uint32_t Place(const TradingContext& t, const NewOrderRequest& r, bool answered = true) QXA_REQUIRES(m_lock);
    uint32_t PlaceStop(const TradingContext& t, const StopOrderRequest& r) QXA_REQUIRES(m_lock);
    void CancelStop(const TradingContext& t, PlacedStop& stop) QXA_REQUIRES(m_lock);
    PlacedStop* FindStop(uint32_t transactionId) QXA_REQUIRES(m_lock);
    void Cancel(const TradingContext& t, PlacedOrder& order) QXA_REQUIRES(m_lock);
    uint32_t Move(const TradingContext& t, const MoveOrderRequest& r) QXA_REQUIRES(m_lock);
    // Events each with its trader.
    using Traded = std::vector<std::pair<std::string, EventBytes>>;
    struct Entered {
        std::vector<EventBytes> own;  // the new order's trades
        Traded others;                // the resting orders' changes and trades
    };
    // Matches a new order and rests what is left of it (a market order's rest is
    // cancelled); all of it goes out after the new order's own events.
    Entered Enter(const TradingContext& t, PlacedOrder& order) QXA_REQUIRES(m_lock);
    void DeliverAll(Traded events) QXA_REQUIRES(m_lock);
    // The own trade of one side of a fill, recorded for the trader's later sessions.
    EventBytes OwnTrade(const PlacedOrder& order, const TradeFill& fill) QXA_REQUIRES(m_lock);
    // The resting side of a fill: a session's order is changed and gets its own
    // trade (into `others`); the fill is recorded and is the board's last price.
    void Rested(const BookFill& rested, TradeFill& fill, Traded& others) QXA_REQUIRES(m_lock);
    // Fires what the books and last prices now meet, until nothing more does.
    void Watch(int32_t now) QXA_REQUIRES(m_lock);
    bool Met(const PlacedOrder& order, int32_t now) const QXA_REQUIRES(m_lock);
    // True when the stop fired (or entered its correction).
    bool Reached(PlacedStop& stop, int32_t now) QXA_REQUIRES(m_lock);
    void Fire(PlacedStop& stop, bool stopLoss, int32_t last, int32_t now) QXA_REQUIRES(m_lock);
    void Activate(PlacedOrder& order, int32_t now) QXA_REQUIRES(m_lock);

    // The bilateral kinds (TradingDeals.cpp).
    void SetBilateral(const MarketModel& model) QXA_REQUIRES(m_lock);
    std::set<uint16_t> MarketOneSecurities() const;
    void LearnBilateral(Outbox& box) const QXA_REQUIRES(m_lock);
    std::optional<Refusal> CheckBilateral(const TradingContext& t, const TransactionRequest& r) QXA_REQUIRES(m_lock);
    // The id the acceptance carries (0: none).
    uint32_t TransactBilateral(const TradingContext& t, const TransactionRequest& r) QXA_REQUIRES(m_lock);
    uint32_t PlaceDeal(const TradingContext& t, uint8_t kind, const NegotiatedRequest& r) QXA_REQUIRES(m_lock);
    void CancelDeal(const TradingContext& t, uint8_t kind, PlacedDeal& deal) QXA_REQUIRES(m_lock);
    uint32_t PlaceReport(const TradingContext& t, const ReportTrades& trades) QXA_REQUIRES(m_lock);
    void CancelReport(const TradingContext& t, TraderReport& report) QXA_REQUIRES(m_lock);
    void CancelMultileg(const TradingContext& t, MultilegOrderEvent& order) QXA_REQUIRES(m_lock);
    MultilegOrderEvent* FindMultileg(const std::string& login, uint32_t transactionId) QXA_REQUIRES(m_lock);
    PlacedDeal* FindDeal(uint32_t transactionId) QXA_REQUIRES(m_lock);
    TraderReport* FindReport(const std::string& login, uint32_t transactionId) QXA_REQUIRES(m_lock);
    // The deal's own trade for its trader, as a fill of the book would give it.
    EventBytes DealTrade(const PlacedDeal& deal, int64_t tradeNo, int32_t now) QXA_REQUIRES(m_lock);

    // Set before the server starts; its lock is taken under this one, never the other way.
    PositionBook* m_positions = nullptr;
    mutable platform::Mutex m_lock;
    std::vector<SecurityRecord> m_securities QXA_GUARDED_BY(m_lock);
    std::map<BoardKey, TradingBook> m_books QXA_GUARDED_BY(m_lock);
    std::vector<PlacedOrder> m_orders QXA_GUARDED_BY(m_lock);  // in the order they came
    // Where in m_orders the orders that may still wait for their condition are:
    // the watch looks at these, not at every order placed.
    std::vector<size_t> m_watching QXA_GUARDED_BY(m_lock);
    std::map<uint64_t, Outbox> m_outboxes QXA_GUARDED_BY(m_lock);
    std::deque<Refusal> m_refusals QXA_GUARDED_BY(m_lock);
    std::vector<TransactionSeen> m_seen QXA_GUARDED_BY(m_lock);
    std::vector<TradeFill> m_fills QXA_GUARDED_BY(m_lock);
    size_t m_published QXA_GUARDED_BY(m_lock) = 0;  // fills taken by TakeNewFills
    std::vector<OwnTradeSent> m_trades QXA_GUARDED_BY(m_lock);
    std::vector<PlacedStop> m_stops QXA_GUARDED_BY(m_lock);  // in the order they came
    std::vector<TraderUsTrade> m_usTrades QXA_GUARDED_BY(m_lock);
    std::vector<TraderReport> m_reports QXA_GUARDED_BY(m_lock);
    std::vector<PlacedDeal> m_deals QXA_GUARDED_BY(m_lock);  // in the order they came
    std::vector<TraderMultilegOrder> m_multilegOrders QXA_GUARDED_BY(m_lock);
    std::vector<TraderMultilegTrade> m_multilegTrades QXA_GUARDED_BY(m_lock);
    std::set<uint16_t> m_marketOne QXA_GUARDED_BY(m_lock);  // the securities of market 1
    struct Last {
        int32_t price = 0;
        int64_t tradeNo = 0;  // 0: set by a test
    };
    std::map<BoardKey, Last> m_last QXA_GUARDED_BY(m_lock);
    int32_t m_clock QXA_GUARDED_BY(m_lock) = 0;    // the last server time seen
    std::mt19937 m_random QXA_GUARDED_BY(m_lock);  // the ticker's, seeded by the market file
    uint32_t m_nextTransaction QXA_GUARDED_BY(m_lock) = 1;
    int64_t m_nextOrderNo QXA_GUARDED_BY(m_lock) = 1;
    int64_t m_nextTradeNo QXA_GUARDED_BY(m_lock) = 1;
};

}  // namespace testserver

}  // namespace qxa
