/*
 * Turns the order events of a poll into cache updates and entries of the batch's order list. A
 * handler reads the id from the stream, takes a copy of the cached order under the cache's read
 * access, and lets the event's fields overwrite that copy. The merged order then goes back under
 * write access, and a change item goes to the batch, with differences measured against the copy
 * taken before. Stream reads have to follow the order of the fields in the event, since a skipped
 * or extra read would shift what comes after.
 */
#include "tradeclient/events/OrderEvents.h"

#include <atomic>
#include <optional>
#include <string>

#include "cache/events/MainData.h"
#include "cache/ops/OrderOps.h"
#include "cache/stores/OrderPredicates.h"
#include "cache/stores/TSCache.h"
#include "model/OrderStateText.h"
#include "model/TradeCodes.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/dumps/TradeDumps.h"
#include "tradeclient/records/OrderBodyReader.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr const char* kNewLabel = "ReadOneOrder: return incorrect buffer";
constexpr const char* kRenewLabel = "ReReadOneOrder: return incorrect buffer";
constexpr const char* kModifyLabel = "UpdateOrder: return incorrect buffer";

// Bits of a change mask, in the order their fields follow.
constexpr uint32_t kModStatus = 1;
constexpr uint32_t kModOrderNo = 2;
constexpr uint32_t kModTime = 4;
constexpr uint32_t kModPrice = 8;
constexpr uint32_t kModYield = 16;
constexpr uint32_t kModBalance = 32;
constexpr uint32_t kModCanceller = 64;
constexpr uint32_t kModQuantity = 128;
constexpr uint32_t kModWithdrawTime = 256;
constexpr uint32_t kModCommission = 512;
constexpr uint32_t kModStatusDetails = 1024;
constexpr uint32_t kModCondition = 2048;
constexpr uint32_t kModHidden = 4096;
constexpr uint32_t kModRepoFigure = 8192;
constexpr uint32_t kModRepoValue = 16384;
constexpr uint32_t kModWithdrawMs = 32768;

constexpr uint32_t kUserMax = 12;
// Sizes the local buffer in ReadText, which has one character more for the terminator. A max
// passed to ReadText must not exceed it.
constexpr uint32_t kResultTextMax = 512;

// The notices that a client's money and depository positions changed.
constexpr uint32_t kNoticeMoneyChanged = 51;
constexpr uint32_t kNoticeDepoChanged = 50;
constexpr uint32_t kMarketZero = 0;  // the mark of positions read again

// The last transaction id of at least 1 that a change event named, for the
// warning about an id below 1. One for the process: the events of every
// session are read under their client's lock, so only the number is shared.
std::atomic<int32_t> g_lastUpdatedId{0};

// Gives an event something to fill in when the cache has no such order: the id is set and the
// other fields keep their defaults.
CTradeOrder BlankOrder(uint32_t id) {
    CTradeOrder order;
    order.transactionId = id;
    return order;
}

// Owns its copy of the order, so it can be used after the cache access has ended and still shows
// the old values once the new ones are stored.
struct Held {
    std::optional<CTradeOrder> order;
    uint32_t market = CMainData::kAllMarkets;  // of the order's security; 255 when not known
};

// Takes the stores directly, so it has to be called from inside a cache Read or Write callback.
uint32_t MarketOf(const CacheStores& s, uint16_t secId) {
    const CSecurity* security = s.securities.Get(secId);
    return security != nullptr ? security->m_byMarket : CMainData::kAllMarkets;
}

Held Lookup(CEventContext& c, uint32_t id) {
    return c.host.Cache().Read([&](const CacheStores& s) {
        Held held;
        held.order = s.orders.GetOrder(id);
        if (held.order) held.market = MarketOf(s, held.order->body.secId);
        return held;
    });
}

// Stores the order (as new when the cache did not hold it) and fills the
// change item from what was stored; the market of its security.
uint32_t Store(CEventContext& c, const CTradeOrder& order, bool known, COrderChange& change) {
    return c.host.Cache().Write([&](CacheStores& s) {
        if (known) {
            PutOrder(s, order.transactionId, order, nullptr);
        } else {
            SetOrder(s, order, nullptr, 0, nullptr, false);
        }
        // Looked up again after the write, so the change item describes what the store now holds;
        // the order passed in serves if the lookup finds nothing.
        const CTradeOrder* stored = s.orders.Find(order.transactionId);
        MakeOrderChange(change, stored != nullptr ? *stored : order);
        return MarketOf(s, order.body.secId);
    });
}

// The difference of two 32-bit figures as the change item carries it: modulo 2^32.
int32_t Difference(int64_t now, int64_t before) {
    // Subtracting as unsigned avoids signed overflow, and the cast brings the sign back: 5 after 7
    // gives 4294967294, which becomes -2.
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(before));
}

// The client's money and depository positions are to be read again: an order
// left the client.
void NoticePositions(CMainData& batch, int32_t client) {
    // The cast turns a client of -1 into 4294967295, which is why the removal path tests for -1
    // before it calls this.
    batch.m_Notices.emplace_back(kNoticeMoneyChanged, static_cast<uint32_t>(client));
    batch.m_Notices.emplace_back(kNoticeDepoChanged, static_cast<uint32_t>(client));
}

// A balance of 0 stands for the whole order here.
int64_t CountedBalance(const CTradeOrder& order) {
    return order.balance != 0 ? order.balance : GetTotalQuantity(order);
}

// For these kinds GetResume is handed the order's subbroker field to fill; for other kinds it gets
// null.
bool TakesSubbroker(uint8_t kind) {
    switch (kind) {
        case 1:
        case 4:
        case 5:
        case 10:
        case 26: return true;
        default: return false;
    }
}

template <typename Field>
bool ReadWidened(CSocketStream& s, Field& field) {
    // Goes through a local because the event carries 32 bits whatever the field's own type is; on
    // a failed read the field keeps its value.
    int32_t value = 0;
    if (!s.ReadPacked32(value)) return false;
    field = static_cast<Field>(value);
    return true;
}

bool ReadText(CSocketStream& s, uint32_t max, std::string* into) {
    // An empty text that was read still replaces the target, while a failed read leaves it alone.
    // With a null target the text is consumed and dropped.
    char text[kResultTextMax + 1] = {};
    if (!s.ReadString(max, text)) return false;
    if (into != nullptr) *into = text;
    return true;
}

// The fields of mask bits 2 to 512.
bool ReadPlainFields(CSocketStream& s, uint32_t mask, CTradeOrder& o) {
    // A clear bit makes its term true without reading, so the chain takes just the fields present,
    // in stream order, and stops at the first failure. Mask 10, for example, reads the order
    // number (2) and then the price (8). Fields read before a failure have already been changed in
    // the order.
    return (!(mask & kModOrderNo) || s.ReadPacked64(o.orderNo)) && (!(mask & kModTime) || s.Read(o.time)) &&
           (!(mask & kModPrice) || s.ReadPacked32(o.body.price)) &&
           (!(mask & kModYield) || s.ReadPacked32(o.body.yield)) &&
           (!(mask & kModBalance) || ReadWidened(s, o.balance)) &&
           (!(mask & kModCanceller) || s.ReadString(kUserMax, o.canceller.data())) &&
           (!(mask & kModQuantity) || ReadWidened(s, o.body.quantity)) &&
           (!(mask & kModWithdrawTime) || s.Read(o.withdrawTime)) &&
           (!(mask & kModCommission) || s.ReadPacked32(o.maxCommission));
}

bool ReadCondition(CSocketStream& s, uint32_t serverVersion, COrderBody& b) {
    // The group id is read from server version kVersionOcoGroup on. For an older server it must
    // stay unread, or it would swallow the bytes of the next field; the order then keeps the id it
    // had.
    return s.ReadByte(b.condition) && s.ReadPacked32(b.conditionValue) && s.ReadPacked32(b.validAfter) &&
           s.ReadPacked32(b.validBefore) && s.ReadByte(b.withinPos) &&
           (serverVersion < kVersionOcoGroup || s.Read(b.ocoId));
}

// Mask bits 1024 to 32768 after the plain fields.
void ReadLaterFields(CEventContext& c, const OrderBodyFacts& facts, uint32_t mask, CTradeOrder& o) {
    CSocketStream& s = c.stream;
    // Depends on the status already being the new one, so UpdateOrder reads the status bit first.
    // What follows here differs by status: a code and its details for a denied order, a plain text
    // for a rejected one, and nothing for other statuses even if the bit is set.
    if (mask & kModStatusDetails) {
        if (o.status == OS_DENIED) {
            if (!s.ReadByte(o.resultCode)) c.Fail(kModifyLabel);
            std::string text;
            if (!GetResume(s, o.resultCode, TakesSubbroker(o.kind) ? &o.subbroker : nullptr, facts.subbrokers, o.RSP2,
                           o.RSP1, &text, false))
                c.Fail("UpdateOrder GetResume return incorrect buffer");
            o.result = std::move(text);
        } else if (o.status == OS_REJECTED) {
            if (!ReadText(s, kResultTextMax, &o.result)) c.Fail(kModifyLabel);
        }
    }
    if ((mask & kModCondition) && !ReadCondition(s, facts.serverVersion, o.body))
        c.Fail("UpdateCondOrder: return incorrect buffer");
    // The two repo amounts have no place in the record.
    int64_t repoFigure = 0, repoValue = 0;
    // They are read all the same, because the withdrawal milliseconds come after them in the
    // stream.
    if (((mask & kModHidden) && !s.ReadPacked32(o.body.hidden)) ||
        ((mask & kModRepoFigure) && !s.ReadPacked64(repoFigure)) ||
        ((mask & kModRepoValue) && !s.ReadPacked64(repoValue)))
        c.Fail("UpdateIceberg: return incorrect buffer");
    if ((mask & kModWithdrawMs) && !s.ReadWord(o.withdrawTimeMs)) c.Fail("UpdateOrder: incorrect buffer (14-04-14)");
}

// An order the server left without a text gets the one that explains its
// state; a shortfall's first figure becomes the lots the client may still sell.
void ExplainState(CEventContext& c, CTradeOrder& order) {
    // Stays empty when the security is unknown or has no pit for the order's board; the text is
    // then made without a lot size.
    const std::optional<uint32_t> lotSize = c.host.Cache().Read([&](const CacheStores& s) -> std::optional<uint32_t> {
        const CSecurity* security = s.securities.Get(order.body.secId);
        const CPit* pit = security != nullptr ? security->FindPit(order.body.boardId) : nullptr;
        if (pit == nullptr) return std::nullopt;
        return pit->lotSize;
    });
    // The view is a working copy. Besides the text, which goes straight into the order, RSP2 is
    // the one figure taken back from it.
    OrderStateView view;
    view.status = order.status;
    view.stateFlags = order.stateFlags;
    view.resultCode = order.resultCode;
    view.totalQuantity = GetTotalQuantity(order);
    view.RSP1 = order.RSP1;
    view.RSP2 = order.RSP2;
    std::string second;
    OrderResultText(view, order.result, second, lotSize ? &*lotSize : nullptr);
    order.RSP2 = view.RSP2;
}

}  // namespace

void ReadOneOrder(CEventContext& c) {
    int32_t id = 0;
    if (!c.stream.ReadPacked32(id)) c.Fail(kNewLabel);
    // An id below 1 is logged and the event is still processed under that id.
    if (id < 1) c.host.LogLine() << " !!! ReadOneOrder ID = " << id;
    const uint32_t key = static_cast<uint32_t>(id);
    const OrderBodyFacts facts = TakeOrderBodyFacts(c);
    const Held held = Lookup(c, key);
    const bool known = held.order.has_value();
    CTradeOrder order = known ? *held.order : BlankOrder(key);
    const int32_t cachedPrice = known ? held.order->body.price : 0;
    // A missing security is a failure here, whereas ReReadOneOrder takes the same value as a
    // removal.
    if (!ReadOrderBody(c, facts, order) || order.body.secId == kNoSecurity) c.Fail(kNewLabel);
    DumpOrderEvent(c, "Dump ReadOneOrder:", order);

    COrderChange change;
    const uint32_t market = Store(c, order, known, change);
    if (known) {
        // Measured from the cached price: 105 after 100 gives 5.
        change.priceChange = Difference(order.body.price, cachedPrice);
    } else {
        change.changeKind = COrderChange::kNew;
    }
    // An order that is no longer active leaves nothing open, so its change reports a balance of 0
    // whatever was stored.
    if (!IsActive(order, false)) change.balance = 0;
    c.batch.m_Orders.push_back(change);
    c.batch.MarkClientMarket(static_cast<uint32_t>(order.body.client), market);
}

void ReReadOneOrder(CEventContext& c) {
    int32_t id = 0;
    if (!c.stream.ReadPacked32(id)) c.Fail(kRenewLabel);
    const uint32_t key = static_cast<uint32_t>(id);
    const OrderBodyFacts facts = TakeOrderBodyFacts(c);
    const Held held = Lookup(c, key);
    const bool known = held.order.has_value();
    // The -1 and kNoSecurity stand for an order that was not held.
    const int32_t cachedClient = known ? held.order->body.client : -1;
    const uint16_t cachedSecId = known ? held.order->body.secId : kNoSecurity;
    const int64_t cachedBalance = known ? held.order->balance : 0;
    CTradeOrder order = known ? *held.order : BlankOrder(key);
    if (!ReadOrderBody(c, facts, order)) c.Fail(kRenewLabel);
    DumpOrderEvent(c, "Dump ReReadOneOrder:", order);

    if (order.body.secId != kNoSecurity) {
        COrderChange change;
        Store(c, order, known, change);
        if (known) {
            // The order has moved to another client: the former one gets the position notices, and
            // the new one is marked in the batch.
            if (order.body.client != cachedClient) {
                NoticePositions(c.batch, cachedClient);
                c.batch.MarkClientMarket(static_cast<uint32_t>(order.body.client), kMarketZero);
            }
            // For a known order this is the movement, not the amount: 4 left after 10 gives -6.
            change.balance = Difference(order.balance, cachedBalance);
        } else {
            change.changeKind = COrderChange::kNew;
        }
        if (!IsActive(order, false)) change.balance = 0;
        c.batch.m_Orders.push_back(change);
        return;
    }
    if (!known) {
        // Nothing to remove; storing it would make a record of an id alone.
        c.host.LogLine() << " !!! ReReadOneOrder ID = " << id << ": removal of an order not held, skipped.";
        return;
    }
    COrderChange change;
    // The change item is made before the deletion and within the same write access, because the
    // stored pointer cannot be relied on once the order is deleted.
    c.host.Cache().Write([&](CacheStores& s) {
        const CTradeOrder* stored = s.orders.Find(key);
        MakeOrderChange(change, stored != nullptr ? *stored : *held.order);
        DeleteOrder(s, key);
    });
    // The whole cached balance goes away, so a removed order with 10 left reports -10.
    change.balance = Difference(0, cachedBalance);
    change.changeKind = COrderChange::kRemoved;
    c.batch.m_Orders.push_back(change);
    if (cachedSecId != kNoSecurity && cachedClient != -1) {
        NoticePositions(c.batch, cachedClient);
        c.batch.MarkClientMarket(static_cast<uint32_t>(cachedClient), kMarketZero);
    }
}

void UpdateOrder(CEventContext& c) {
    CSocketStream& s = c.stream;
    int32_t id = 0;
    uint32_t mask = 0;
    if (!s.ReadPacked32(id) || !s.ReadDWord(mask)) c.Fail(kModifyLabel);
    if (id < 1) {
        c.host.LogLine() << " !!! UpdateOrder ID = " << id << ", dwMask = " << mask
                         << ", Prev Updated ID = " << g_lastUpdatedId.load(std::memory_order_relaxed);
    } else {
        g_lastUpdatedId.store(id, std::memory_order_relaxed);
    }
    const uint32_t key = static_cast<uint32_t>(id);
    const OrderBodyFacts facts = TakeOrderBodyFacts(c);
    const Held held = Lookup(c, key);
    if (!held.order) c.host.LogLine() << "OM:" << id << " !!!NOT FOUND!!!";
    // Kept unmodified beside the working copy, for the price and balance differences and the dump.
    // A blank one stands in when the order is not held, so that the fields can still be read off
    // the stream.
    const CTradeOrder old = held.order ? *held.order : BlankOrder(key);
    CTradeOrder order = old;

    if (mask & kModStatus) {
        if (!s.ReadByte(order.status)) c.Fail(kModifyLabel);
        // Forwarding keeps the flags the order had, its pending mark among them.
        order.stateFlags = order.status == OS_FORWARDING ? old.stateFlags : StateClassOf(order.status);
    }
    if (!ReadPlainFields(s, mask, order)) c.Fail(kModifyLabel);
    ReadLaterFields(c, facts, mask, order);
    DumpOrderChangeEvent(c, "Dump UpdateOrder:", held.order ? &old : nullptr, order, mask);
    // The fields were read to the event's end; without the order there is
    // nothing to apply them to.
    if (!held.order) return;
    // The text starts as the cached one, so an explanation is made only when neither the cache nor
    // this event supplied any.
    if (order.result.empty()) ExplainState(c, order);

    c.batch.MarkClientMarket(static_cast<uint32_t>(order.body.client), held.market);
    COrderChange change;
    Store(c, order, true, change);
    change.priceChange = Difference(order.body.price, old.body.price);
    // The old share is taken off and the new one added, each only while active. With the same
    // order number, 10 then 4 gives -10 + 4 = -6, and an order that became inactive gives -10. If
    // the order number changed, the old share is not taken off, and the result is 4.
    int64_t balance = 0;
    if (IsActive(old, false) && old.orderNo == order.orderNo) balance -= CountedBalance(old);
    if (IsActive(order, false)) balance += CountedBalance(order);
    change.balance = static_cast<int32_t>(balance);
    c.batch.m_Orders.push_back(change);
}

}  // namespace qxa
