/*
 * Serialises trades and reports into event bytes, writing fields one after another to a stream in
 * wire order. The own trade is the one event wrapped with a size, and its flags word tells the
 * reader which optional groups follow; the trade update does the same with a mask byte. The other
 * events have a fixed sequence of fields. Writes are chained with &&, so the first one that fails
 * stops the rest and the failure reaches the helper that collects the bytes.
 */
#include "testserver/TradeEvents.h"

#include <array>
#include <utility>

#include "testserver/EventWriting.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

// These bits describe the layout of the own trade's body, so each must agree with the condition
// under which WriteBody writes its group.
constexpr uint16_t kYieldFlag = 0x1;
constexpr uint16_t kGroupAFlag = 0x2;
constexpr uint16_t kSettlementFlag = 0x4;
constexpr uint16_t kGroupBFlag = 0x8;
constexpr uint16_t kGroupCFlag = 0x10;
constexpr uint16_t kSessionFlag = 0x20;
constexpr uint16_t kGroupDFlag = 0x40;
constexpr uint16_t kMillisecondsFlag = 0x80;
constexpr uint16_t kVenueFlag = 0x100;

// Exactly 12 bytes: the text, cut or padded with zero bytes.
bool WriteCode(CSocketStream& s, const std::string& text) {
    // The array starts zeroed and copy adds no terminator: "ABC" gives three letters and nine zero
    // bytes, while a text of 12 or more fills all the bytes.
    std::array<char, 12> bytes{};
    text.copy(bytes.data(), bytes.size());
    return s.WriteFixedString(static_cast<uint32_t>(bytes.size()), bytes.data());
}

// Called when the settlement group is present; its fields have no flags of their own, so zero
// values are written too.
bool WriteSettlement(CSocketStream& s, const OwnTradeEvent::Settlement& g) {
    bool ok = s.WritePacked32(g.date) && s.WritePacked32(g.secondPrice) && s.WritePacked32(g.thirdPrice) &&
              s.WritePacked64(g.amount) && s.WritePacked64(g.repoValue) && s.WritePacked64(g.repoBackValue);
    for (int32_t v : g.values) ok = ok && s.WritePacked32(v);
    return ok && s.WriteChar(g.letter);
}

// The order of the statements is the wire format. A group that is absent counts as success and
// writes nothing, which is why each optional line reads "absent, or written".
bool WriteBody(CSocketStream& s, const OwnTradeEvent& t) {
    bool ok = s.WriteWord(t.security) && s.WriteWord(t.board) && s.WritePacked32(static_cast<int32_t>(t.client)) &&
              s.WriteChar(t.tradeType) && s.WritePacked64(t.tradeNo) && s.WritePacked64(t.orderNo) &&
              s.WritePacked32(t.time) && s.WriteChar(t.side) && s.WriteString(20, t.brokerRef.c_str()) &&
              s.WritePacked32(t.price) && s.WriteWord(OwnTradeFlags(t));
    // The yield group is split: the yield goes before the quantity and value, the accrued interest
    // after them. Both halves hang on the same flag, so they must be present or absent together.
    ok = ok && (!t.yield || s.WritePacked32(t.yield->yield));
    ok = ok && s.WritePacked64(t.quantity) && s.WritePacked64(t.value);
    ok = ok && (!t.yield || s.WritePacked64(t.yield->accruedInterest));
    ok = ok && s.WritePacked64(t.commission) && s.WriteString(12, t.secondCode.c_str());
    if (ok && t.groupA)
        for (int32_t v : *t.groupA) ok = ok && s.WritePacked32(v);
    ok = ok && s.WriteString(12, t.settleCode.c_str());
    ok = ok && (!t.settlement || WriteSettlement(s, *t.settlement));
    ok = ok && (!t.groupB || (s.WritePacked32(t.groupB->first) && s.WritePacked32(t.groupB->second) &&
                              s.WritePacked64(t.groupB->amount)));
    ok = ok && (!t.groupC || (s.WriteWord(t.groupC->word) && s.WritePacked64(t.groupC->amount)));
    ok = ok && (!t.sessionNumber || s.WritePacked32(*t.sessionNumber));
    ok = ok && (!t.groupD || s.WriteByte(*t.groupD));
    // The tail has no flag and goes out even when all its fields are zero. The milliseconds and
    // the venue come after it, although their flags sit in the same word as the earlier groups.
    for (uint8_t b : t.tail) ok = ok && s.WriteByte(b);
    ok = ok && s.WriteDouble(t.tailDouble) && s.WriteChar(t.tailLetter) && s.WritePacked64(t.tailAmount);
    ok = ok && (!t.milliseconds || s.WriteWord(*t.milliseconds));
    ok = ok && (!t.venue || s.WriteString(12, t.venue->c_str()));
    return ok;
}

}  // namespace

// Presence counts, not the value: a session number of 0 still sets its bit. A trade with a yield
// and milliseconds gives 0x1 | 0x80 = 0x81. WriteBody sends this word ahead of the first optional
// group.
uint16_t OwnTradeFlags(const OwnTradeEvent& t) {
    const std::pair<bool, uint16_t> bits[] = {{t.yield.has_value(), kYieldFlag},
                                              {t.groupA.has_value(), kGroupAFlag},
                                              {t.settlement.has_value(), kSettlementFlag},
                                              {t.groupB.has_value(), kGroupBFlag},
                                              {t.groupC.has_value(), kGroupCFlag},
                                              {t.sessionNumber.has_value(), kSessionFlag},
                                              {t.groupD.has_value(), kGroupDFlag},
                                              {t.milliseconds.has_value(), kMillisecondsFlag},
                                              {t.venue.has_value(), kVenueFlag}};
    uint16_t flags = 0;
    for (const auto& [present, bit] : bits)
        if (present) flags = static_cast<uint16_t>(flags | bit);
    return flags;
}

EventBytes EncodeOwnTrade(const OwnTradeEvent& trade) {
    // The body is written first, since its length depends on the groups present, and is then
    // wrapped with the event code and the size.
    return Sized(kEventOwnTrade, Written([&](CSocketStream& s) { return WriteBody(s, trade); }));
}

EventBytes EncodeUsTrade(const UsTradeEvent& t) {
    return Written([&](CSocketStream& s) {
        // With no size in front, the event code is written here as the first byte, and a field
        // added or left out would shift everything after it.
        bool ok = s.WriteByte(kEventUsTrade) && s.WriteWord(t.security) && s.WriteWord(t.board) &&
                  s.WritePacked32(static_cast<int32_t>(t.client)) && s.WritePacked64(t.tradeNo) &&
                  s.WritePacked32(t.tradeDate) && s.WritePacked32(t.settleDate) && s.WriteChar(t.side) &&
                  s.WritePacked32(t.price) && s.WritePacked64(t.quantity) && s.WritePacked64(t.volume) &&
                  s.WriteString(12, t.settleCode.c_str()) && WriteCode(s, t.firm) && WriteCode(s, t.counterparty) &&
                  WriteCode(s, t.thirdFirm) && s.WritePacked64(t.linked) && s.WritePacked64(t.secondLinked) &&
                  s.WriteByte(t.status) && s.WriteString(20, t.brokerRef.c_str()) && s.WritePacked64(t.repoTradeNo) &&
                  s.WritePacked32(t.values1[0]) && s.WritePacked32(t.values1[1]) && s.WritePacked32(t.secondPrice) &&
                  s.WritePacked32(t.matchTime) && s.WritePacked64(t.amount1) && s.WritePacked64(t.repoValue) &&
                  s.WritePacked32(t.settleValues[0]) && s.WritePacked64(t.repoBackValue);
        // Starts at 1 because the first settle value has already gone out, ahead of the repo back
        // value.
        for (size_t i = 1; i < t.settleValues.size(); ++i) ok = ok && s.WritePacked32(t.settleValues[i]);
        ok = ok && s.WriteChar(t.settleLetter) && s.WriteChar(t.letter1) && s.WriteChar(t.tradeKind) &&
             s.WritePacked64(t.commission);
        for (int64_t v : t.amounts2) ok = ok && s.WritePacked64(v);
        ok = ok && s.WriteChar(t.letter2) && s.WritePacked32(t.value2);
        for (int64_t v : t.amounts3) ok = ok && s.WritePacked64(v);
        ok = ok && s.WritePacked64(t.accruedInterest) && s.WriteChar(t.letter3) && s.WritePacked64(t.orderNo) &&
             s.WritePacked32(t.value3) && s.WriteChar(t.settled) && s.WriteChar(t.clearingType) &&
             s.WritePacked32(t.value4);
        for (int64_t v : t.amounts5) ok = ok && s.WritePacked64(v);
        return ok && s.WritePacked32(t.value5) && s.WritePacked64(t.amount6) && s.WritePacked32(t.value6);
    });
}

EventBytes EncodeUsTradeUpdate(const UsTradeUpdate& u) {
    // The bits rise in the order the fields are written below. An update with a linked number and
    // a match time has mask 0x01 | 0x08 = 0x09, followed by just those two fields.
    const auto mask = static_cast<uint8_t>((u.linked ? 0x01 : 0) | (u.secondLinked ? 0x02 : 0) | (u.status ? 0x04 : 0) |
                                           (u.matchTime ? 0x08 : 0));
    return Written([&](CSocketStream& s) {
        // The number and side come before the mask and are sent in every update, since they name
        // the trade being changed.
        return s.WriteByte(kEventUsTradeUpdate) && s.WritePacked64(u.tradeNo) && s.WriteChar(u.side) &&
               s.WriteByte(mask) && (!u.linked || s.WritePacked64(*u.linked)) &&
               (!u.secondLinked || s.WritePacked64(*u.secondLinked)) && (!u.status || s.WriteByte(*u.status)) &&
               (!u.matchTime || s.WritePacked32(*u.matchTime));
    });
}

EventBytes EncodeReport(const ReportEvent& r) {
    return Written([&](CSocketStream& s) {
        // The three firm codes take exactly 12 bytes each through WriteCode, whereas the author is
        // a string with a limit of 12.
        return s.WriteByte(kEventReport) && s.WritePacked32(static_cast<int32_t>(r.transactionId)) &&
               s.WriteWord(r.security) && s.WriteWord(r.board) && s.WritePacked64(r.reportNo) &&
               s.WritePacked32(r.time) && WriteCode(s, r.firm) && s.WriteByte(r.inOut) &&
               WriteCode(s, r.counterparty) && WriteCode(s, r.thirdFirm) && s.WritePacked64(r.quantity) &&
               s.WritePacked64(r.volume) && s.WriteByte(r.status) && s.WriteString(12, r.author.c_str()) &&
               s.WritePacked32(r.commission) && s.WritePacked32(r.withdrawTime) && s.WritePacked32(r.value) &&
               s.WriteChar(r.type) && s.WriteChar(r.kind);
    });
}

EventBytes EncodeReportUpdate(const ReportUpdate& u) {
    return Written([&](CSocketStream& s) {
        // There is no mask here: the status and the withdraw time are both sent, so an update must
        // carry the current value of each, even if one has not changed.
        return s.WriteByte(kEventReportUpdate) && s.WritePacked32(static_cast<int32_t>(u.transactionId)) &&
               s.WriteByte(u.status) && s.WritePacked32(u.withdrawTime);
    });
}

}  // namespace testserver

}  // namespace qxa
