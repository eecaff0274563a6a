/*
 * Runs the trading side of the test server: it checks requests, keeps orders, stops, books and
 * fills in memory, and queues the resulting events for the traders' sessions. OnTransact decodes a
 * request, checks it, carries it out and then calls Watch, which fires the stops and conditional
 * orders that the new prices or the time have reached. Orders meet the book in Enter, and Rested
 * records each fill and the last price the watching depends on. Events wait in one outbox per
 * session until TakeEvents collects them. All this state is under m_lock: the public entry points
 * take it, while helpers such as Box, Place and Watch expect it to be held.
 */
#include "testserver/TradingService.h"

#include "testserver/PositionBook.h"

#include <algorithm>
#include <limits>

#include "model/TradeCodes.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

// Refusal codes.
constexpr uint8_t kClientNotAdmitted = 1;
constexpr uint8_t kTraderNotAdmitted = 2;
constexpr uint8_t kClientNotServed = 3;
constexpr uint8_t kNoSuchOrder = 5;
constexpr uint8_t kNotAllowed = 6;
constexpr uint8_t kWrongFormat = 12;
constexpr uint8_t kNotTraded = 13;
constexpr uint8_t kServerText = 30;

constexpr uint8_t kClientMayTrade = 1;
constexpr uint8_t kLastMoveFlag = 3;
constexpr size_t kAuthorLength = 12;
// One less than a new order's reference may have on the wire, so Place cuts a reference of 21
// characters to 20.
constexpr size_t kBrokerRefLength = 20;
constexpr const char* kOffStep = "The price is not a multiple of the price step.";
constexpr int32_t kPercentScale = 10000;  // percents with two decimals
// The ticker's trade and the quantities it quotes.
constexpr uint32_t kLargestScriptedTrade = 10;
constexpr uint32_t kRequoteBase = 5;
constexpr uint32_t kRequoteSpread = 46;
constexpr uint32_t kGrowth = 5;

// The states in which an order can still be cancelled: resting in the book, or waiting for its
// condition.
bool Working(uint8_t status) { return status == OS_ACTIVE || status == OS_WATCHING; }

// The change that tells a trader his order was withdrawn.
EventBytes Withdrawn(const PlacedOrder& order) {
    OrderChange c;
    c.transactionId = order.transactionId;
    c.status = order.body.status;
    c.canceller = order.body.canceller;
    c.withdrawTime = order.body.withdrawTime;
    return EncodeOrderModify(c);
}

// The states in which a stop can still fire or be cancelled. A take profit that follows the price
// in its correction is still one of them.
bool Watching(uint8_t stopStatus) { return stopStatus == kStopWatching || stopStatus == kTakeProfitCorrection; }

bool OnCover(uint8_t condition) { return condition == COND_COV_DOWN || condition == COND_COV_UP; }

// The percent has two decimals, so 150 means 1.5%: a price of 20000 gives 20000 * 150 / 10000 =
// 300. The product is taken in 64 bits because it can pass the 32-bit range; the division drops
// the fraction.
int32_t Percent(int32_t price, int32_t percent) {
    return static_cast<int32_t>(int64_t{price} * percent / kPercentScale);
}

// A price brought onto the step towards the last price: up for a sell, down for
// a buy, so that it never gives away more than the guard spread.
int32_t OnStep(int32_t price, int32_t step, char side) {
    if (step <= 1) return price;
    // The double remainder rounds down for negative prices too. With step 5, 1003 goes to 1000 for
    // a buy and 1005 for a sell; -3 goes down to -5, where a single remainder would give 0.
    int32_t down = price - ((price % step) + step) % step;
    return side == kSideBuy || down == price ? down : down + step;
}

// The whole stop as the trader's sessions learn it.
StopChange StopReport(const PlacedStop& stop) {
    const StopOrderRequest& r = stop.request;
    StopChange c;
    c.transactionId = stop.transactionId;
    c.status = stop.status;
    c.security = r.security;
    c.board = r.board;
    c.client = r.client;
    c.side = r.side;
    c.options = r.mask;
    c.validBefore = r.validBefore;
    c.author = stop.login.substr(0, kAuthorLength);
    c.acceptTime = stop.acceptTime;
    c.linkedOrderNo = r.linkedOrderNo;
    if (r.stopLoss) {
        c.stopLossPrice = r.stopLoss->price;
        c.stopLossActivation = r.stopLoss->activation;
        c.stopLossGuardTime = r.stopLoss->guardTime;
        c.stopLossQuantity = r.stopLoss->quantity;
        c.stopLossBrokerRef = r.stopLoss->brokerRef;
    }
    if (r.takeProfit) {
        c.takeProfitCorrection = r.takeProfit->correction;
        c.takeProfitSpread = r.takeProfit->guardSpread;
        c.takeProfitActivation = r.takeProfit->activation;
        c.takeProfitGuardTime = r.takeProfit->guardTime;
        c.takeProfitQuantity = r.takeProfit->quantity;
        c.takeProfitBrokerRef = r.takeProfit->brokerRef;
    }
    c.expiry = r.expiration;
    if (r.venue != 0) c.routingScheme = r.venue;
    if (stop.status == kStopCancelled) {
        c.withdrawTime = stop.withdrawTime;
        c.canceller = stop.login.substr(0, kAuthorLength);  // only its trader cancels it
    }
    // Until the stop has fired, orderTransaction is 0 and no order is reported. The trade number
    // stays out when the price that fired the stop was set by hand and not by a trade.
    if (stop.orderTransaction != 0) {
        c.activeOrderNo = stop.orderNo;
        if (stop.tradeNo != 0) c.allTradeNo = stop.tradeNo;
    }
    if (stop.extremum) c.takeProfitExtremum = *stop.extremum;
    return c;
}

}  // namespace

// Replaces the market and drops orders, stops, fills and outboxes with it. The order and
// transaction counters are not set back, so numbers go on rising from one market to the next. The
// recorded requests and the queued refusals are not cleared here either.
void TradingService::SetMarket(const MarketModel& model) {
    platform::MutexLock g(m_lock);
    m_securities = model.securities;
    m_books.clear();
    m_orders.clear();
    // Holds indices into m_orders, so it must be emptied together with that list.
    m_watching.clear();
    m_outboxes.clear();
    m_fills.clear();
    // Counts the fills already handed out by TakeNewFills; it has to return to 0 with the list it
    // points into.
    m_published = 0;
    m_trades.clear();
    m_stops.clear();
    m_last.clear();
    m_usTrades = model.usTrades;
    m_reports = model.reports;
    SetBilateral(model);
    // The books of the market data first, then the further resting orders.
    for (const BookRecord& b : model.marketData.books) {
        for (const BookLevel& l : b.levels) {
            BookEntry e;
            e.orderNo = m_nextOrderNo++;
            e.side = l.ask ? kSideSell : kSideBuy;
            e.price = l.price;
            e.balance = l.quantity;
            // A scripted entry has a number but no PlacedOrder behind it. When it trades, Rested
            // finds no owner and informs nobody.
            e.scripted = true;
            e.yield = l.yield;
            e.source = l.source;
            m_books[{b.security, b.board}].Add(e);
        }
    }
    for (const RestingOrderRecord& o : model.orders) {
        BookEntry e;
        e.orderNo = m_nextOrderNo++;
        e.side = o.side;
        e.price = o.price;
        e.balance = o.quantity;
        e.scripted = true;
        m_books[{o.security, o.board}].Add(e);
    }
    // One count for every trade of the books, after the file's tapes.
    for (const TradeRecord& t : model.marketData.trades)
        if (t.deal == 0) m_nextTradeNo = std::max(m_nextTradeNo, t.number + 1);
    // A fixed seed, 1 when the market has no ticker, makes the scripted trades repeat from run to
    // run for the same sequence of calls.
    m_random.seed(model.marketData.ticker ? model.marketData.ticker->seed : 1);
}

// Queued refusals are used up one per transaction, oldest first, and take the place of the checks:
// even a request that would pass gets the refusal.
void TradingService::RefuseNext(const Refusal& refusal) {
    platform::MutexLock g(m_lock);
    m_refusals.push_back(refusal);
}

void TradingService::SetNextTransactionId(uint32_t id) {
    platform::MutexLock g(m_lock);
    m_nextTransaction = id;
}

void TradingService::SetNextOrderNo(int64_t orderNo) {
    platform::MutexLock g(m_lock);
    m_nextOrderNo = orderNo;
}

std::vector<TransactionSeen> TradingService::Transactions() const {
    platform::MutexLock g(m_lock);
    return m_seen;
}

std::vector<PlacedOrder> TradingService::Orders() const {
    platform::MutexLock g(m_lock);
    return m_orders;
}

// Hands out a copy, since a pointer into m_orders would not survive the next placed order once the
// lock is released.
std::optional<PlacedOrder> TradingService::Order(uint32_t transactionId) const {
    platform::MutexLock g(m_lock);
    for (const PlacedOrder& o : m_orders)
        if (o.transactionId == transactionId) return o;
    return std::nullopt;
}

std::vector<BookEntry> TradingService::Book(uint16_t security, uint16_t board, char side) const {
    platform::MutexLock g(m_lock);
    // Looked up with find and not with the index operator, which would create an empty book and
    // cannot be used in a const method.
    const auto it = m_books.find({security, board});
    return it == m_books.end() ? std::vector<BookEntry>{} : it->second.Side(side);
}

std::vector<BookLevelSum> TradingService::Levels(uint16_t security, uint16_t board) const {
    platform::MutexLock g(m_lock);
    const auto it = m_books.find({security, board});
    return it == m_books.end() ? std::vector<BookLevelSum>{} : it->second.Levels();
}

// Makes one trade of the market itself: an incoming side with no order behind it takes from the
// best price of the other side. Returns false, with nothing traded, when both sides of the book
// are empty.
bool TradingService::ScriptedTrade(uint16_t security, uint16_t board, int32_t now) {
    platform::MutexLock g(m_lock);
    m_clock = now;
    TradingBook& book = m_books[{security, board}];
    bool hitAsk = m_random() % 2 == 1;
    std::optional<int32_t> best = book.Best(hitAsk ? kSideSell : kSideBuy);
    // The side picked at random may be empty; then the other one is tried before giving up.
    if (!best) {
        hitAsk = !hitAsk;
        best = book.Best(hitAsk ? kSideSell : kSideBuy);
    }
    if (!best) return false;
    const char resting = hitAsk ? kSideSell : kSideBuy;
    const char incoming = hitAsk ? kSideBuy : kSideSell;
    const int64_t available = book.QuantityAt(resting, *best);
    // Between 1 and the smaller of 10 and what rests at the best price, so the trade never reaches
    // a second price level. With 4 available the remainder is 0 to 3 and the quantity 1 to 4.
    const auto quantity =
        static_cast<int64_t>(1 + m_random() % std::min<int64_t>(available, int64_t{kLargestScriptedTrade}));
    Traded others;
    for (const BookFill& f : book.Match(incoming, *best, quantity)) {
        TradeFill fill;
        fill.tradeNo = m_nextTradeNo++;
        fill.security = security;
        fill.board = board;
        fill.time = now;
        fill.price = f.price;
        fill.quantity = f.quantity;
        fill.aggressorSide = incoming;
        Rested(f, fill, others);
    }
    // The market quotes again where the trade left nothing, so that the book keeps its prices.
    if (book.QuantityAt(resting, *best) == 0) {
        BookEntry e;
        // The number is only offered here. The counter moves on when AddScripted returns that same
        // number; otherwise the number stays free for the next entry.
        e.orderNo = m_nextOrderNo;
        e.side = resting;
        e.price = *best;
        // Gives 5 to 50: the base of 5 plus a remainder of 0 to 45.
        e.balance = kRequoteBase + m_random() % kRequoteSpread;
        if (book.AddScripted(e) == e.orderNo) ++m_nextOrderNo;
    }
    // The other side gains at one of its prices.
    std::vector<int32_t> prices;
    for (const BookLevelSum& l : book.Levels())
        if (l.side == incoming) prices.push_back(l.price);
    // With no price on the incoming side there is nothing to add to, and the remainder below would
    // divide by zero.
    if (!prices.empty()) {
        BookEntry e;
        e.orderNo = m_nextOrderNo;
        e.side = incoming;
        e.price = prices[m_random() % prices.size()];
        e.balance = 1 + m_random() % kGrowth;
        if (book.AddScripted(e) == e.orderNo) ++m_nextOrderNo;
    }
    // The owners' events are queued before Watch runs, so the trade reaches them ahead of whatever
    // its price sets off.
    DeliverAll(std::move(others));
    Watch(now);
    return true;
}

std::vector<TradeFill> TradingService::Fills() const {
    platform::MutexLock g(m_lock);
    return m_fills;
}

std::vector<TradeFill> TradingService::TakeNewFills() {
    platform::MutexLock g(m_lock);
    // The fills are only ever appended, so those past the published count are the new ones. With 5
    // fills and 3 published, the last two are returned and the count becomes 5.
    std::vector<TradeFill> fresh(m_fills.begin() + static_cast<std::ptrdiff_t>(m_published), m_fills.end());
    m_published = m_fills.size();
    return fresh;
}

std::vector<OwnTradeSent> TradingService::Trades() const {
    platform::MutexLock g(m_lock);
    return m_trades;
}

std::vector<PlacedStop> TradingService::Stops() const {
    platform::MutexLock g(m_lock);
    return m_stops;
}

void TradingService::SetLastPrice(uint16_t security, uint16_t board, int32_t price) {
    platform::MutexLock g(m_lock);
    // Trade number 0 marks a price without a trade; a stop fired by it then reports no trade
    // number.
    m_last[{security, board}] = {price, 0};
    // No time comes with the price, so the last one the service was told is used.
    Watch(m_clock);
}

std::optional<int32_t> TradingService::LastPrice(uint16_t security, uint16_t board) const {
    platform::MutexLock g(m_lock);
    const auto it = m_last.find({security, board});
    if (it == m_last.end()) return std::nullopt;
    return it->second.price;
}

// Finds a session's outbox, or creates it and fills it with the trader's present state. The order
// of the calls matters: the outbox must exist before a change that Deliver is to add, otherwise
// the session gets the change as part of that first state. A caller without a login gets null.
TradingService::Outbox* TradingService::Box(uint64_t session, const std::string& login) {
    if (login.empty()) return nullptr;
    const auto [it, fresh] = m_outboxes.try_emplace(session);
    if (fresh) {
        // A session new to trading learns the trader's orders as they are.
        it->second.login = login;
        for (const PlacedOrder& o : m_orders)
            if (o.login == login) it->second.events.push_back(EncodeOrderNew(o.transactionId, o.body));
        for (const OwnTradeSent& trade : m_trades)
            if (trade.login == login) it->second.events.push_back(EncodeOwnTrade(trade.trade));
        for (const PlacedStop& stop : m_stops)
            if (stop.login == login) it->second.events.push_back(EncodeStop(StopReport(stop)));
        for (const TraderUsTrade& trade : m_usTrades)
            if (trade.login == login) it->second.events.push_back(EncodeUsTrade(trade.trade));
        for (const TraderReport& report : m_reports)
            if (report.login == login) it->second.events.push_back(EncodeReport(report.report));
        LearnBilateral(it->second);
    }
    return &it->second;
}

// Every session of the trader that has an outbox gets its own copy. A session without one is not
// served here; it learns the outcome from the state that Box gives it later.
void TradingService::Deliver(const std::string& login, EventBytes event) {
    for (auto& [session, box] : m_outboxes)
        if (box.login == login) box.events.push_back(event);
}

// The pointer is good only until the next order is added, since m_orders may then move its
// elements. Callers that place an order in between keep the transaction id or an index and look
// the order up again.
PlacedOrder* TradingService::Find(uint32_t transactionId) {
    for (PlacedOrder& o : m_orders)
        if (o.transactionId == transactionId) return &o;
    return nullptr;
}

// An empty login matches the orders of all traders. Rested uses that to find the owner of a
// resting order, while a move passes the login so that a trader reaches only his own.
PlacedOrder* TradingService::FindByNumber(const std::string& login, int64_t orderNo) {
    for (PlacedOrder& o : m_orders)
        if (o.body.orderNo == orderNo && (login.empty() || o.login == login)) return &o;
    return nullptr;
}

PlacedStop* TradingService::FindStop(uint32_t transactionId) {
    for (PlacedStop& s : m_stops)
        if (s.transactionId == transactionId) return &s;
    return nullptr;
}

const SecurityRecord* TradingService::Security(uint16_t id) const {
    for (const SecurityRecord& s : m_securities)
        if (s.id == id) return &s;
    return nullptr;
}

// The value in hundredths. A price of 12345 with 2 decimals, 3 lots and a lot of 10 give 12345 * 3
// * 10 * 100 = 37035000, then 370350 after two divisions by ten, which is 3703.50. An unknown
// security gives 0.
int64_t TradingService::ValueOf(uint16_t security, int32_t price, int64_t lots) const {
    const SecurityRecord* s = Security(security);
    if (!s) return 0;
    // The price is a mantissa in the security's decimals; a value beyond 64 bits is held at the bound.
    __int128 value = static_cast<__int128>(price) * lots * s->lot * 100;
    // The division comes after the product, in 128 bits, so the decimals of the price are not lost
    // before they are multiplied.
    for (int32_t d = 0; d < s->decimals; ++d) value /= 10;
    const __int128 bound = std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(std::clamp<__int128>(value, -bound, bound));
}

bool TradingService::HasTraded(const std::string& login) const {
    platform::MutexLock g(m_lock);
    return std::any_of(m_trades.begin(), m_trades.end(), [&](const OwnTradeSent& t) { return t.login == login; });
}

EventBytes TradingService::TakeEvents(uint64_t session, const std::string& login, uint32_t room,
                                      std::optional<int32_t> now) {
    platform::MutexLock g(m_lock);
    if (now) {
        // The time is moved on before the events are taken, so orders that were waiting for it are
        // activated and their events can go out in this same call.
        m_clock = *now;
        Watch(*now);
    }
    Outbox* box = Box(session, login);
    EventBytes out;
    // Only whole events are taken, in order. With room for 100 bytes and events of 60, 30 and 20,
    // the first two go out and the third waits. An event larger than the room stays at the front
    // and holds back those behind it.
    while (box && !box->events.empty() && out.size() + box->events.front().size() <= room) {
        out.insert(out.end(), box->events.front().begin(), box->events.front().end());
        box->events.pop_front();
    }
    return out;
}

// Handles one request from the raw bytes to the reply. Decoding and signature checks come first
// and work on local data; the lock is then held from the refusal check to the reply, so the state
// that was checked is the state acted on.
void TradingService::OnTransact(const TradingContext& t, CSocketStream& in, CSocketStream& out) {
    TransactionSeen seen;
    seen.connection = t.connection;
    seen.session = t.sessionId;
    seen.login = t.login;
    const CSocketStream::Position start = in.GetCursor();
    const uint32_t length = in.GetDataEnd() > start ? in.GetDataEnd() - start : 0;
    seen.bytes.resize(length);
    if (length && !in.ReadBytes(length, seen.bytes.data(), false)) seen.bytes.clear();
    // Copying the bytes for the record moved the cursor to the end; the decoder needs it back at
    // the kind byte.
    in.SetCursor(start);
    const std::set<uint16_t> marketOne = MarketOneSecurities();
    seen.request = ReadTransaction(in, [&](uint16_t security) { return marketOne.count(security) != 0; });
    // A provider session: every signed text must carry the user's signature.
    if (t.signatureCheck && seen.request.signedTrailer) {
        // Starts as false for an empty list, so a trailer without signatures does not count as
        // checked. After the first failure the check is not called for the rest.
        bool all = !seen.request.signatures.empty();
        for (const auto& s : seen.request.signatures) all = all && t.signatureCheck(s.data(), s.size());
        seen.request.signerChecked = all;
    }
    // A reference into `seen`, so `seen` may be moved into the record only after the reply has
    // been written.
    const TransactionRequest& r = seen.request;

    platform::MutexLock g(m_lock);
    m_clock = t.now;
    std::optional<Refusal> refusal;
    if (!m_refusals.empty()) {
        refusal = m_refusals.front();
        m_refusals.pop_front();
    } else {
        refusal = Check(t, r);
    }
    if (refusal) {
        seen.resume = refusal->code;
        WriteRefusal(out, r.kind, *refusal, t.subBrokers);
        m_seen.push_back(std::move(seen));
        return;
    }
    // Before the order exists, so that a session new to trading does not learn it twice.
    Box(t.session, t.login);
    uint32_t id = 0;
    // Check has found the order or stop under this same lock, which is why the results of Find and
    // FindStop are used without a test for null. The cancels handled here leave the id at 0, and
    // their acceptance does not send it.
    switch (r.kind) {
        case kTransactNewOrder: id = Place(t, r.newOrder); break;
        case kTransactCancelOrder: Cancel(t, *Find(r.cancel.target)); break;
        case kTransactMoveOrder: id = Move(t, r.move); break;
        case kTransactStop: id = PlaceStop(t, r.stop); break;
        case kTransactCancelStop: CancelStop(t, *FindStop(r.cancelStop)); break;
        default: id = TransactBilateral(t, r); break;
    }
    // Runs before the acceptance is written but after the request is complete, so a stop whose
    // level is already reached fires within the request that placed it.
    Watch(t.now);
    WriteAcceptance(out, r.kind, id, t.now, r.kind == kTransactStop ? r.stop.packetId : r.newOrder.packetId);
    seen.transactionId = id;
    m_seen.push_back(std::move(seen));
}

// A market order has no price to check. Otherwise, with step 5, 1005 passes and 1003 leaves a
// remainder of 3 and is refused with the text.
std::optional<Refusal> TradingService::CheckPrice(const SecurityRecord& s, uint8_t flags, int32_t price) const {
    if (IsMarketOrder(flags) || price % s.priceStep == 0) return std::nullopt;
    Refusal r = Refuse(kServerText);
    r.text = kOffStep;
    return r;
}

// Returns the refusal for a request, or nothing when it may go ahead. The first failing test
// decides the code, so the order of the tests is part of the behaviour: the trader, the kind and
// the format come before anything that reads the body. The later steps rely on what passes here,
// such as an existing target and an admissible quantity.
std::optional<Refusal> TradingService::Check(const TradingContext& t, const TransactionRequest& r) {
    if (t.sessionId == 0 || t.login.empty()) return Refuse(kTraderNotAdmitted);
    if (!r.known) return Refuse(kNotAllowed);
    if (!r.decoded) return Refuse(kWrongFormat);
    // With a provider every transaction carries the user's signatures.
    if (t.signatureCheck && !r.signerChecked) return Refuse(kWrongFormat);
    auto clientCheck = [&](uint32_t id) { return CheckClient(t, id); };
    switch (r.kind) {
        case kTransactNewOrder: {
            const NewOrderRequest& o = r.newOrder;
            if (auto refused = clientCheck(o.client)) return refused;
            const SecurityRecord* s = Security(o.security);
            if (!s || std::find(s->boards.begin(), s->boards.end(), o.board) == s->boards.end())
                return Refuse(kNotTraded);
            if (OnCover(o.condition.kind)) return Refuse(kNotAllowed);
            // The visible and hidden quantities are added in 64 bits because Place keeps their sum
            // in a 32-bit balance.
            if ((o.side != kSideBuy && o.side != kSideSell) || o.quantity < 1 || o.hidden < 0 ||
                int64_t{o.quantity} + o.hidden > std::numeric_limits<int32_t>::max())
                return Refuse(kWrongFormat);
            return CheckPrice(*s, o.flags, o.price);
        }
        case kTransactCancelOrder: {
            const PlacedOrder* order = Find(r.cancel.target);
            // An order of another trader gets the same answer as one that does not exist, as does
            // one already matched or cancelled.
            if (!order || order->login != t.login || !Working(order->body.status)) return Refuse(kNoSuchOrder);
            return std::nullopt;
        }
        case kTransactMoveOrder: {
            const MoveOrderRequest& m = r.move;
            const PlacedOrder* order = FindByNumber(t.login, m.orderNo);
            // Only an order resting in the book can be moved. One still waiting for its condition
            // can be cancelled but is refused here.
            if (!order || order->body.status != OS_ACTIVE) return Refuse(kNoSuchOrder);
            if (m.moveFlag > kLastMoveFlag || (m.moveFlag != 0 && m.quantity < 1)) return Refuse(kWrongFormat);
            if (auto refused = clientCheck(order->body.client)) return refused;
            const SecurityRecord* s = Security(order->body.security);
            if (!s) return Refuse(kNotTraded);
            // The flags come from the order, since a move keeps them: a market order needs no
            // price on the step.
            return CheckPrice(*s, order->body.flags, m.price);
        }
        case kTransactStop: {
            const StopOrderRequest& o = r.stop;
            if (auto refused = clientCheck(o.client)) return refused;
            const SecurityRecord* s = Security(o.security);
            if (!s || std::find(s->boards.begin(), s->boards.end(), o.board) == s->boards.end())
                return Refuse(kNotTraded);
            if ((o.side != kSideBuy && o.side != kSideSell) || (!o.stopLoss && !o.takeProfit) ||
                (o.stopLoss && o.stopLoss->quantity < 1) || (o.takeProfit && o.takeProfit->quantity < 1))
                return Refuse(kWrongFormat);
            // Without positions a share of one cannot be told.
            if (o.mask & (kStopLossPercent | kTakeProfitPercent)) return Refuse(kNotAllowed);
            // The flags are passed as 0 so that the price is tested in each case. A stop loss by
            // market skips its own price because Fire sets that to 0, and a take profit has only
            // its activation tested because Fire brings the order's price onto the step.
            std::optional<Refusal> offStep;
            if (o.stopLoss) {
                offStep = CheckPrice(*s, 0, o.stopLoss->activation);
                if (!offStep && !(o.mask & kStopLossByMarket)) offStep = CheckPrice(*s, 0, o.stopLoss->price);
            }
            if (!offStep && o.takeProfit) offStep = CheckPrice(*s, 0, o.takeProfit->activation);
            return offStep;
        }
        case kTransactCancelStop: {
            const PlacedStop* stop = FindStop(r.cancelStop);
            if (!stop || stop->login != t.login || !Watching(stop->status)) return Refuse(kNoSuchOrder);
            return std::nullopt;
        }
        default: return CheckBilateral(t, r);
    }
}

// A client missing from the session's list and one listed without the right to trade are refused
// with different codes.
std::optional<Refusal> TradingService::CheckClient(const TradingContext& t, uint32_t id) {
    const auto client =
        std::find_if(t.clients.begin(), t.clients.end(), [&](const ClientRecord& c) { return c.id == id; });
    if (client == t.clients.end()) return Refuse(kClientNotServed);
    if (!(client->flags & kClientMayTrade)) return Refuse(kClientNotAdmitted);
    return std::nullopt;
}

// Records a new order, lets it trade and queues its events. Both a trader's request and a fired
// stop come through here; the stop passes `answered` as false, as no request is waiting for a
// success result. Only the login and the time of the context are used.
uint32_t TradingService::Place(const TradingContext& t, const NewOrderRequest& r, bool answered) {
    PlacedOrder o;
    o.transactionId = m_nextTransaction++;
    o.login = t.login;
    OrderBodyEvent& b = o.body;
    b.security = r.security;
    b.board = r.board;
    b.client = r.client;
    b.side = r.side;
    b.flags = r.flags;
    b.price = r.price;
    b.quantity = r.quantity;
    b.brokerRef = r.brokerRef.substr(0, kBrokerRefLength);
    b.condition = r.condition;
    b.author = t.login.substr(0, kAuthorLength);
    b.acceptTime = t.now;
    b.time = t.now;
    b.orderNo = m_nextOrderNo++;
    // The balance counts the hidden part while the quantity stays the visible one: 100 with 50
    // hidden gives a quantity of 100 and a balance of 150.
    b.balance = r.quantity + r.hidden;
    b.value = OrderBodyEvent::Value{ValueOf(r.security, r.price, int64_t{r.quantity} + r.hidden), 0, {}};
    if (r.expiration != 0) b.expiry = OrderBodyEvent::Expiry{r.expiration, 0};
    if (r.hidden != 0) b.hidden = r.hidden;
    if (r.venue != 0) b.routingScheme = r.venue;
    // A conditional order waits for its condition off the book.
    b.status = r.condition.kind != COND_NONE ? OS_WATCHING : OS_ACTIVE;
    m_orders.push_back(std::move(o));
    // From here on the order is reached by its index: `o` has been moved from, and `b` refers to
    // it. m_watching stores the same index, which stays right because orders are appended and not
    // erased one by one.
    const size_t at = m_orders.size() - 1;
    if (m_orders[at].body.status == OS_WATCHING) m_watching.push_back(at);
    if (answered) Deliver(t.login, EncodeSuccessResult(kTransactNewOrder, m_orders[at].transactionId));
    // Matching comes before the order is announced, so its first event already has the balance and
    // status after any trades. The trader's own trades follow it, and the changes of the resting
    // orders come last.
    Entered entered = m_orders[at].body.status == OS_ACTIVE ? Enter(t, m_orders[at]) : Entered{};
    Deliver(t.login, EncodeOrderNew(m_orders[at].transactionId, m_orders[at].body));
    for (EventBytes& trade : entered.own) Deliver(t.login, std::move(trade));
    DeliverAll(std::move(entered.others));
    return m_orders[at].transactionId;
}

// Takes the order off the book but leaves it in m_orders with its new status, so that indices stay
// right and later sessions can still learn of it. An order that was waiting for its condition has
// no book entry; Watch drops it from its list on the next pass.
void TradingService::Cancel(const TradingContext& t, PlacedOrder& order) {
    OrderBodyEvent& b = order.body;
    m_books[{b.security, b.board}].Remove(b.orderNo);
    b.status = OS_CANCELLED;
    b.canceller = t.login.substr(0, kAuthorLength);
    b.withdrawTime = t.now;
    Deliver(t.login, EncodeSuccessResult(kTransactCancelOrder, order.transactionId));
    Deliver(t.login, Withdrawn(order));
}

uint32_t TradingService::Move(const TradingContext& t, const MoveOrderRequest& r) {
    // Valid only until the moved order is added below, since that may move the elements of
    // m_orders. Everything needed from the old order is copied before then.
    PlacedOrder& old = *FindByNumber(t.login, r.orderNo);
    OrderBodyEvent& was = old.body;
    m_books[{was.security, was.board}].Remove(was.orderNo);
    was.status = OS_CANCELLED;
    was.canceller = t.login.substr(0, kAuthorLength);
    was.withdrawTime = t.now;
    Deliver(t.login, EncodeSuccessResult(kTransactMoveOrder, old.transactionId));
    Deliver(t.login, Withdrawn(old));

    // The order comes back at its new price as a new one, behind those resting there.
    PlacedOrder moved = old;
    OrderBodyEvent& b = moved.body;
    moved.transactionId = m_nextTransaction++;
    b.price = r.price;
    // Flag 0 carries over what was left: an order of 100 with 40 traded comes back with 60. Other
    // flags take the quantity sent.
    b.quantity = r.moveFlag == 0 ? was.balance : r.quantity;
    b.balance = b.quantity;
    // The remaining balance already included the hidden part, so the new order shows the whole
    // quantity.
    b.hidden.reset();
    b.value = OrderBodyEvent::Value{ValueOf(b.security, b.price, b.quantity), 0, {}};
    b.orderNo = m_nextOrderNo++;
    b.acceptTime = t.now;
    b.time = t.now;
    b.status = OS_ACTIVE;
    // The copy was made after the old order was withdrawn, so the traces of that withdrawal have
    // to be cleared from the new one.
    b.canceller.clear();
    b.withdrawTime.reset();
    m_orders.push_back(std::move(moved));  // `old` is not used past here
    const size_t at = m_orders.size() - 1;
    // The new price may cross the book, so the moved order can trade at once, just like a new one.
    Entered entered = Enter(t, m_orders[at]);
    Deliver(t.login, EncodeOrderNew(m_orders[at].transactionId, m_orders[at].body));
    for (EventBytes& trade : entered.own) Deliver(t.login, std::move(trade));
    DeliverAll(std::move(entered.others));
    return m_orders[at].transactionId;
}

// Matches the order against the other side of its book and settles what is left: it is matched,
// cancelled or rests. The events are returned and not queued, because the caller must announce the
// order itself before its trades. An order of 10 with fills of 4 and 3 keeps a balance of 3, which
// rests unless it is a market order.
TradingService::Entered TradingService::Enter(const TradingContext& t, PlacedOrder& order) {
    OrderBodyEvent& b = order.body;
    TradingBook& book = m_books[{b.security, b.board}];
    const bool market = IsMarketOrder(b.flags);
    // A missing limit lets a market order take whatever price the book has.
    const std::vector<BookFill> fills =
        book.Match(b.side, market ? std::nullopt : std::optional<int32_t>(b.price), b.balance);
    Entered entered;
    for (const BookFill& f : fills) {
        b.balance -= static_cast<int32_t>(f.quantity);
        TradeFill fill;
        fill.tradeNo = m_nextTradeNo++;
        fill.security = b.security;
        fill.board = b.board;
        fill.time = t.now;
        fill.price = f.price;
        fill.quantity = f.quantity;
        fill.aggressorSide = b.side;
        fill.aggressorOrderNo = b.orderNo;
        fill.aggressorTransaction = order.transactionId;
        entered.own.push_back(OwnTrade(order, fill));
        // Completes the fill with the resting side and stores it, so the aggressor's fields must
        // be set before this call.
        Rested(f, fill, entered.others);
    }
    if (b.balance == 0) {
        b.status = OS_MATCHED;
    } else if (market) {
        // What a market order could not take does not rest.
        b.status = OS_CANCELLED;
        b.withdrawTime = t.now;
    } else {
        BookEntry rest;
        // The entry carries the order's own number; through it Rested finds the owner when someone
        // trades with this rest later.
        rest.orderNo = b.orderNo;
        rest.side = b.side;
        rest.price = b.price;
        rest.balance = b.balance;
        book.Add(rest);
    }
    return entered;
}

// Settles the resting side of one fill, then records the fill and the last price. Scripted trades
// and traders' orders both pass through here. It does not start Watch itself, since the order that
// is trading may not be settled yet; that call comes later from the public entry points.
void TradingService::Rested(const BookFill& rested, TradeFill& fill, Traded& others) {
    fill.restingOrderNo = rested.orderNo;
    if (PlacedOrder* resting = FindByNumber("", rested.orderNo)) {
        fill.restingTransaction = resting->transactionId;
        // The balance in the fill is what remains of the resting order after this trade, so it is
        // set and not subtracted.
        resting->body.balance = static_cast<int32_t>(rested.balance);
        OrderChange change;
        change.transactionId = resting->transactionId;
        // A partly filled order keeps its status, and the change then brings only the new balance.
        if (rested.balance == 0) {
            resting->body.status = OS_MATCHED;
            change.status = OS_MATCHED;
        }
        change.balance = resting->body.balance;
        others.emplace_back(resting->login, EncodeOrderModify(change));
        others.emplace_back(resting->login, OwnTrade(*resting, fill));
    }
    // The trade number is kept beside the price so that a stop can name the trade that fired it.
    // When an order makes several fills, the last one stands.
    m_last[{fill.security, fill.board}] = {fill.price, fill.tradeNo};
    m_fills.push_back(fill);
}

// Builds one trader's view of a fill, stores it for sessions that join later and returns it
// encoded. Called once per owned side, each with that side's order, so two traders meeting give
// two records with the same trade number and opposite sides.
EventBytes TradingService::OwnTrade(const PlacedOrder& order, const TradeFill& fill) {
    const OrderBodyEvent& b = order.body;
    OwnTradeEvent e;
    e.security = fill.security;
    e.board = fill.board;
    e.client = b.client;
    e.tradeNo = fill.tradeNo;
    e.orderNo = b.orderNo;
    e.time = fill.time;
    e.side = b.side;
    e.brokerRef = b.brokerRef;
    e.price = fill.price;
    e.quantity = fill.quantity;
    e.value = ValueOf(fill.security, fill.price, fill.quantity);
    // The client's own record of a derivatives position follows a trade of its session.
    if (m_positions) e.sessionNumber = m_positions->DerivativesSessionOf(e.security);
    m_trades.push_back({order.login, e});
    EventBytes events = EncodeOwnTrade(e);
    if (m_positions) {
        const EventBytes moved = m_positions->ApplyTrade(e.client, e.security, e.side, e.quantity, e.value);
        // The position change is joined to the trade in one event, so TakeEvents cannot split them
        // between two replies.
        events.insert(events.end(), moved.begin(), moved.end());
    }
    return events;
}

void TradingService::DeliverAll(Traded events) {
    for (auto& [login, event] : events) Deliver(login, std::move(event));
}

// Only records and announces the stop. Whether its level is already reached is decided by the
// Watch call that follows in OnTransact.
uint32_t TradingService::PlaceStop(const TradingContext& t, const StopOrderRequest& r) {
    PlacedStop stop;
    stop.transactionId = m_nextTransaction++;
    stop.login = t.login;
    stop.request = r;
    stop.acceptTime = t.now;
    m_stops.push_back(std::move(stop));
    Deliver(t.login, EncodeStop(StopReport(m_stops.back())));
    return m_stops.back().transactionId;
}

void TradingService::CancelStop(const TradingContext& t, PlacedStop& stop) {
    stop.status = kStopCancelled;
    stop.withdrawTime = t.now;
    Deliver(t.login, EncodeSuccessResult(kTransactCancelStop, stop.transactionId));
    // Sessions already know the stop, so only what has changed is sent. A session that joins later
    // gets the whole of it from StopReport.
    StopChange c;
    c.transactionId = stop.transactionId;
    c.status = kStopCancelled;
    c.withdrawTime = t.now;
    c.canceller = t.login.substr(0, kAuthorLength);
    Deliver(t.login, EncodeStop(c));
}

// Fires whatever the present prices and time have reached. One pass is not enough: the order of a
// fired stop can trade and move the last price, which may reach a further stop or condition. The
// passes go on until one changes nothing.
void TradingService::Watch(int32_t now) {
    // Each pass fires at least one stop or order for good, so the passes end.
    for (bool fired = true; fired;) {
        fired = false;
        for (size_t i = 0; i < m_stops.size(); ++i)
            if (Watching(m_stops[i].status) && Reached(m_stops[i], now)) fired = true;
        // Those no longer watching (placed, cancelled) leave the list.
        size_t kept = 0;
        // Closes the gaps in place and keeps the order of placing: indices 2, 5 and 7 become 2 and
        // 7 once order 5 is cancelled.
        for (const size_t i : m_watching)
            if (m_orders[i].body.status == OS_WATCHING) m_watching[kept++] = i;
        m_watching.resize(kept);
        for (size_t k = 0; k < m_watching.size(); ++k) {
            const size_t i = m_watching[k];
            // The status is tested again because an order activated earlier in this loop stays in
            // the list until the next pass.
            if (m_orders[i].body.status != OS_WATCHING || !Met(m_orders[i], now)) continue;
            Activate(m_orders[i], now);
            fired = true;
        }
    }
}

// Tells whether a waiting order's condition holds. A side of the book without orders, or a
// security not yet traded, gives no price, and a missing price meets no condition.
bool TradingService::Met(const PlacedOrder& order, int32_t now) const {
    const OrderBodyEvent& b = order.body;
    const OrderCondition& c = b.condition;
    std::optional<int32_t> bid, ask, last;
    if (const auto it = m_books.find({b.security, b.board}); it != m_books.end()) {
        bid = it->second.Best(kSideBuy);
        ask = it->second.Best(kSideSell);
    }
    if (const auto it = m_last.find({b.security, b.board}); it != m_last.end()) last = it->second.price;
    // A buy waits for the price to come down to the condition's, a sell for it to come up.
    const auto reached = [&](const std::optional<int32_t>& p) {
        return p && (b.side == kSideBuy ? *p <= c.value : *p >= c.value);
    };
    switch (c.kind) {
        case COND_BID: return reached(bid);
        case COND_BID_OR_LAST: return reached(bid) || reached(last);
        case COND_ASK: return reached(ask);
        case COND_ASK_OR_LAST: return reached(ask) || reached(last);
        case COND_TIME: return now >= c.value;
        // The last two conditions name their direction themselves, so the side of the order plays
        // no part in them.
        case COND_LAST_UP: return last && *last >= c.value;
        case COND_LAST_DOWN: return last && *last <= c.value;
        default: return false;
    }
}

void TradingService::Activate(PlacedOrder& order, int32_t now) {
    // Enter needs only the time from the context and Deliver only the login; there is no request
    // or session behind an activation.
    TradingContext t;
    t.login = order.login;
    t.now = now;
    // Set before matching, because Enter changes the status only when the order is matched in full
    // or is a market order with a rest.
    order.body.status = OS_ACTIVE;
    order.body.time = now;
    const uint32_t id = order.transactionId;
    Entered entered = Enter(t, order);  // `order` stays valid: no order is added meanwhile
    // The change is built after matching, so a condition that leads straight to a full trade is
    // reported as matched with balance 0.
    OrderChange change;
    change.transactionId = id;
    change.status = order.body.status;
    change.time = now;
    change.balance = order.body.balance;
    change.withdrawTime = order.body.withdrawTime;
    Deliver(t.login, EncodeOrderModify(change));
    for (EventBytes& trade : entered.own) Deliver(t.login, std::move(trade));
    DeliverAll(std::move(entered.others));
}

// Moves one stop forward at the last price and returns true when its state has changed, which
// gives Watch a reason for another pass. The stop loss is tested first, so it wins when both parts
// are reached at the same price.
bool TradingService::Reached(PlacedStop& stop, int32_t now) {
    const StopOrderRequest& r = stop.request;
    const auto it = m_last.find({r.security, r.board});
    if (it == m_last.end()) return false;
    const int32_t last = it->second.price;
    const bool sell = r.side == kSideSell;
    if (stop.status == kStopWatching && r.stopLoss &&
        (sell ? last <= r.stopLoss->activation : last >= r.stopLoss->activation)) {
        Fire(stop, true, last, now);
        return true;
    }
    if (!r.takeProfit) return false;
    const TakeProfitPart& tp = *r.takeProfit;
    if (stop.status == kStopWatching) {
        if (sell ? last < tp.activation : last > tp.activation) return false;
        // With no correction asked for there is no turn to wait for, and the order goes out as
        // soon as the activation is reached.
        if (tp.correction == 0) {
            Fire(stop, false, last, now);
            return true;
        }
        stop.status = kTakeProfitCorrection;
        // The price that started the correction is the first extremum. It must be set here,
        // because the correction steps below read it without a test.
        stop.extremum = last;
        StopChange c;
        c.transactionId = stop.transactionId;
        c.status = stop.status;
        c.takeProfitExtremum = last;
        Deliver(stop.login, EncodeStop(c));
        return true;
    }
    // In correction: the best price so far, and the turn back from it.
    stop.extremum = sell ? std::max(*stop.extremum, last) : std::min(*stop.extremum, last);
    const int32_t correction = (r.mask & kCorrectionPercent) ? Percent(*stop.extremum, tp.correction) : tp.correction;
    if (sell ? last > *stop.extremum - correction : last < *stop.extremum + correction) return false;
    Fire(stop, false, last, now);
    return true;
}

// Turns a reached stop into an ordinary order through Place and links the two. `last` is the price
// that fired it, from which a take profit derives its order price.
void TradingService::Fire(PlacedStop& stop, bool stopLoss, int32_t last, int32_t now) {
    // Copies: the stop is found again once its order is placed.
    const StopOrderRequest r = stop.request;
    const uint32_t stopId = stop.transactionId;
    const std::string login = stop.login;
    stop.status = stopLoss ? kStopLossExecuted : kTakeProfitExecuted;
    // Read before Place, whose own trades would replace the last trade of this security and board.
    const int64_t tradeNo = m_last[{r.security, r.board}].tradeNo;

    NewOrderRequest order;
    order.security = r.security;
    order.board = r.board;
    order.client = r.client;
    order.side = r.side;
    const bool byMarket = (r.mask & (stopLoss ? kStopLossByMarket : kTakeProfitByMarket)) != 0;
    if (byMarket) order.flags = PROP_MARKET_PRICE;
    if (stopLoss) {
        order.price = r.stopLoss->price;
        order.quantity = r.stopLoss->quantity;
        order.brokerRef = r.stopLoss->brokerRef;
    } else {
        const TakeProfitPart& tp = *r.takeProfit;
        const int32_t spread = (r.mask & kSpreadPercent) ? Percent(last, tp.guardSpread) : tp.guardSpread;
        const SecurityRecord* s = Security(r.security);
        // A sell at a last price of 1003 with a spread of 20 gives 983, brought up to 985 on a
        // step of 5; a buy gives 1023, brought down to 1020. An unknown security counts as having
        // a step of 1.
        order.price = OnStep(r.side == kSideSell ? last - spread : last + spread, s ? s->priceStep : 1, r.side);
        order.quantity = r.takeProfit->quantity;
        order.brokerRef = r.takeProfit->brokerRef;
    }
    // Comes after both branches, so it overrides the price either of them has set.
    if (byMarket) order.price = 0;
    TradingContext t;
    t.login = login;
    t.now = now;
    const uint32_t placed = Place(t, order, false);
    PlacedStop& fired = *FindStop(stopId);
    fired.orderTransaction = placed;
    fired.orderNo = Find(placed)->body.orderNo;
    fired.tradeNo = tradeNo;

    // Queued after the events of the placed order, so a session already knows the order whose
    // number is given here.
    StopChange c;
    c.transactionId = stopId;
    c.status = fired.status;
    c.activeOrderNo = fired.orderNo;
    if (tradeNo != 0) c.allTradeNo = tradeNo;
    Deliver(login, EncodeStop(c));
}

// Answers whether the id names a conditional order of this trader. A missing order, one of another
// trader and one without a condition get the same text, and no order is changed.
void TradingService::OnMakeCondOwn(const std::string& login, CSocketStream& in, CSocketStream& out) {
    int32_t id = 0;
    if (!in.ReadPacked32(id)) return;  // an empty reply
    platform::MutexLock g(m_lock);
    const PlacedOrder* order = Find(static_cast<uint32_t>(id));
    const char* answer = "No such conditional order";
    if (order && order->login == login && order->body.condition.kind != 0) answer = "OK";
    out.WriteString(512, answer);
}

}  // namespace testserver

}  // namespace qxa
