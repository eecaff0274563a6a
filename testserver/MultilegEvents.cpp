/*
 * Turns multileg orders, their changes and multileg trades into event bytes. Each encoder hands a
 * callback that writes the fields to Written and passes the result to Sized with the event code,
 * so the callbacks never write the code themselves. The && chains run left to right: their order
 * is the wire order, and the first failed write skips the rest. Orders and trades both end with
 * WriteLegs; a change carries no legs.
 */
#include "testserver/MultilegEvents.h"

#include <stdexcept>

#include "testserver/EventWriting.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

constexpr uint16_t kNoLeg = 65535;

// Two legs go out as two groups of four fields and then 65535; an empty list is the mark alone. A
// fifth leg throws before any leg is written, though the caller's fixed fields are already in the
// stream.
bool WriteLegs(CSocketStream& s, const std::vector<MultilegLeg>& legs) {
    if (legs.size() > kMostLegs) throw std::invalid_argument("a multileg record has at most four legs");
    bool ok = true;
    for (const MultilegLeg& l : legs) {
        // Once a write fails, ok stays false and the later legs write nothing.
        ok = ok && s.WriteWord(l.security) && s.WriteChar(l.side) && s.WritePacked32(l.ratio) &&
             s.WritePacked32(l.figure);
    }
    // Four legs fill the list; no end mark follows them.
    return ok && (legs.size() == kMostLegs || s.WriteWord(kNoLeg));
}

}  // namespace

EventBytes EncodeMultilegOrder(const MultilegOrderEvent& o) {
    return Sized(kEventMultilegOrder, Written([&](CSocketStream& s) {
                     return s.WritePacked32(static_cast<int32_t>(o.transactionId)) && s.WritePacked64(o.number) &&
                            s.WriteString(32, o.textA.c_str()) && s.WriteWord(o.security) &&
                            s.WritePacked32(static_cast<int32_t>(o.client)) && s.WriteChar(o.side) &&
                            s.WriteByte(o.option) && s.WriteString(12, o.textB.c_str()) && s.WritePacked32(o.figure1) &&
                            s.WritePacked32(o.figure2) && s.WriteWord(o.word1) && s.WriteByte(o.status) &&
                            s.WritePacked64(o.price) && s.WritePacked32(o.balance) && s.WritePacked32(o.figure3) &&
                            s.WriteString(12, o.textC.c_str()) && s.WritePacked32(o.figure4) && s.WriteWord(o.word2) &&
                            WriteLegs(s, o.legs);
                 }));
}

// The transaction id comes first, as in the order; the fields after it keep the order's relative
// sequence and widths.
EventBytes EncodeMultilegChange(const MultilegChange& c) {
    return Sized(kEventMultilegChange, Written([&](CSocketStream& s) {
                     return s.WritePacked32(static_cast<int32_t>(c.transactionId)) && s.WriteByte(c.status) &&
                            s.WritePacked32(c.figure3) && s.WriteString(12, c.textC.c_str()) &&
                            s.WritePacked32(c.figure4) && s.WriteWord(c.word2);
                 }));
}

EventBytes EncodeMultilegTrade(const MultilegTradeEvent& t) {
    return Sized(kEventMultilegTrade, Written([&](CSocketStream& s) {
                     return s.WritePacked64(t.numberA) && s.WritePacked64(t.numberB) && s.WritePacked32(t.figure) &&
                            s.WriteWord(t.word) && s.WriteString(12, t.text.c_str()) && s.WriteWord(t.security) &&
                            s.WritePacked32(static_cast<int32_t>(t.client)) && s.WriteChar(t.side) &&
                            s.WritePacked64(t.numberC) && s.WritePacked32(t.quantity) &&
                            s.WriteString(61, t.longText.c_str()) && WriteLegs(s, t.legs);
                 }));
}

}  // namespace testserver

}  // namespace qxa
