/*
 * Reads US-form trades and trade reports field by field from the connection's stream, stores them
 * through the cache's Write callback and adds the result to the poll's batch. New and changed
 * records share their storing step: StoreUSTrade for trades, StoreReport for reports. A change is
 * read from the stream in full before the cache is asked for its record, then merged into a copy
 * of that record and stored again. Trades enter the batch as keys, with the client and market
 * marked, while reports enter it as order changes.
 */
#include "tradeclient/events/UsTradeEvents.h"

#include <optional>

#include "cache/events/MainData.h"
#include "cache/ops/OrderOps.h"
#include "cache/ops/TradeOps.h"
#include "cache/stores/TSCache.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/records/TextField.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr const char* kNewTradeLabel = "USTRADE_NEW: incorrect buffer";
constexpr const char* kTradeUpdateLabel = "UpdateUSTrade: return incorrect buffer";
constexpr const char* kNewReportLabel = "REPORT_NEW: incorrect buffer";
constexpr const char* kReportUpdateLabel = "UpdateReport: return incorrect buffer";

constexpr uint32_t kFirmCodeLength = 12;

// Bits of a US-form trade's change mask, in the order their fields follow.
constexpr uint8_t kModLinked = 0x01;
constexpr uint8_t kModSecondLinked = 0x02;
constexpr uint8_t kModStatus = 0x04;
constexpr uint8_t kModMatchTime = 0x08;

// Used for every firm code below. The assertion ties the target to 12 characters and one byte
// more, so a field of another size stops the build instead of being overrun by the read.
template <typename Array>
bool ReadFirmCode(CSocketStream& s, Array& to) {
    static_assert(sizeof(to) == kFirmCodeLength + 1);
    return s.ReadFixedString(kFirmCodeLength, to.data());
}

// Stops at the first element that is short. The elements before it are already overwritten, so a
// caller must not use the record after false.
template <typename Array>
bool ReadAll(CSocketStream& s, Array& values) {
    for (auto& v : values)
        if (!s.Read(v)) return false;
    return true;
}

// Falls back to kAllMarkets when the security is not in the cache, so the caller still has a
// market value to mark. Called inside a Write callback, because it looks through a pointer into
// the store.
uint32_t MarketOf(const CacheStores& s, uint16_t secId) {
    const CSecurity* security = s.securities.Get(secId);
    return security != nullptr ? security->m_byMarket : CMainData::kAllMarkets;
}

// Stores the report and its order record; the batch's item, "new" when the
// cache held no order record under the report's id.
COrderChange StoreReport(CacheStores& s, const CTradeReport& report, bool isNew) {
    COrderChange change;
    change.FromReport(report);
    if (isNew) {
        s.reports.PutReport(report);
    } else {
        s.reports.UpdateReport(report);
    }
    // Asked before SetOrder, which files an order under the same id and would make the answer true
    // for a first report as well.
    const bool ordered = s.orders.Has(report.transactionId);
    SetOrder(s, OrderFromReport(report), nullptr, 0, nullptr, false);
    // Both conditions count: a new-report event that arrives again finds its order held and keeps
    // the kind FromReport gave it.
    if (isNew && !ordered) change.changeKind = COrderChange::kNew;
    return change;
}

}  // namespace

// The && chain runs left to right and stops at the first short field, so the order of the operands
// is the order of the fields in the stream. Moving, adding or dropping one shifts every field
// behind it. After false the record is partly filled. Without `withSecurity` the secId is left as
// the caller had it.
bool ReadUSTradeBody(CSocketStream& s, CUSTrade& u, bool withSecurity) {
    CTradeTrade& t = u.trade;
    if (withSecurity && !s.ReadWord(t.secId)) return false;
    return s.ReadWord(t.boardId) && s.Read(t.client) && s.ReadPacked64(t.tradeNo) && s.Read(t.time) &&
           s.Read(t.settleDate) && s.ReadChar(t.side) && s.ReadPacked32(t.price) && s.ReadPacked64(t.quantity) &&
           s.ReadPacked64(t.value) && ReadText(s, t.settleCode) && ReadFirmCode(s, u.firmCode) &&
           ReadFirmCode(s, u.cpFirmCode) && ReadFirmCode(s, u.thirdFirmCode) && s.ReadPacked64(u.linkedNo) &&
           s.ReadPacked64(u.secondLinkedNo) && s.ReadByte(u.status) && ReadText(s, t.brokerRef) &&
           s.ReadPacked64(u.repoTradeNo) && ReadAll(s, u.values1) && s.ReadPacked32(u.secondPrice) &&
           s.Read(u.matchTime) && s.ReadPacked64(u.amount1) && s.ReadPacked64(t.repoValue) &&
           s.ReadPacked32(t.settleValues[0]) && s.ReadPacked64(t.repoBackValue) && s.ReadPacked32(t.settleValues[1]) &&
           s.ReadPacked32(t.settleValues[2]) && s.ReadPacked32(t.settleValues[3]) && s.ReadChar(t.settleLetter) &&
           s.ReadChar(u.letter1) && s.ReadChar(u.tradeKind) && s.ReadPacked64(t.commission) && ReadAll(s, u.amounts2) &&
           s.ReadChar(u.letter2) && s.ReadPacked32(u.value2) && ReadAll(s, u.amounts3) &&
           s.ReadPacked64(t.accruedInt) && s.ReadChar(u.letter3) && s.ReadPacked64(t.orderNo) &&
           s.ReadPacked32(u.value3) && s.ReadChar(u.settled) && s.ReadChar(u.clearingType) &&
           s.ReadPacked32(u.value4) && ReadAll(s, u.amounts5) && s.ReadPacked32(u.value5) &&
           s.ReadPacked64(u.amount6) && s.ReadPacked32(u.value6);
}

// The operands stand in stream order here too. The transactionId read first is the id under which
// the order record is looked up and a later status change finds the report.
bool ReadReportBody(CSocketStream& s, CTradeReport& r) {
    return s.Read(r.transactionId) && s.ReadWord(r.secId) && s.ReadWord(r.boardId) && s.ReadPacked64(r.reportNo) &&
           s.Read(r.time) && ReadFirmCode(s, r.firmCode) && s.ReadByte(r.inOut) && ReadFirmCode(s, r.cpFirmCode) &&
           ReadFirmCode(s, r.thirdFirmCode) && s.ReadPacked64(r.quantity) && s.ReadPacked64(r.volume) &&
           s.ReadByte(r.status) && ReadText(s, r.author) && s.ReadPacked32(r.commission) && s.Read(r.withdrawTime) &&
           s.ReadPacked32(r.reportValue) && s.ReadChar(r.reportType) && s.ReadChar(r.reportKind);
}

void ReadOneUSTrade(CEventContext& c) {
    CUSTrade trade;
    if (!ReadUSTradeBody(c.stream, trade, true)) c.Fail(kNewTradeLabel);
    // The body is complete by now, so a short one never reaches the cache. Storing and looking up
    // the market share one callback and see the same state of the cache.
    const uint32_t market = c.host.Cache().Write([&](CacheStores& s) {
        StoreUSTrade(s, trade);
        return MarketOf(s, trade.trade.secId);
    });
    // The key is listed without asking whether the trade was held before, so a repeated event
    // lists it again.
    c.batch.m_USTrades.push_back(trade.Key());
    c.batch.MarkClientMarket(trade.trade.client, market);
}

void UpdateUSTrade(CEventContext& c) {
    CSocketStream& s = c.stream;
    CTradeKey key;
    uint8_t mask = 0;
    if (!s.ReadPacked64(key.tradeNo) || !s.ReadChar(key.side) || !s.ReadByte(mask)) c.Fail(kTradeUpdateLabel);
    CUSTrade change;
    // A field is in the stream only when its bit is set. With mask 0x05 the linked number is read,
    // then the status, and the other two are not touched. Reading for a clear bit would consume
    // bytes of whatever follows.
    if (((mask & kModLinked) && !s.ReadPacked64(change.linkedNo)) ||
        ((mask & kModSecondLinked) && !s.ReadPacked64(change.secondLinkedNo)) ||
        ((mask & kModStatus) && !s.ReadByte(change.status)) || ((mask & kModMatchTime) && !s.Read(change.matchTime)))
        c.Fail(kTradeUpdateLabel);
    struct Changed {
        std::optional<CUSTrade> trade;
        uint32_t market = CMainData::kAllMarkets;
    };
    // Get, merge and store happen in one callback, so the record cannot change between being read
    // and being written back.
    const Changed changed = c.host.Cache().Write([&](CacheStores& cache) {
        Changed out;
        out.trade = cache.usTrades.Get(key);
        // The event's fields are already consumed at this point, so dropping the change leaves the
        // stream at the right place.
        if (!out.trade) return out;
        CUSTrade& t = *out.trade;
        // Only masked fields are copied. `change` holds defaults in the others, which would
        // otherwise overwrite held values.
        if (mask & kModLinked) t.linkedNo = change.linkedNo;
        if (mask & kModSecondLinked) t.secondLinkedNo = change.secondLinkedNo;
        if (mask & kModStatus) t.status = change.status;
        if (mask & kModMatchTime) t.matchTime = change.matchTime;
        StoreUSTrade(cache, t);
        out.market = MarketOf(cache, t.trade.secId);
        return out;
    });
    if (!changed.trade) {
        c.host.LogLine() << "UpdateUSTrade " << key.tradeNo << ": a trade not held, the change skipped.";
        return;
    }
    c.batch.m_USTrades.push_back(key);
    c.batch.MarkClientMarket(changed.trade->trade.client, changed.market);
}

void ReadOneReport(CEventContext& c) {
    CTradeReport report;
    if (!ReadReportBody(c.stream, report)) c.Fail(kNewReportLabel);
    c.batch.m_Orders.push_back(c.host.Cache().Write([&](CacheStores& s) { return StoreReport(s, report, true); }));
}

void UpdateReport(CEventContext& c) {
    CSocketStream& s = c.stream;
    uint32_t id = 0;
    uint8_t status = 0;
    uint32_t withdrawTime = 0;
    // This event has no mask: status and withdraw time both come each time, and both replace the
    // held values.
    if (!s.Read(id) || !s.ReadByte(status) || !s.Read(withdrawTime)) c.Fail(kReportUpdateLabel);
    const std::optional<COrderChange> change =
        c.host.Cache().Write([&](CacheStores& cache) -> std::optional<COrderChange> {
            std::optional<CTradeReport> report = cache.reports.GetReport(id);
            if (!report) return std::nullopt;
            report->status = status;
            report->withdrawTime = withdrawTime;
            // Passing false takes the update route in the report store and keeps StoreReport from
            // marking the item as new.
            return StoreReport(cache, *report, false);
        });
    if (!change) {
        c.host.LogLine() << "UpdateReport " << id << ": a report not held, the change skipped.";
        return;
    }
    c.batch.m_Orders.push_back(*change);
}

}  // namespace qxa
