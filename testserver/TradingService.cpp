#include "testserver/TradingService.h"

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
constexpr size_t kBrokerRefLength = 20;
constexpr const char* kOffStep = "The price is not a multiple of the price step.";

Refusal Refuse(uint8_t code) {
    Refusal r;
    r.code = code;
    return r;
}

bool Working(uint8_t status) { return status == OS_ACTIVE || status == OS_WATCHING; }

EventBytes Result(uint8_t kind, uint32_t transactionId) {
    TransactionResultEvent r;
    r.kind = kind;
    r.result = TRR_SUCCESS;
    r.transactionId = transactionId;
    return EncodeTransactionResult(r);
}

// The change that tells a trader his order was withdrawn.
EventBytes Withdrawn(const PlacedOrder& order) {
    OrderChange c;
    c.transactionId = order.transactionId;
    c.status = order.body.status;
    c.canceller = order.body.canceller;
    c.withdrawTime = order.body.withdrawTime;
    return EncodeOrderModify(c);
}

}  // namespace

void TradingService::SetMarket(const MarketModel& model) {
    platform::MutexLock g(m_lock);
    m_securities = model.securities;
    m_books.clear();
    m_orders.clear();
    m_outboxes.clear();
    m_fills.clear();
    for (const RestingOrderRecord& o : model.orders) {
        m_books[{o.security, o.board}].Add({m_nextOrderNo++, o.side, o.price, o.quantity});
    }
}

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

std::optional<PlacedOrder> TradingService::Order(uint32_t transactionId) const {
    platform::MutexLock g(m_lock);
    for (const PlacedOrder& o : m_orders)
        if (o.transactionId == transactionId) return o;
    return std::nullopt;
}

std::vector<BookEntry> TradingService::Book(uint16_t security, uint16_t board, char side) const {
    platform::MutexLock g(m_lock);
    const auto it = m_books.find({security, board});
    return it == m_books.end() ? std::vector<BookEntry>{} : it->second.Side(side);
}

std::vector<TradeFill> TradingService::Fills() const {
    platform::MutexLock g(m_lock);
    return m_fills;
}

TradingService::Outbox* TradingService::Box(uint64_t session, const std::string& login) {
    if (login.empty()) return nullptr;
    const auto [it, fresh] = m_outboxes.try_emplace(session);
    if (fresh) {
        // A session new to trading learns the trader's orders as they are.
        it->second.login = login;
        for (const PlacedOrder& o : m_orders)
            if (o.login == login) it->second.events.push_back(EncodeOrderNew(o.transactionId, o.body));
    }
    return &it->second;
}

void TradingService::Deliver(const std::string& login, EventBytes event) {
    for (auto& [session, box] : m_outboxes)
        if (box.login == login) box.events.push_back(event);
}

PlacedOrder* TradingService::Find(uint32_t transactionId) {
    for (PlacedOrder& o : m_orders)
        if (o.transactionId == transactionId) return &o;
    return nullptr;
}

PlacedOrder* TradingService::FindByNumber(const std::string& login, int64_t orderNo) {
    for (PlacedOrder& o : m_orders)
        if (o.body.orderNo == orderNo && (login.empty() || o.login == login)) return &o;
    return nullptr;
}

const SecurityRecord* TradingService::Security(uint16_t id) const {
    for (const SecurityRecord& s : m_securities)
        if (s.id == id) return &s;
    return nullptr;
}

EventBytes TradingService::TakeEvents(uint64_t session, const std::string& login, uint32_t room) {
    platform::MutexLock g(m_lock);
    Outbox* box = Box(session, login);
    EventBytes out;
    while (box && !box->events.empty() && out.size() + box->events.front().size() <= room) {
        out.insert(out.end(), box->events.front().begin(), box->events.front().end());
        box->events.pop_front();
    }
    return out;
}

void TradingService::OnTransact(const TradingContext& t, CSocketStream& in, CSocketStream& out) {
    TransactionSeen seen;
    seen.connection = t.connection;
    seen.session = t.sessionId;
    seen.login = t.login;
    const CSocketStream::Position start = in.GetCursor();
    const uint32_t length = in.GetDataEnd() > start ? in.GetDataEnd() - start : 0;
    seen.bytes.resize(length);
    if (length && !in.ReadBytes(length, seen.bytes.data(), false)) seen.bytes.clear();
    in.SetCursor(start);
    seen.request = ReadTransaction(in);
    const TransactionRequest& r = seen.request;

    platform::MutexLock g(m_lock);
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
    switch (r.kind) {
        case kTransactNewOrder: id = Place(t, r.newOrder); break;
        case kTransactCancelOrder: Cancel(t, *Find(r.cancel.target)); break;
        case kTransactMoveOrder: id = Move(t, r.move); break;
        default: break;
    }
    WriteAcceptance(out, r.kind, id, t.now, r.newOrder.packetId);
    seen.transactionId = id;
    m_seen.push_back(std::move(seen));
}

std::optional<Refusal> TradingService::CheckPrice(const SecurityRecord& s, uint8_t flags, int32_t price) const {
    if (IsMarketOrder(flags) || price % s.priceStep == 0) return std::nullopt;
    Refusal r = Refuse(kServerText);
    r.text = kOffStep;
    return r;
}

std::optional<Refusal> TradingService::Check(const TradingContext& t, const TransactionRequest& r) {
    if (t.sessionId == 0 || t.login.empty()) return Refuse(kTraderNotAdmitted);
    if (!r.known) return Refuse(kNotAllowed);
    if (!r.decoded) return Refuse(kWrongFormat);
    auto clientCheck = [&](uint32_t id) -> std::optional<Refusal> {
        const auto client =
            std::find_if(t.clients.begin(), t.clients.end(), [&](const ClientRecord& c) { return c.id == id; });
        if (client == t.clients.end()) return Refuse(kClientNotServed);
        if (!(client->flags & kClientMayTrade)) return Refuse(kClientNotAdmitted);
        return std::nullopt;
    };
    switch (r.kind) {
        case kTransactNewOrder: {
            const NewOrderRequest& o = r.newOrder;
            if (auto refused = clientCheck(o.client)) return refused;
            const SecurityRecord* s = Security(o.security);
            if (!s || std::find(s->boards.begin(), s->boards.end(), o.board) == s->boards.end())
                return Refuse(kNotTraded);
            if ((o.side != kSideBuy && o.side != kSideSell) || o.quantity < 1 || o.hidden < 0 ||
                int64_t{o.quantity} + o.hidden > std::numeric_limits<int32_t>::max())
                return Refuse(kWrongFormat);
            return CheckPrice(*s, o.flags, o.price);
        }
        case kTransactCancelOrder: {
            const PlacedOrder* order = Find(r.cancel.target);
            if (!order || order->login != t.login || !Working(order->body.status)) return Refuse(kNoSuchOrder);
            return std::nullopt;
        }
        case kTransactMoveOrder: {
            const MoveOrderRequest& m = r.move;
            const PlacedOrder* order = FindByNumber(t.login, m.orderNo);
            if (!order || order->body.status != OS_ACTIVE) return Refuse(kNoSuchOrder);
            if (m.moveFlag > kLastMoveFlag || (m.moveFlag != 0 && m.quantity < 1)) return Refuse(kWrongFormat);
            if (auto refused = clientCheck(order->body.client)) return refused;
            const SecurityRecord* s = Security(order->body.security);
            if (!s) return Refuse(kNotTraded);
            return CheckPrice(*s, order->body.flags, m.price);
        }
        default: return Refuse(kNotAllowed);
    }
}

uint32_t TradingService::Place(const TradingContext& t, const NewOrderRequest& r) {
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
    b.balance = r.quantity + r.hidden;
    if (r.expiration != 0) b.expiry = OrderBodyEvent::Expiry{r.expiration, 0};
    if (r.hidden != 0) b.hidden = r.hidden;
    if (r.venue != 0) b.routingScheme = r.venue;
    // A conditional order waits for its condition off the book.
    b.status = r.condition.kind != COND_NONE ? OS_WATCHING : OS_ACTIVE;
    m_orders.push_back(std::move(o));
    const size_t at = m_orders.size() - 1;
    Deliver(t.login, Result(kTransactNewOrder, m_orders[at].transactionId));
    auto others = m_orders[at].body.status == OS_ACTIVE ? Enter(t, m_orders[at]) : Traded{};
    Deliver(t.login, EncodeOrderNew(m_orders[at].transactionId, m_orders[at].body));
    DeliverAll(std::move(others));
    return m_orders[at].transactionId;
}

void TradingService::Cancel(const TradingContext& t, PlacedOrder& order) {
    OrderBodyEvent& b = order.body;
    m_books[{b.security, b.board}].Remove(b.orderNo);
    b.status = OS_CANCELLED;
    b.canceller = t.login.substr(0, kAuthorLength);
    b.withdrawTime = t.now;
    Deliver(t.login, Result(kTransactCancelOrder, order.transactionId));
    Deliver(t.login, Withdrawn(order));
}

uint32_t TradingService::Move(const TradingContext& t, const MoveOrderRequest& r) {
    PlacedOrder& old = *FindByNumber(t.login, r.orderNo);
    OrderBodyEvent& was = old.body;
    m_books[{was.security, was.board}].Remove(was.orderNo);
    was.status = OS_CANCELLED;
    was.canceller = t.login.substr(0, kAuthorLength);
    was.withdrawTime = t.now;
    Deliver(t.login, Result(kTransactMoveOrder, old.transactionId));
    Deliver(t.login, Withdrawn(old));

    // The order comes back at its new price as a new one, behind those resting there.
    PlacedOrder moved = old;
    OrderBodyEvent& b = moved.body;
    moved.transactionId = m_nextTransaction++;
    b.price = r.price;
    b.quantity = r.moveFlag == 0 ? was.balance : r.quantity;
    b.balance = b.quantity;
    b.hidden.reset();
    b.orderNo = m_nextOrderNo++;
    b.acceptTime = t.now;
    b.time = t.now;
    b.status = OS_ACTIVE;
    b.canceller.clear();
    b.withdrawTime.reset();
    m_orders.push_back(std::move(moved));  // `old` is not used past here
    const size_t at = m_orders.size() - 1;
    auto others = Enter(t, m_orders[at]);
    Deliver(t.login, EncodeOrderNew(m_orders[at].transactionId, m_orders[at].body));
    DeliverAll(std::move(others));
    return m_orders[at].transactionId;
}

TradingService::Traded TradingService::Enter(const TradingContext& t, PlacedOrder& order) {
    OrderBodyEvent& b = order.body;
    TradingBook& book = m_books[{b.security, b.board}];
    const bool market = IsMarketOrder(b.flags);
    const std::vector<BookFill> fills =
        book.Match(b.side, market ? std::nullopt : std::optional<int32_t>(b.price), b.balance);
    Traded others;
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
        fill.restingOrderNo = f.orderNo;
        if (PlacedOrder* resting = FindByNumber("", f.orderNo)) {
            fill.restingTransaction = resting->transactionId;
            resting->body.balance = static_cast<int32_t>(f.balance);
            OrderChange change;
            change.transactionId = resting->transactionId;
            if (f.balance == 0) {
                resting->body.status = OS_MATCHED;
                change.status = OS_MATCHED;
            }
            change.balance = resting->body.balance;
            others.emplace_back(resting->login, EncodeOrderModify(change));
        }
        m_fills.push_back(fill);
    }
    if (b.balance == 0) {
        b.status = OS_MATCHED;
    } else if (market) {
        // What a market order could not take does not rest.
        b.status = OS_CANCELLED;
        b.withdrawTime = t.now;
    } else {
        book.Add({b.orderNo, b.side, b.price, b.balance});
    }
    return others;
}

void TradingService::DeliverAll(Traded events) {
    for (auto& [login, event] : events) Deliver(login, std::move(event));
}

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
