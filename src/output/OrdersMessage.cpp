/*
 * Turns a batch of record changes into one orders message. SendOrders feeds the changes in order
 * to an OrdersCallback, which picks a writer by transaction kind and runs it guarded, so one
 * failing change does not stop the rest. For orders and negotiated deals, LookUp copies everything
 * needed in one cache visit, and the account and note updates and the XML then work on that copy.
 * The sets of written ids live as long as the batch: a repeated change still updates accounts and
 * notes but adds no second element.
 */
#include "output/OrdersMessage.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "cache/events/MainData.h"
#include "cache/ops/ClientOps.h"
#include "cache/stores/OrderPredicates.h"
#include "cache/stores/TSCache.h"
#include "common/DateTime.h"
#include "model/FixedChars.h"
#include "output/DealTexts.h"
#include "output/GuardedRun.h"
#include "output/MarketBoards.h"
#include "output/NegDealElement.h"
#include "output/OrderElement.h"
#include "output/OutputHost.h"
#include "output/ReportElement.h"
#include "output/StopOrderElement.h"

namespace qxa {

namespace {

constexpr uint8_t kByMarket = 4;  // order flag: the price a note is keyed by is -1
constexpr std::string_view kOrderLoop = "Callback order inner loop";
constexpr std::string_view kStopLoop = "Callback stoporder inner loop";
constexpr std::string_view kNegDealLoop = "Callback negdeal inner loop";
constexpr std::string_view kReportLoop = "Callback report inner loop";

// An order with what its element and its side effects need, copied in one visit.
struct OrderLookup {
    // Carried out of the cache visit as a value; ThrowMissing turns it into an exception after
    // Read has returned.
    enum class Missing { Nothing, Order, Security, Client };
    Missing missing = Missing::Nothing;
    OrderShown shown;
    uint8_t securityKind = 0;
    uint32_t clientId = 0;
    uint32_t unionId = 0;
    // Negotiated deals only: the pieces of the order and its value at its price.
    int64_t items = 0;
    // Stays 0 when the order has a value of its own, which WriteNegDeal then uses instead.
    int64_t valueAtPrice = 0;
};

// Runs inside a cache visit and returns only copies, so the result stays usable after the visit
// ends. On a missing record it returns at once, leaving the later fields at their defaults;
// ThrowMissing must therefore be called before they are used.
OrderLookup LookUp(const CacheStores& s, uint32_t key, bool deal) {
    OrderLookup out;
    std::optional<CTradeOrder> order = s.orders.GetOrder(key);
    if (!order) {
        out.missing = OrderLookup::Missing::Order;
        return out;
    }
    OrderShown& shown = out.shown;
    // Stored before the security and client checks, because the message for a missing client
    // quotes ids from this order.
    shown.order = std::move(*order);
    const COrderBody& body = shown.order.body;
    // Points into the store, so it must not be kept beyond this visit.
    const CSecurity* security = s.securities.Get(body.secId);
    if (!security) {
        out.missing = OrderLookup::Missing::Security;
        return out;
    }
    out.clientId = static_cast<uint32_t>(body.client);
    const std::optional<CClient> client = s.clients.GetClient(out.clientId);
    if (!client) {
        out.missing = OrderLookup::Missing::Client;
        return out;
    }
    out.securityKind = security->m_bySecType;
    out.unionId = client->m_unionId;
    shown.market = security->m_byMarket;
    shown.decimals = security->GetBoardDecimals(body.boardId);
    shown.accruedInt = security->GetAccruedInt(body.boardId);
    shown.zoneOffset = security->m_timeOffset;
    shown.secCode = std::string(security->DisplayCode());
    shown.boardCode = s.lists.GetBoardCode(body.boardId);
    shown.clientCode = std::string(client->Code());
    // No union becomes an empty text, not a failure.
    shown.unionCode = GetClientUnion(s, out.clientId, false).value_or(std::string());
    if (deal) {
        // Total quantity times lot size gives the pieces: 10 lots of 100 make 1000.
        const int64_t total = GetTotalQuantity(shown.order);
        // Wrapping, never undefined, for a quantity no exchange would send.
        out.items = static_cast<int64_t>(static_cast<uint64_t>(total) * security->GetLotSize(body.boardId, true));
        if (body.value == 0)
            out.valueAtPrice = security->GetOrderValue(body.boardId, total, body.price, body.buySell == 'S', false, 1);
    }
    return out;
}

void ThrowMissing(const OrderLookup& found, uint8_t kind) {
    switch (found.missing) {
        case OrderLookup::Missing::Nothing: return;
        case OrderLookup::Missing::Order: throw std::runtime_error("Can't get order from cache");
        case OrderLookup::Missing::Security:
            throw std::runtime_error("Can't get security from cache matching updated order");
        case OrderLookup::Missing::Client:
            // By now LookUp has copied the order, so its ids can be named to help trace the
            // record.
            throw std::runtime_error(
                "Can't get a client in callback order (order_id=" + std::to_string(found.shown.order.transactionId) +
                ", cln_id=" + std::to_string(found.shown.order.body.client) + ", transtype=" + std::to_string(kind) +
                ")");
    }
}

// BindNote and BrokerRef both build their key here; a field filled differently in one of them
// would make a conditional order's note impossible to find. It reads shown.secCode, so it has to
// run before that text is moved away.
OrderNoteKey NoteKeyOf(const OrderShown& shown) {
    const COrderBody& body = shown.order.body;
    OrderNoteKey key;
    key.seccode = shown.secCode;
    key.market = shown.market;
    key.clientId = static_cast<uint32_t>(body.client);
    key.time = static_cast<uint32_t>(shown.order.acceptTime);
    key.buySell = body.buySell;
    // The flag is tested as a bit: flags 5 contain it and give 0xFFFFFFFF, flags 3 do not and give
    // the order's price.
    key.price = (body.flags & kByMarket) != 0 ? UINT32_MAX : static_cast<uint32_t>(body.price);
    key.conditionPrice = static_cast<uint32_t>(body.conditionValue);
    return key;
}

// With notes on, the broker reference the client gave is the note's, not the order's.
std::string BrokerRef(const IOrderNotes& notes, const OrderShown& shown) {
    const CTradeOrder& order = shown.order;
    if (!notes.NotesOn()) return std::string(FixedCharsView(order.body.brokerRef));
    // The lookup follows how far the order has come: by number once it has one, before that by key
    // for a conditional order and by transaction id for a plain one. Since a numbered order is
    // looked up only by number, BindNote must have run first.
    if (order.orderNo >= 1) return notes.GetNoteByOrderNo(order.orderNo);
    if (order.body.condition != 0) return notes.GetNoteByOrderKey(NoteKeyOf(shown));
    return notes.GetNoteByTransactionId(order.transactionId);
}

// Every change binds the note, also one whose order was written already.
void BindNote(IOrderNotes& notes, const OrderShown& shown) {
    const CTradeOrder& order = shown.order;
    // Without an order number there is nothing to tie the note to yet; a later change that brings
    // the number does it.
    if (order.orderNo == 0 || !notes.NotesOn()) return;
    if (order.body.condition != 0)
        notes.SetNoteOrderNoByKey(order.orderNo, NoteKeyOf(shown));
    else
        notes.SetNoteOrderNo(order.orderNo, order.transactionId);
}

}  // namespace

OrderForm FormOfKind(uint8_t kind) {
    switch (kind) {
        case 1:
        case 2:
        case 26: return OrderForm::Order;
        case 4:
        case 5:
        case 14:
        case 15:
        case 27: return OrderForm::NegotiatedDeal;
        case 7: return OrderForm::Report;
        case 20:
        case 23: return OrderForm::StopOrder;
        // Unlisted kinds are passed over without a log line, since the callback returns before any
        // guarded run.
        default: return OrderForm::None;
    }
}

// The time setting and the day's start are read once here, so all elements of a batch are written
// on the same basis.
OrdersCallback::OrdersCallback(IOutputHost& host, const CTSCache& cache, std::string& out)
    : m_host(host), m_cache(cache), m_out(out), m_utcTime(host.IsUtcTime()), m_dayStart(DayStart()) {}

// Each writer that can throw is called through RunGuarded, because an exception leaving this
// noexcept function would terminate the process. A new form needs the same wrapping.
void OrdersCallback::operator()(const COrderChange& change) noexcept {
    switch (FormOfKind(change.kind)) {
        case OrderForm::Order: RunGuarded(m_host, kOrderLoop, __LINE__, [&] { WriteOrder(change); }); return;
        case OrderForm::StopOrder:
            RunGuarded(m_host, kStopLoop, __LINE__,
                       [&] { WriteStopOrderChange(m_host, m_cache, change, m_utcTime, m_stops, m_out); });
            return;
        case OrderForm::NegotiatedDeal:
            RunGuarded(m_host, kNegDealLoop, __LINE__, [&] { WriteNegDeal(change); });
            return;
        case OrderForm::Report:
            RunGuarded(m_host, kReportLoop, __LINE__,
                       [&] { WriteReportChange(m_cache, change, m_dayStart, m_reports, m_out); });
            return;
        case OrderForm::None: return;
    }
}

// Accounts and notes come first, then the check for a repeat, then the text. Moving the check up
// would lose the updates of the second and later changes of an order.
void OrdersCallback::WriteOrder(const COrderChange& change) {
    const uint32_t key = static_cast<uint32_t>(change.transactionId);
    // The visit ends here, before AppendOrderXml, which may visit the cache again for the server's
    // zone.
    OrderLookup found = m_cache.Read([&](const CacheStores& s) { return LookUp(s, key, false); });
    ThrowMissing(found, change.kind);
    const CTradeOrder& order = found.shown.order;

    // Both conditions must hold for positions to be marked by client code; in every other case
    // they are reported by client id.
    if (m_host.Accounts().IsAutoPositions() && IsDerivativesKind(found.securityKind))
        m_host.Accounts().MarkPositionsChanged(found.shown.clientCode);
    else
        m_host.Accounts().ReportPositions(found.clientId);
    BindNote(m_host.OrderNotes(), found.shown);

    // If a batch names order 7 twice, the second change stops here, its account and note work
    // done.
    if (m_orders.count(order.transactionId) != 0) return;
    // Filled only now because LookUp sees just the cache, and the note may have been tied to its
    // number a moment ago by BindNote.
    found.shown.brokerRef = BrokerRef(m_host.OrderNotes(), found.shown);
    // Written whole or not at all: a failure leaves the message as it was.
    std::string element;
    element.reserve(1024);
    AppendOrderXml(element, found.shown, m_utcTime, m_cache);
    // Marked only after the element is complete: if building it throws, a later change of the same
    // order in this batch can still write it.
    m_orders.insert(order.transactionId);
    m_out += element;
    // Reached only for an order written in this batch; 0 means the client has no union.
    if (found.unionId != 0) m_host.Accounts().AddTouchedUnion(found.unionId);
}

void OrdersCallback::WriteNegDeal(const COrderChange& change) {
    const uint32_t key = static_cast<uint32_t>(change.transactionId);
    OrderLookup found = m_cache.Read([&](const CacheStores& s) { return LookUp(s, key, true); });
    ThrowMissing(found, change.kind);
    OrderShown& shown = found.shown;
    const CTradeOrder& order = shown.order;
    // The moments first: one that cannot be shown fails the change before any mark.
    DealShown deal;
    deal.withdrawTime = DealTimeOrZero(order.withdrawTime, "withdraw", m_dayStart);
    deal.time = DealTimeText(order.time, "order", m_dayStart);
    deal.activationTime = DealTimeOrZero(order.activationTime, "activation", m_dayStart);

    // A deal's client always has its positions reported, whatever its market.
    m_host.Accounts().ReportPositions(found.clientId);
    BindNote(m_host.OrderNotes(), shown);

    // Must stay ahead of the moves below, and shares its ids with plain orders, so an id written
    // in either form is not written again.
    if (m_orders.count(order.transactionId) != 0) return;
    deal.decimals = shown.decimals;
    deal.accruedInt = shown.accruedInt;
    deal.items = found.items;
    // An order value of 0 means none was given, and the one LookUp computed from the price takes
    // its place. LookUp tests the same field, so the two conditions have to change together.
    deal.volume = order.body.value != 0 ? order.body.value : found.valueAtPrice;
    deal.secCode = std::move(shown.secCode);
    deal.boardCode = std::move(shown.boardCode);
    deal.clientCode = std::move(shown.clientCode);
    deal.unionCode = std::move(shown.unionCode);
    // Moved last, because order refers to this very object and the lines above still read it. From
    // here on the order is reached through deal.order.
    deal.order = std::move(shown.order);
    // Written whole or not at all: a failure leaves the message as it was.
    std::string element;
    element.reserve(1024);
    AppendNegDealXml(element, deal);
    m_orders.insert(deal.order.transactionId);
    m_out += element;
    if (found.unionId != 0) m_host.Accounts().AddTouchedUnion(found.unionId);
}

void SendOrders(IOutputHost& host, const CTSCache& cache, const std::vector<COrderChange>& changes) {
    if (changes.empty()) return;
    std::string out = "<orders>";
    // Holds a reference to out and appends to it, so out must stay in place until the loop is
    // done.
    OrdersCallback write(host, cache, out);
    for (const COrderChange& change : changes) write(change);
    // With no id in any of the three sets, the opened text is dropped; updates already made to
    // accounts and notes stay.
    if (!write.HasOutput()) return;
    out += "</orders>";
    host.PushCallbackMessage(ClientMessage(std::move(out), kOrdersMessageKind));
}

}  // namespace qxa
