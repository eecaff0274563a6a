/*
 * Turns multileg orders, their changes and multileg trades from the wire into cache records and
 * entries of the poll's batch. Each reader opens the event's size block, reads the fields, closes
 * the block and only then stores the record. New and changed orders share one path into the cache
 * and the batch, while a trade is stored first and the batch is given its position. Securities
 * named by whole orders and trades are passed to the cache while the event is still being read,
 * ahead of the record itself.
 */
#include "tradeclient/events/MultilegEvents.h"

#include <optional>

#include "cache/events/MainData.h"
#include "cache/ops/MultilegOps.h"
#include "cache/stores/TSCache.h"
#include "model/MultilegOrder.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/records/TextField.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

// The failure texts of one event, by the stage that failed. They let orders and trades share
// ReadLegs and still be told apart.
struct Labels {
    const char* fields;
    const char* legSecurity;
    const char* legFields;
};

constexpr Labels kOrderLabels{"R_ORD_MULTILEG_NEW: incorrect buffer 1", "R_ORD_MULTILEG_NEW: incorrect buffer 2",
                              "R_ORD_MULTILEG_NEW: incorrect buffer 3"};
constexpr Labels kTradeLabels{"R_TRD_MULTILEG: incorrect buffer 1", "R_TRD_MULTILEG: incorrect buffer 2",
                              "R_TRD_MULTILEG: incorrect buffer 3"};
constexpr const char* kModifyLabel1 = "R_ORD_MULTILEG_MODIFY: incorrect buffer 1.";
constexpr const char* kModifyLabel2 = "R_ORD_MULTILEG_MODIFY: incorrect buffer 2.";

// The event's own size; without it nothing bounds the event.
void OpenEvent(CEventContext& c, const char* label) {
    if (!c.stream.OpenBlock(false, 2)) c.Fail(label);
}

// Makes no check of its own for a known or repeated security: every id given goes to
// AddPendingSecurity.
void Inquire(CEventContext& c, uint16_t secId) {
    c.host.Cache().Write([&](CacheStores& s) { s.securities.AddPendingSecurity(secId, false); });
}

// Up to four legs; a leg without a security ends them. Each security the
// cache does not know is inquired after the events.
void ReadLegs(CEventContext& c, const Labels& labels, CMultilegLegs& legs) {
    CSocketStream& s = c.stream;
    for (CMultilegLeg& leg : legs) {
        if (!s.ReadWord(leg.secId)) c.Fail(labels.legSecurity);
        // The end mark is a bare id with no fields after it, and the legs behind it keep their
        // defaults. Two legs are followed by such an id; when the array is full the loop ends by
        // itself and no mark is read.
        if (leg.secId == kNoSecurity) return;
        Inquire(c, leg.secId);
        if (!s.ReadChar(leg.buySell) || !s.ReadPacked32(leg.ratio) || !s.ReadPacked32(leg.figure))
            c.Fail(labels.legFields);
    }
}

// A security the cache does not hold, such as one just inquired, has no known market, so its
// change is marked for all of them.
uint32_t MarketOf(const CacheStores& s, uint16_t secId) {
    const CSecurity* security = s.securities.Get(secId);
    return security != nullptr ? uint32_t{security->m_byMarket} : CMainData::kAllMarkets;
}

// No message shows a multileg order or trade: its client sees it in the leg
// positions it moved, pushed after this poll. The first snapshot's positions
// go out with it.
void MarkPositions(CEventContext& c, int32_t client) {
    // The sign is tested before the cast, which would turn a client of -1 into 4294967295.
    if (client >= 0 && c.host.IsSnapshotAccepted() && !c.flags.snapshotEnd)
        c.batch.m_ChangedPositions.insert(static_cast<uint32_t>(client));
}

// Stores the order and puts its change, of the kind given, into the batch.
void Store(CEventContext& c, const CMultilegOrder& order, uint8_t changeKind) {
    // One write both stores the order and looks up its market, so no other write can come between
    // them.
    const uint32_t market = c.host.Cache().Write([&](CacheStores& s) {
        SetMultilegOrder(s, order);
        return MarketOf(s, order.secId);
    });
    COrderChange change;
    change.FromMultileg(order).changeKind = changeKind;
    c.batch.m_Orders.push_back(change);
    c.batch.MarkClientMarket(static_cast<uint32_t>(order.client), market);
    MarkPositions(c, order.client);
}

}  // namespace

void ReadMultilegOrder(CEventContext& c) {
    CSocketStream& s = c.stream;
    OpenEvent(c, kOrderLabels.fields);
    CMultilegOrder order;
    int32_t id = 0;
    // The operands run from left to right and stop at the first failure, so their order is the
    // wire order and must not be rearranged.
    if (!s.ReadPacked32(id) || !s.ReadPacked64(order.multilegNo) || !ReadText(s, order.comment) ||
        !s.ReadWord(order.secId) || !s.ReadPacked32(order.client) || !s.ReadChar(order.buySell) ||
        !s.ReadByte(order.optionByte) || !ReadText(s, order.user) || !s.ReadPacked32(order.figure1) ||
        !s.ReadPacked32(order.figure2) || !s.ReadWord(order.word1) || !s.ReadByte(order.status) ||
        !s.ReadPacked64(order.price) || !s.ReadPacked32(order.balance) || !s.ReadPacked32(order.figure3) ||
        !ReadText(s, order.secondText) || !s.ReadPacked32(order.figure4) || !s.ReadWord(order.word2))
        c.Fail(kOrderLabels.fields);
    // The id is read as signed but keyed as unsigned. UpdateMultilegOrder converts it in the same
    // way, so both reach the same record.
    order.transactionId = static_cast<uint32_t>(id);
    if (order.secId != kNoSecurity) Inquire(c, order.secId);
    ReadLegs(c, kOrderLabels, order.legs);
    s.CloseBlock();
    // A multileg order the cache held already is reported as new all the same.
    Store(c, order, COrderChange::kNew);
}

// The event carries only the changed fields, so they are read over a copy of the held order: its
// price, legs and the rest stay as they were.
void UpdateMultilegOrder(CEventContext& c) {
    CSocketStream& s = c.stream;
    OpenEvent(c, kModifyLabel1);
    int32_t id = 0;
    if (!s.ReadPacked32(id)) c.Fail(kModifyLabel1);
    const uint32_t key = static_cast<uint32_t>(id);
    std::optional<CMultilegOrder> held =
        c.host.Cache().Read([&](const CacheStores& st) { return st.multileg.GetMultilegOrder(key); });
    // An empty order takes the fields when none is held, so the event is still read and its block
    // closed before it is dropped.
    CMultilegOrder order = held ? *held : CMultilegOrder{};
    if (!s.ReadByte(order.status) || !s.ReadPacked32(order.figure3) || !ReadText(s, order.secondText) ||
        !s.ReadPacked32(order.figure4) || !s.ReadWord(order.word2))
        c.Fail(kModifyLabel2);
    s.CloseBlock();
    if (!held) {
        c.host.LogLine() << "R_ORD_MULTILEG_MODIFY " << id << " not found.";
        return;
    }
    Store(c, order, COrderChange::kChanged);
}

void ReadMultilegTrade(CEventContext& c) {
    CSocketStream& s = c.stream;
    OpenEvent(c, kTradeLabels.fields);
    CMultilegTrade trade;
    if (!s.ReadPacked64(trade.tradeNo) || !s.ReadPacked64(trade.orderNo) || !s.ReadPacked32(trade.figure) ||
        !s.ReadWord(trade.word) || !ReadText(s, trade.user) || !s.ReadWord(trade.secId) ||
        !s.ReadPacked32(trade.client) || !s.ReadChar(trade.buySell) || !s.ReadPacked64(trade.number) ||
        !s.ReadPacked32(trade.quantity) || !ReadText(s, trade.longText))
        c.Fail(kTradeLabels.fields);
    if (trade.secId != kNoSecurity) Inquire(c, trade.secId);
    ReadLegs(c, kTradeLabels, trade.legs);
    s.CloseBlock();
    // The batch carries the position returned by the cache, not the trade, so the trade has to be
    // stored first.
    const uint32_t position = c.host.Cache().Write([&](CacheStores& st) { return PutMultilegTrade(st, trade); });
    c.batch.m_MultilegTrades.push_back(position);
    // Unlike an order, a trade marks no client market here, only the client's positions.
    MarkPositions(c, trade.client);
}

}  // namespace qxa
