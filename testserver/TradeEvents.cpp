#include "testserver/TradeEvents.h"

#include <utility>

#include "testserver/EventWriting.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

constexpr uint16_t kYieldFlag = 0x1;
constexpr uint16_t kGroupAFlag = 0x2;
constexpr uint16_t kSettlementFlag = 0x4;
constexpr uint16_t kGroupBFlag = 0x8;
constexpr uint16_t kGroupCFlag = 0x10;
constexpr uint16_t kSessionFlag = 0x20;
constexpr uint16_t kGroupDFlag = 0x40;
constexpr uint16_t kMillisecondsFlag = 0x80;
constexpr uint16_t kVenueFlag = 0x100;

bool WriteSettlement(CSocketStream& s, const OwnTradeEvent::Settlement& g) {
    bool ok = s.WritePacked32(g.date) && s.WritePacked32(g.secondPrice) && s.WritePacked32(g.thirdPrice) &&
              s.WritePacked64(g.amount) && s.WritePacked64(g.repoValue) && s.WritePacked64(g.repoBackValue);
    for (int32_t v : g.values) ok = ok && s.WritePacked32(v);
    return ok && s.WriteChar(g.letter);
}

bool WriteBody(CSocketStream& s, const OwnTradeEvent& t) {
    bool ok = s.WriteWord(t.security) && s.WriteWord(t.board) && s.WritePacked32(static_cast<int32_t>(t.client)) &&
              s.WriteChar(t.tradeType) && s.WritePacked64(t.tradeNo) && s.WritePacked64(t.orderNo) &&
              s.WritePacked32(t.time) && s.WriteChar(t.side) && s.WriteString(20, t.brokerRef.c_str()) &&
              s.WritePacked32(t.price) && s.WriteWord(OwnTradeFlags(t));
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
    for (uint8_t b : t.tail) ok = ok && s.WriteByte(b);
    ok = ok && s.WriteDouble(t.tailDouble) && s.WriteChar(t.tailLetter) && s.WritePacked64(t.tailAmount);
    ok = ok && (!t.milliseconds || s.WriteWord(*t.milliseconds));
    ok = ok && (!t.venue || s.WriteString(12, t.venue->c_str()));
    return ok;
}

}  // namespace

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
    return Sized(kEventOwnTrade, Written([&](CSocketStream& s) { return WriteBody(s, trade); }));
}

}  // namespace testserver

}  // namespace qxa
