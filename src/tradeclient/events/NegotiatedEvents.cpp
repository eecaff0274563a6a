/*
 * Reads whole OTC and negotiated orders, and the changes of their state, into the cache's order
 * store and the poll's batch. The two whole-order events share one routine and differ in the body
 * reader they pass, while each change event reads its own list of fields. An order already held is
 * the base the new fields are read over. All four end in Store, which writes the order first and
 * then reports the change from what the cache holds.
 */
#include "tradeclient/events/NegotiatedEvents.h"

#include <optional>

#include "cache/events/MainData.h"
#include "cache/ops/OrderOps.h"
#include "cache/stores/OrderPredicates.h"
#include "cache/stores/TSCache.h"
#include "model/SecurityData.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/dumps/TradeDumps.h"
#include "tradeclient/records/NegotiatedBodies.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr uint32_t kBrokerRefMax = 20;
constexpr uint8_t kSecondFirmFirst = 1;

using BodyReader = bool (*)(CEventContext&, CTradeOrder&);

// Gives a copy of the order, or nothing when the id is not held, so the caller can alter it
// without touching the cache.
std::optional<CTradeOrder> HeldOrder(CEventContext& c, uint32_t id) {
    return c.host.Cache().Read([&](const CacheStores& s) { return s.orders.GetOrder(id); });
}

// Stores the order (as new when the cache did not hold it), puts its change
// into the batch and marks its client for the market of its security.
void Store(CEventContext& c, const CTradeOrder& order, bool known, bool keepBalance) {
    COrderChange change;
    const uint32_t market = c.host.Cache().Write([&](CacheStores& s) {
        // The choice rests on the caller's earlier lookup; the store is not asked again here.
        if (known) {
            PutOrder(s, order.transactionId, order, nullptr);
        } else {
            SetOrder(s, order, nullptr, 0, nullptr, false);
        }
        // The change is built from the stored order as it stands after the write; the order read
        // serves only when the store does not find it.
        const CTradeOrder* stored = s.orders.Find(order.transactionId);
        MakeOrderChange(change, stored != nullptr ? *stored : order);
        const CSecurity* security = s.securities.Get(order.body.secId);
        return security != nullptr ? uint32_t{security->m_byMarket} : CMainData::kAllMarkets;
    });
    if (!known) change.changeKind = COrderChange::kNew;
    // Only the change loses its balance, not the stored order. Both update events pass false, so
    // their changes carry 0; a whole order keeps its balance in the change only while it is
    // active.
    if (!keepBalance || !IsActive(order, false)) change.balance = 0;
    c.batch.m_Orders.push_back(change);
    c.batch.MarkClientMarket(static_cast<uint32_t>(order.body.client), market);
}

// The id comes first because the held order must be found before the body is read: what the body
// reader leaves alone keeps its held value.
void ReadWhole(CEventContext& c, BodyReader body, const char* label, const char* dumpLabel) {
    int32_t id = 0;
    if (!c.stream.ReadPacked32(id)) c.Fail(label);
    const uint32_t key = static_cast<uint32_t>(id);
    const std::optional<CTradeOrder> held = HeldOrder(c, key);
    CTradeOrder order = held ? *held : CTradeOrder{};
    order.transactionId = key;
    // An order without a security fails just like one that cannot be read, before anything is
    // dumped or stored.
    if (!body(c, order) || order.body.secId == kNoSecurity) c.Fail(label);
    DumpOrderEvent(c, dumpLabel, order);
    Store(c, order, held.has_value(), true);
}

// What the change dumps of these events name: status, balance, withdraw time.
constexpr uint32_t kFixedChangeMask = 0x121;

void Skipped(CEventContext& c, const char* reader, int32_t id) {
    c.host.LogLine() << reader << " " << id << " not found.";
}

}  // namespace

void ReadOneOTC(CEventContext& c) {
    ReadWhole(c, ReadOTCBody, "ReadOneOTC: return incorrect buffer", "Dump ReadOTCOrder:");
}

void ReadOneRPSOrder(CEventContext& c) {
    ReadWhole(c, ReadRPSOrderBody, "ReadOneRPSOrder: return incorrect buffer", "Dump RPSOrder:");
}

void UpdateOTC(CEventContext& c) {
    CSocketStream& s = c.stream;
    int32_t id = 0;
    if (!s.ReadPacked32(id)) c.Fail("UpdateOTC: return incorrect buffer 1");
    const std::optional<CTradeOrder> held = HeldOrder(c, static_cast<uint32_t>(id));
    // The untouched copy is kept beside the new one: the firm check, the state class and the dump
    // all compare against it.
    const CTradeOrder old = held ? *held : CTradeOrder{};
    CTradeOrder order = old;
    COrderBody& b = order.body;
    int32_t balance = 0;
    if (!s.ReadByte(order.status) || !s.Read(order.withdrawTime) || !s.ReadPacked32(balance) ||
        !s.ReadByte(order.inOut) || !s.ReadString(kBrokerRefMax, b.brokerRef.data()) || !s.ReadPacked32(b.client) ||
        !s.ReadPacked32(b.expDate) || !s.ReadPacked64(order.originOrderNo))
        c.Fail("UpdateOTC: return incorrect buffer 2");
    // Tested only after the last field, so a dropped change leaves the stream at the event's end.
    if (!held) return Skipped(c, "UpdateOTC", id);

    order.balance = balance;
    // The exclusive or leaves the bits that differ, and only bit 0 counts: from 2 to 3 the firms
    // are swapped, from 3 to 1 they are not. The event brings no firms itself, so the held ones
    // are put in the new order.
    if (((old.inOut ^ order.inOut) & kSecondFirmFirst) != 0) SwapFirms(order);
    order.stateFlags = ChangedStateClass(order.status, old.stateFlags);
    DumpOrderChangeEvent(c, "Dump UpdateOTCOrder:", &old, order, kFixedChangeMask);
    Store(c, order, true, false);
}

void UpdateRPSOrder(CEventContext& c) {
    CSocketStream& s = c.stream;
    int32_t id = 0;
    uint8_t status = 0;
    uint32_t withdrawTime = 0;
    int64_t balance = 0;
    uint32_t activationTime = 0;
    // Everything is read into locals, so the lookup can wait until the event is complete. The
    // balance is a 64-bit value here, but a 32-bit one in UpdateOTC.
    if (!s.ReadPacked32(id) || !s.ReadByte(status) || !s.Read(withdrawTime) || !s.ReadPacked64(balance) ||
        !s.Read(activationTime))
        c.Fail("UpdateRPSOrder: return incorrect buffer");
    const std::optional<CTradeOrder> held = HeldOrder(c, static_cast<uint32_t>(id));
    if (!held) return Skipped(c, "UpdateRPSOrder", id);

    CTradeOrder order = *held;
    order.status = status;
    order.withdrawTime = withdrawTime;
    order.balance = balance;
    order.activationTime = activationTime;
    // The class is worked out from the new status together with the flags held before the change.
    order.stateFlags = ChangedStateClass(status, held->stateFlags);
    DumpOrderChangeEvent(c, "Dump UpdateRPSOrder:", &*held, order, kFixedChangeMask);
    Store(c, order, true, false);
}

}  // namespace qxa
