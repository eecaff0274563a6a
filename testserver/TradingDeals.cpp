// The bilateral kinds of the trading service: negotiated and OTC orders paired
// into deals, trade reports, and the file's multileg orders and trades.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "model/TradeCodes.h"
#include "testserver/TradingService.h"

namespace qxa {

namespace testserver {

namespace {

// Refusal codes.
constexpr uint8_t kNoSuchOrder = 5;
constexpr uint8_t kNotAllowed = 6;
constexpr uint8_t kWrongFormat = 12;
constexpr uint8_t kNotTraded = 13;

// Texts longer than these are cut, not refused.
constexpr size_t kAuthorLength = 12;
constexpr size_t kBrokerRefLength = 20;
constexpr uint8_t kMarketOne = 1;
constexpr uint8_t kReportActive = 'O';
constexpr uint8_t kReportWithdrawn = 'W';

bool IsSide(char side) { return side == kSideBuy || side == kSideSell; }

// Builds the OTC event from the negotiated body, the one form in which both kinds are stored.
// Quantity and balance are narrowed to the 32 bits of the OTC event.
OtcOrderEvent OtcBody(const PlacedDeal& deal) {
    const NegotiatedOrderEvent& b = deal.body;
    OtcOrderEvent o;
    o.security = b.security;
    o.board = b.board;
    o.client = b.client;
    o.orderNo = b.orderNo;
    o.time = b.time;
    o.status = b.status;
    o.author = b.author;
    o.side = b.side;
    o.brokerRef = b.brokerRef;
    o.price = b.price;
    o.quantity = static_cast<int32_t>(b.quantity);
    o.balance = static_cast<int32_t>(b.balance);
    o.withdrawTime = b.withdrawTime;
    o.firstFirm = b.counterparty;  // in/out flags 0: the first text names the counterparty
    return o;
}

// The whole order, as a session new to it learns it.
EventBytes Whole(const PlacedDeal& deal) {
    // The OTC flag picks the encoder here and in Changed, so it must stay the same for the life of
    // an order; otherwise a session would get a change that does not fit the order it was sent.
    return deal.otc ? EncodeOtcOrder(deal.transactionId, OtcBody(deal))
                    : EncodeNegotiatedOrder(deal.transactionId, deal.body);
}

// The change of its state.
EventBytes Changed(const PlacedDeal& deal) {
    const NegotiatedOrderEvent& b = deal.body;
    if (deal.otc) {
        OtcChange c;
        c.transactionId = deal.transactionId;
        c.status = b.status;
        c.withdrawTime = b.withdrawTime;
        c.balance = static_cast<int32_t>(b.balance);
        c.brokerRef = b.brokerRef;
        c.client = b.client;
        return EncodeOtcChange(c);
    }
    NegotiatedChange c;
    c.transactionId = deal.transactionId;
    c.status = b.status;
    c.withdrawTime = b.withdrawTime;
    c.balance = b.balance;
    c.activationTime = b.activationTime;
    return EncodeNegotiatedChange(c);
}

// Whether `waiting` is the mirror of the new order `deal`.
bool Mirrors(const PlacedDeal& waiting, const PlacedDeal& deal) {
    // The two must name each other as counterparty, take opposite sides and agree on the terms
    // compared here; there is no partial match. If A buys 10 at 500 from B, then B's active order
    // selling 10 at 500 to A is the mirror, while one selling 9 is not. The settlement code, the
    // discounts and blockSecurities are not compared, so they may differ.
    const NegotiatedOrderEvent& w = waiting.body;
    const NegotiatedOrderEvent& d = deal.body;
    return waiting.login == deal.counterparty && waiting.counterparty == deal.login && waiting.otc == deal.otc &&
           w.status == OS_ACTIVE && w.kind == d.kind && w.security == d.security && w.board == d.board &&
           w.side != d.side && w.price == d.price && w.quantity == d.quantity && w.matchRef == d.matchRef &&
           w.repoRate == d.repoRate && w.secondPrice == d.secondPrice && w.value == d.value && w.repoTerm == d.repoTerm;
}

// An OTC order can be cancelled only by the OTC cancel, any other only by the negotiated one.
bool IsCancelOf(uint8_t cancelKind, const PlacedDeal& deal) {
    return deal.otc ? cancelKind == kTransactCancelOtc : cancelKind == kTransactCancelNegotiated;
}

// What a report takes of one of the trader's trades.
struct ReportedTrade {
    uint16_t security = 0;
    uint16_t board = 0;
    int64_t quantity = 0;
    int64_t volume = 0;
    std::string counterparty;
};

// A US-form trade of the login, else an own trade of his, of that number and side.
std::optional<ReportedTrade> TraderTrade(const std::vector<TraderUsTrade>& usTrades,
                                         const std::vector<OwnTradeSent>& ownTrades, const std::string& login,
                                         int64_t number, char side) {
    // US-form trades are searched first, so they win when an own trade has the same number and
    // side. The login is compared too, so a trader cannot report another's trade.
    for (const TraderUsTrade& u : usTrades) {
        const UsTradeEvent& e = u.trade;
        if (u.login == login && e.tradeNo == number && e.side == side)
            return ReportedTrade{e.security, e.board, e.quantity, e.volume, e.counterparty};
    }
    // An own trade gives an empty counterparty here, so a report that starts with one names none.
    for (const OwnTradeSent& o : ownTrades) {
        const OwnTradeEvent& e = o.trade;
        if (o.login == login && e.tradeNo == number && e.side == side)
            return ReportedTrade{e.security, e.board, e.quantity, e.value, ""};
    }
    return std::nullopt;
}

}  // namespace

// Replaces the bilateral state with the model's: deals placed so far are dropped, and the multileg
// orders and trades start again from the file's. Reports are not touched here.
void TradingService::SetBilateral(const MarketModel& model) {
    m_deals.clear();
    m_multilegOrders = model.multilegOrders;
    m_multilegTrades = model.multilegTrades;
    // A security is of the market of its primary board, as its event says.
    m_marketOne.clear();
    for (const SecurityRecord& s : model.securities) {
        // front() below needs at least one board; a security without boards stays out of the set.
        if (s.boards.empty()) continue;
        const auto board = std::find_if(model.boards.begin(), model.boards.end(),
                                        [&](const BoardRecord& b) { return b.id == s.boards.front(); });
        // A primary board that the model does not list leaves its security out of the set as well.
        if (board != model.boards.end() && board->market == kMarketOne) m_marketOne.insert(s.id);
    }
}

// This getter and the two below return copies made under the lock, so the caller can go through
// them while the service changes its own lists.
std::set<uint16_t> TradingService::MarketOneSecurities() const {
    platform::MutexLock g(m_lock);
    return m_marketOne;
}

std::vector<PlacedDeal> TradingService::Deals() const {
    platform::MutexLock g(m_lock);
    return m_deals;
}

std::vector<TraderReport> TradingService::Reports() const {
    platform::MutexLock g(m_lock);
    return m_reports;
}

// Appends the login's own deals in full with their present status, so matched and cancelled ones
// are sent too, then its multileg orders and trades. The events go straight into `box`, not
// through Deliver, and no lock is taken here.
void TradingService::LearnBilateral(Outbox& box) const {
    for (const PlacedDeal& deal : m_deals)
        if (deal.login == box.login) box.events.push_back(Whole(deal));
    for (const TraderMultilegOrder& order : m_multilegOrders)
        if (order.login == box.login) box.events.push_back(EncodeMultilegOrder(order.order));
    for (const TraderMultilegTrade& trade : m_multilegTrades)
        if (trade.login == box.login) box.events.push_back(EncodeMultilegTrade(trade.trade));
}

// Searches the deals of every login, so the caller must compare the login itself. The pointer
// leads into m_deals and is good only until the vector grows.
PlacedDeal* TradingService::FindDeal(uint32_t transactionId) {
    for (PlacedDeal& d : m_deals)
        if (d.transactionId == transactionId) return &d;
    return nullptr;
}

// Unlike FindDeal, this matches the login together with the number, so another trader's report is
// not found.
TraderReport* TradingService::FindReport(const std::string& login, uint32_t transactionId) {
    for (TraderReport& r : m_reports)
        if (r.login == login && r.report.transactionId == transactionId) return &r;
    return nullptr;
}

// Gives the event inside the stored record, so a status set through the pointer is what
// LearnBilateral sends later.
MultilegOrderEvent* TradingService::FindMultileg(const std::string& login, uint32_t transactionId) {
    for (TraderMultilegOrder& o : m_multilegOrders)
        if (o.login == login && o.order.transactionId == transactionId) return &o.order;
    return nullptr;
}

// Decides whether a request may go through: an empty result accepts it, a refusal carries the
// code. It must come before TransactBilateral with no change of state between, since that method
// dereferences what the Find methods return without testing it.
std::optional<Refusal> TradingService::CheckBilateral(const TradingContext& t, const TransactionRequest& r) {
    switch (r.kind) {
        case kTransactNegotiated:
        case kTransactNegotiatedRepo:
        case kTransactValueRepo:
        case kTransactOtc: {
            const NegotiatedRequest& o = r.negotiated;
            if (auto refused = CheckClient(t, o.client)) return refused;
            const SecurityRecord* s = Security(o.security);
            // The security must exist and be listed on the named board; either failure gives the
            // same code.
            if (!s || std::find(s->boards.begin(), s->boards.end(), o.board) == s->boards.end())
                return Refuse(kNotTraded);
            if (!IsSide(o.side) || o.quantity < 1 || o.counterparty.empty()) return Refuse(kWrongFormat);
            return CheckPrice(*s, 0, o.price);
        }
        case kTransactCancelNegotiated:
        case kTransactCancelOtc: {
            const PlacedDeal* deal = FindDeal(r.target);
            // Another login's order, one no longer active and one that needs the other cancel kind
            // are all answered as if the number did not exist.
            if (!deal || deal->login != t.login || deal->body.status != OS_ACTIVE || !IsCancelOf(r.kind, *deal))
                return Refuse(kNoSuchOrder);
            return std::nullopt;
        }
        case kTransactReport: {
            bool any = false;
            for (const auto& [number, side] : r.reportTrades) {
                // A zero number marks an unused slot and is skipped. At least one slot must name a
                // trade: a list of zeros gets through the loop but is refused after it as a wrong
                // format.
                if (number == 0) continue;
                if (number < 0 || !IsSide(side)) return Refuse(kWrongFormat);
                if (!TraderTrade(m_usTrades, m_trades, t.login, number, side)) return Refuse(kNoSuchOrder);
                any = true;
            }
            return any ? std::nullopt : std::optional<Refusal>(Refuse(kWrongFormat));
        }
        case kTransactCancelReport: {
            const TraderReport* report = FindReport(t.login, r.target);
            if (!report || report->report.status != kReportActive) return Refuse(kNoSuchOrder);
            return std::nullopt;
        }
        case kTransactCancelMultileg: {
            const MultilegOrderEvent* order = FindMultileg(t.login, r.target);
            if (!order || order->status != OS_ACTIVE) return Refuse(kNoSuchOrder);
            return std::nullopt;
        }
        default: return Refuse(kNotAllowed);
    }
}

// Carries out a request that CheckBilateral let through. A placed order or report gives its new
// transaction number, a cancel gives 0.
uint32_t TradingService::TransactBilateral(const TradingContext& t, const TransactionRequest& r) {
    switch (r.kind) {
        case kTransactNegotiated:
        case kTransactNegotiatedRepo:
        case kTransactValueRepo:
        case kTransactOtc: return PlaceDeal(t, r.kind, r.negotiated);
        case kTransactCancelNegotiated:
        case kTransactCancelOtc: CancelDeal(t, r.kind, *FindDeal(r.target)); return 0;
        case kTransactReport: return PlaceReport(t, r.reportTrades);
        case kTransactCancelReport: CancelReport(t, *FindReport(t.login, r.target)); return 0;
        case kTransactCancelMultileg: CancelMultileg(t, *FindMultileg(t.login, r.target)); return 0;
        default: return 0;
    }
}

// Places an order and, when its mirror is already waiting, turns both into a deal at once. The
// order joins m_deals either way, so it can still be found by number and sent to a session that
// joins later.
uint32_t TradingService::PlaceDeal(const TradingContext& t, uint8_t kind, const NegotiatedRequest& r) {
    PlacedDeal deal;
    deal.transactionId = m_nextTransaction++;
    deal.login = t.login;
    deal.counterparty = r.counterparty;
    deal.otc = kind == kTransactOtc;
    NegotiatedOrderEvent& b = deal.body;
    b.kind = kind;
    b.security = r.security;
    b.board = r.board;
    b.client = r.client;
    b.side = r.side;
    b.price = r.price;
    b.quantity = r.quantity;
    b.brokerRef = r.brokerRef.substr(0, kBrokerRefLength);
    b.author = t.login.substr(0, kAuthorLength);
    b.orderNo = m_nextOrderNo++;
    b.status = OS_ACTIVE;
    b.time = t.now;
    b.counterparty = r.counterparty;
    b.matchRef = r.matchRef;
    b.secondPrice = r.secondPrice;
    b.settleCode = r.settleCode;
    // A value repo takes its value from another field of the request than the other kinds do.
    // Mirrors compares the result, so both parties must arrive at the same figure.
    b.value = kind == kTransactValueRepo ? r.value : r.orderValue;
    b.repoRate = r.repoRate;
    b.repoTerm = r.repoTerm;
    b.startDiscount = r.startDiscount;
    b.lowerDiscount = r.lowerDiscount;
    b.upperDiscount = r.upperDiscount;
    b.blockSecurities = r.blockSecurities;
    b.balance = r.quantity;
    b.activationTime = t.now;
    // The result goes out before any event of the order, so the session knows the transaction
    // number when the order arrives.
    Deliver(t.login, EncodeSuccessResult(kind, deal.transactionId));

    // The new order is not in m_deals yet, so it cannot pair with itself. The search runs from the
    // front, so among several mirrors the earliest placed is taken.
    const auto waiting =
        std::find_if(m_deals.begin(), m_deals.end(), [&](const PlacedDeal& w) { return Mirrors(w, deal); });
    if (waiting == m_deals.end()) {
        Deliver(t.login, Whole(deal));
        m_deals.push_back(std::move(deal));
        return m_deals.back().transactionId;
    }
    // One trade number serves both parties. When A's new buy of 10 meets B's waiting sell of 10,
    // both orders become OS_MATCHED with balance 0, and each login gets a trade of 10 under that
    // number.
    const int64_t tradeNo = m_nextTradeNo++;
    for (NegotiatedOrderEvent* side : {&b, &waiting->body}) {
        side->status = OS_MATCHED;
        // Only the balance goes to zero: DealTrade takes the traded amount from `quantity`, which
        // must stay.
        side->balance = 0;
    }
    // The placer has not seen the order yet and gets it whole, already matched; the other party
    // has it and gets only the change. Each learns the order's state before its trade.
    Deliver(t.login, Whole(deal));
    Deliver(t.login, DealTrade(deal, tradeNo, t.now));
    Deliver(waiting->login, Changed(*waiting));
    Deliver(waiting->login, DealTrade(*waiting, tradeNo, t.now));
    m_deals.push_back(std::move(deal));  // `waiting` is not used past here
    // Read from the stored element, as `deal` has been moved from.
    return m_deals.back().transactionId;
}

// Dresses one party's half of the deal as an order with a single full fill, so that OwnTrade can
// build the trade. PlaceDeal calls it once for each party: client, side and reference come from
// that party's own order, while the trade number is shared.
EventBytes TradingService::DealTrade(const PlacedDeal& deal, int64_t tradeNo, int32_t now) {
    const NegotiatedOrderEvent& b = deal.body;
    PlacedOrder order;
    order.transactionId = deal.transactionId;
    order.login = deal.login;
    order.body.client = b.client;
    order.body.side = b.side;
    order.body.brokerRef = b.brokerRef;
    order.body.orderNo = b.orderNo;
    TradeFill fill;
    fill.tradeNo = tradeNo;
    fill.security = b.security;
    fill.board = b.board;
    fill.time = now;
    fill.price = b.price;
    fill.quantity = b.quantity;
    return OwnTrade(order, fill);
}

// The state is set before Changed builds the event from it. The balance stays as it was. Only the
// order's login is told, since PlaceDeal does not show a waiting order to the counterparty either.
void TradingService::CancelDeal(const TradingContext& t, uint8_t kind, PlacedDeal& deal) {
    deal.body.status = OS_CANCELLED;
    deal.body.withdrawTime = t.now;
    Deliver(t.login, EncodeSuccessResult(kind, deal.transactionId));
    Deliver(t.login, Changed(deal));
}

// Joins the named trades into one report. Quantities and volumes are summed, while security, board
// and counterparty come from the first trade named: trades of 10 and 5 give a report of 15 on the
// security of the first.
uint32_t TradingService::PlaceReport(const TradingContext& t, const ReportTrades& trades) {
    ReportEvent e;
    e.transactionId = m_nextTransaction++;
    // Taken from the counter that also numbers the orders in PlaceDeal, so a report and a deal
    // placed here do not share a number.
    e.reportNo = m_nextOrderNo++;
    e.time = t.now;
    e.firm = t.login.substr(0, kAuthorLength);
    e.status = kReportActive;
    e.author = t.login.substr(0, kAuthorLength);
    bool first = true;
    // Checked before: each trade named is one of the trader's.
    for (const auto& [number, side] : trades) {
        // Unused slots must be skipped just as in the check, which did not look them up: the
        // search could come back empty and is dereferenced untested below.
        if (number == 0) continue;
        const ReportedTrade trade = *TraderTrade(m_usTrades, m_trades, t.login, number, side);
        e.quantity += trade.quantity;
        e.volume += trade.volume;
        if (first) {
            e.security = trade.security;
            e.board = trade.board;
            e.counterparty = trade.counterparty;
            first = false;
        }
    }
    m_reports.push_back({t.login, e});
    Deliver(t.login, EncodeSuccessResult(kTransactReport, e.transactionId));
    Deliver(t.login, EncodeReport(e));
    return e.transactionId;
}

// The stored report is changed first, so a second cancel fails the check for an active one. The
// trader gets the result and then a short update, not the whole report again.
void TradingService::CancelReport(const TradingContext& t, TraderReport& report) {
    report.report.status = kReportWithdrawn;
    report.report.withdrawTime = t.now;
    Deliver(t.login, EncodeSuccessResult(kTransactCancelReport, report.report.transactionId));
    ReportUpdate u;
    u.transactionId = report.report.transactionId;
    u.status = kReportWithdrawn;
    u.withdrawTime = t.now;
    Deliver(t.login, EncodeReportUpdate(u));
}

void TradingService::CancelMultileg(const TradingContext& t, MultilegOrderEvent& order) {
    order.status = OS_CANCELLED;
    Deliver(t.login, EncodeSuccessResult(kTransactCancelMultileg, order.transactionId));
    MultilegChange c;
    c.transactionId = order.transactionId;
    c.status = order.status;
    // These are repeated from the order as they stand, because the change event carries them and
    // would otherwise send its defaults.
    c.figure3 = order.figure3;
    c.textC = order.textC;
    c.figure4 = order.figure4;
    c.word2 = order.word2;
    Deliver(t.login, EncodeMultilegChange(c));
}

}  // namespace testserver

}  // namespace qxa
