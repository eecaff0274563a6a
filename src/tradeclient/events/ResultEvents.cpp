/*
 * Turns the server's result for one transaction into cache changes and, where there is something
 * to tell, an order change in the poll's batch. ReadRejected takes the fields common to these
 * results (kind, result code, text), and GroupOf chooses the function that reads the rest, which
 * begins with the transaction id. New orders and cancellations then split by success or failure.
 * In both, the record is read, changed and stored inside one cache Write, and the change is pushed
 * to the batch after that Write has ended.
 */
#include "tradeclient/events/ResultEvents.h"

#include <array>
#include <optional>
#include <string>

#include "cache/events/MainData.h"
#include "cache/ops/OrderOps.h"
#include "cache/stores/OrderPredicates.h"
#include "cache/stores/TSCache.h"
#include "common/ErrorTexts.h"
#include "model/TradeCodes.h"
#include "tradeclient/dumps/TradeDumps.h"
#include "tradeclient/events/EventReader.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr const char* kKindLabel = "ReadRejected TRN_ID: return incorrect buffer";
constexpr const char* kNewLabel = "ReadRejectedNewOrder: TRN_NEW... return incorrect buffer";
constexpr const char* kCancelLabel = "ReadRejectedCancelOrder: TRN_CANCEL... return incorrect buffer";

constexpr uint32_t kMessageMax = 512;
// Goes into stateFlags together with OS_CANCELLED, for orders and stop orders alike; an order
// change shows the same field as its stateClass.
constexpr uint8_t kCancelledClass = 4;
constexpr uint16_t kNoBoard = 65535;

// The groups differ in what follows the common fields in the stream, so a kind put into the wrong
// group would be read with the wrong layout.
enum class ResultGroup { None, New, Cancel, MultilegCancel, Expiration };

// A kind not listed here gives None, and ReadRejected then fails the poll, as it cannot tell which
// fields follow.
ResultGroup GroupOf(uint8_t kind) {
    switch (kind) {
        case TRN_NEWORDER:
        case TRN_NEWRPSORDER:
        case TRN_NEWRPSREPO:
        case TRN_NEWREPORT4:
        case TRN_AUCTION_MKT_ORDER:
        case TRN_NEWEXTREPO:
        case TRN_NEWEXTCREPO:
        case TRN_COMPLEX_REPORT:
        case TRN_CANCEL_TRADES:
        case TRN_SIMPLECLEARING:
        case TRN_NEWOTCORDER:
        case TRN_CCP_REPO_ORDER:
        case TRN_CCP_REPOM:
        case TRN_SMALL_ETS:
        case TRN_MULTILEG: return ResultGroup::New;
        case TRN_CANCELORDER:
        case TRN_CANCELRPSORDER:
        case TRN_CANCELREPORT4:
        case TRN_MOVE_ORDER:
        case TRN_CANCELOTCORDER:
        case TRN_CANCELSTOP: return ResultGroup::Cancel;
        case TRN_CANCEL_MULTILEG: return ResultGroup::MultilegCancel;
        case TRN_NEW_EXPIRATION:
        case TRN_UPDATE_EXPIRATION: return ResultGroup::Expiration;
        default: return ResultGroup::None;
    }
}

// The statuses in which an order has ended: no later result makes it active again.
bool HasEnded(uint8_t status) {
    // OS_ACTIVE is not in the list, so a second success for an active order passes and stores the
    // same status again.
    switch (status) {
        case OS_DISABLED:
        case OS_EXPIRED:
        case OS_DENIED:
        case OS_REJECTED:
        case OS_FAILED:
        case OS_CANCELLED:
        case OS_REMOVED:
        case OS_MATCHED:
        case OS_REFUSED:
        case OS_INACTIVE: return true;
        default: return false;
    }
}

// TRR_EXPIRY and TRR_WRONG are failures too but not rejections: KeepRefusal hands them on with a 0
// in the rejection flag.
bool IsRejection(uint8_t result) { return result == TRR_REJECT || result == TRR_CROSS || result == TRR_PENDING; }

// The item that tells the client of a failed transaction: the kind, the key
// and the change kind; no board and no client.
COrderChange ResultItem(uint8_t kind, uint32_t id, uint8_t changeKind) {
    COrderChange item;
    item.kind = kind;
    item.transactionId = static_cast<int32_t>(id);
    item.board = kNoBoard;
    item.changeKind = changeKind;
    item.side = 0;
    item.client = 0xFFFFFFFFu;
    return item;
}

// The text of a failed cancellation the server gave none for.
std::string CancelFailureText(uint8_t result) {
    // For a result not listed the text is empty, and CancelFailed then stores that empty text over
    // the order's earlier one.
    switch (result) {
        case TRR_EXPIRY: return ErrorCodeText(55);
        case TRR_REJECT:
        case TRR_CROSS:
        case TRR_PENDING: return ErrorCodeText(40);
        case TRR_WRONG: return ErrorCodeText(39);
        default: return std::string();
    }
}

// Passes on order.result, so callers put the server's text on the order before they call this.
void KeepRefusal(CacheStores& s, uint32_t id, uint8_t kind, uint8_t result, const CTradeOrder& order) {
    ApplyTransactionResult(s, id, kind, order.result.c_str(), IsRejection(result) ? 1 : 0,
                           order.body.condition != COND_NONE ? 1 : 0, order.body.buySell == kSideBuy ? 1 : 0,
                           static_cast<uint32_t>(GetTotalQuantityClamped(order)), order.body.secId);
}

// The id is sent as a signed packed number and used as unsigned with the same bits: -1 becomes
// 4294967295. On a failed read the id is left as it was.
bool ReadId(CSocketStream& s, uint32_t& id) {
    int32_t value = 0;
    if (!s.ReadPacked32(value)) return false;
    id = static_cast<uint32_t>(value);
    return true;
}

void NewResult(CEventContext& c, uint8_t kind, uint8_t result, const std::string& message) {
    uint32_t id = 0;
    if (!ReadId(c.stream, id)) c.Fail(kNewLabel);
    // A cross's new balance comes after the id: its dump waits for it.
    if (result != TRR_CROSS) DumpResultEvent(c, {kind, result, message, id, true, 0});
    // Multileg orders are not held by the cache: their results change nothing.
    if (kind == TRN_MULTILEG) return;
    // Success changes only an order that is held and has not ended; otherwise the lambda returns
    // nothing and the batch gets no change.
    if (result == TRR_SUCCESS) {
        const auto change = c.host.Cache().Write([&](CacheStores& s) -> std::optional<COrderChange> {
            const CTradeOrder* held = s.orders.Find(id);
            // A result that comes after the order's end does not revive it.
            if (held == nullptr || HasEnded(held->status)) return std::nullopt;
            CTradeOrder order = *held;
            order.status = OS_ACTIVE;
            PutOrder(s, id, order, nullptr);
            COrderChange item;
            // The change is made from the record as stored, looked up again after PutOrder.
            // Balance and constant are then cleared, as becoming active moves no quantity.
            MakeOrderChange(item, *s.orders.Find(id));
            item.balance = 0;
            item.constant = 0;
            return item;
        });
        if (change) c.batch.m_Orders.push_back(*change);
        return;
    }
    // A cross goes on into the failure path below. The balance read here goes to the dump and not
    // into the order or the batch's change.
    if (result == TRR_CROSS) {
        // The balance left after the cross; the order events bring the order's own.
        int32_t balance = 0;
        if (!c.stream.ReadPacked32(balance)) c.Fail("ReadRejected TRR_CROSS: return incorrect buffer");
        DumpResultEvent(c, {kind, result, message, id, true, balance});
    }
    const COrderChange item = c.host.Cache().Write([&](CacheStores& s) {
        // An id the cache does not hold works with an empty order: nothing is stored under the id,
        // but the refusal is still kept and the client still gets its kRemoved change.
        const std::optional<CTradeOrder> held = s.orders.GetOrder(id);
        CTradeOrder order = held.value_or(CTradeOrder{});
        if (held) {
            // TRR_EXPIRY ends the order as OS_FAILED, other failures, a cross among them, as
            // OS_REMOVED. An empty server text leaves the order's earlier result text in place.
            order.status = result == TRR_EXPIRY ? OS_FAILED : OS_REMOVED;
            if (!message.empty()) order.result = message;
            PutOrder(s, id, order, nullptr);
        }
        // Without a text of its own, the refusal is explained by the order's
        // state, which the messages write in the language of the moment.
        KeepRefusal(s, id, kind, result, order);
        return ResultItem(order.kind, id, COrderChange::kRemoved);
    });
    c.batch.m_Orders.push_back(item);
}

// Returns nothing when the order or stop order is not held, so a success for an unknown id leaves
// cache and batch unchanged.
std::optional<COrderChange> CancelSucceeded(CacheStores& s, uint32_t id, bool stop) {
    COrderChange item;
    if (stop) {
        const CTradeStop* held = s.stops.Find(id);
        if (held == nullptr) return std::nullopt;
        CTradeStop cancelled = *held;
        cancelled.status = OS_CANCELLED;
        cancelled.stateFlags = kCancelledClass;
        PutStopOrder(s, id, cancelled, nullptr);
        item.FromStop(*s.stops.Find(id));
        item.balance = 0;
    } else {
        const CTradeOrder* held = s.orders.Find(id);
        if (held == nullptr) return std::nullopt;
        // Taken before PutOrder, since held points at the stored record, whose status is about to
        // become OS_CANCELLED.
        const bool wasActive = held->status == OS_ACTIVE;
        CTradeOrder cancelled = *held;
        cancelled.status = OS_CANCELLED;
        cancelled.stateFlags = kCancelledClass;
        PutOrder(s, id, cancelled, nullptr);
        const CTradeOrder& stored = *s.orders.Find(id);
        MakeOrderChange(item, stored);
        // The change takes back what was still open: an active order with a balance of 30 gives
        // -30. If the same result comes again, the order is no longer active and gives 0, so the
        // balance is not taken off twice.
        item.balance = wasActive ? -static_cast<int32_t>(stored.balance) : 0;
    }
    item.constant = 0;
    return item;
}

// A held order gets the failure text and a kept refusal; a stop order gives its kind alone. With
// no record held, recordKind stays 0 and the change is returned all the same.
COrderChange CancelFailed(CacheStores& s, uint32_t id, uint8_t kind, uint8_t result, const std::string& message) {
    const bool stop = kind == TRN_CANCELSTOP;
    uint8_t recordKind = 0;
    if (stop) {
        if (const CTradeStop* held = s.stops.Find(id)) recordKind = held->kind;
    } else if (std::optional<CTradeOrder> order = s.orders.GetOrder(id)) {
        order->result = message.empty() ? CancelFailureText(result) : message;
        PutOrder(s, id, *order, nullptr);
        KeepRefusal(s, id, kind, result, *order);
        recordKind = order->kind;
    }
    // The order is no longer waiting for this transaction's answer.
    MarkOrdersPending(s, {id}, 1);
    COrderChange item = ResultItem(recordKind, id, COrderChange::kCancelFailed);
    // Status and class are looked up after the pending mark, so they show the record as it now
    // stands. Cancellations of other kinds leave both fields at their defaults.
    if (kind == TRN_CANCELORDER) {
        if (const CTradeOrder* held = s.orders.Find(id)) {
            item.status = held->status;
            item.stateClass = held->stateFlags;
        }
    } else if (stop) {
        if (const CTradeStop* held = s.stops.Find(id)) {
            item.status = held->status;
            item.stateClass = held->stateFlags;
        }
    }
    return item;
}

void CancelResult(CEventContext& c, uint8_t kind, uint8_t result, const std::string& message) {
    uint32_t id = 0;
    if (!ReadId(c.stream, id)) c.Fail(kCancelLabel);
    DumpResultEvent(c, {kind, result, message, id, true, 0});
    const bool stop = kind == TRN_CANCELSTOP;
    if (result == TRR_SUCCESS) {
        const auto change = c.host.Cache().Write([&](CacheStores& s) { return CancelSucceeded(s, id, stop); });
        if (change) c.batch.m_Orders.push_back(*change);
        return;
    }
    // Unlike a success, a failed cancellation puts a change into the batch even when its order is
    // unknown, so the client gets an answer to its request.
    c.batch.m_Orders.push_back(
        c.host.Cache().Write([&](CacheStores& s) { return CancelFailed(s, id, kind, result, message); }));
}

}  // namespace

void ReadRejected(CEventContext& c) {
    CSocketStream& s = c.stream;
    char kindByte = 0;
    if (!s.ReadChar(kindByte)) c.Fail(kKindLabel);
    const auto kind = static_cast<uint8_t>(kindByte);
    uint8_t result = 0;
    // One byte more than the longest text, for the closing zero.
    std::array<char, kMessageMax + 1> text{};
    if (!s.ReadByte(result) || !s.ReadString(kMessageMax, text.data()))
        c.Fail("ReadRejectedNewOrder: return incorrect buffer");
    const std::string message = text.data();
    switch (GroupOf(kind)) {
        // There is no return here: the switch relies on Fail not coming back, or control would run
        // on into NewResult.
        case ResultGroup::None: c.Fail(kKindLabel);
        case ResultGroup::New: NewResult(c, kind, result, message); return;
        case ResultGroup::Cancel: CancelResult(c, kind, result, message); return;
        case ResultGroup::MultilegCancel: {
            uint32_t id = 0;
            if (!ReadId(s, id)) c.Fail("ReadRejectedCancelOrder: TRN_CANCEL_MULTILEG return incorrect buffer");
            // Multileg orders are not held by the cache: nothing to cancel or to mark.
            return;
        }
        // These fields are read to check that the event is whole and are then dropped; neither the
        // cache nor the batch changes.
        case ResultGroup::Expiration: {
            uint32_t id = 0;
            uint16_t word = 0;
            int32_t first = 0, second = 0;
            int64_t amount = 0;
            if (!ReadId(s, id) || !s.ReadWord(word) || !s.ReadPacked32(first) || !s.ReadPacked32(second) ||
                !s.ReadPacked64(amount))
                c.Fail("ReadRejectedExpiration return incorrect buffer");
            return;
        }
    }
}

}  // namespace qxa
