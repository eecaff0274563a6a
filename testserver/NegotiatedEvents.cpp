/*
 * Builds the bytes of negotiated orders, OTC orders and the changes to each. Unlike the multileg
 * encoders, these write the event code themselves as the first byte, followed by the packed
 * transaction id, and add no size. The body writers hold the long field lists of the two orders,
 * while the changes write their few fields in place. In each chain the sequence of calls is the
 * wire layout, so moving a call moves the field for the receiver.
 */
#include "testserver/NegotiatedEvents.h"

#include "model/TradeCodes.h"
#include "testserver/EventWriting.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

constexpr uint32_t kFirmLength = 12;

// Exactly 12 bytes: the text, cut or padded with zero bytes.
bool WriteFirm(CSocketStream& s, const std::string& text) {
    // The braces zero the array, and copy takes at most 12 characters and adds no terminator.
    // "ABC" thus becomes three letters and nine zero bytes, while a 12-character text fills the
    // field with no zero at its end.
    std::array<char, kFirmLength> bytes{};
    text.copy(bytes.data(), bytes.size());
    return s.WriteFixedString(kFirmLength, bytes.data());
}

// The layout depends on the status: the commission is written only for OS_ACTIVE, and for any
// other status the balance follows the withdraw time directly. The status goes out well before
// that point, so a reader can already tell which form it has. The elements of figures64 and
// figures32 are scattered among the named fields, not written as blocks.
bool WriteNegotiatedBody(CSocketStream& s, const NegotiatedOrderEvent& o) {
    return s.WriteWord(o.security) && s.WriteWord(o.board) && s.WritePacked32(static_cast<int32_t>(o.client)) &&
           s.WriteChar(o.side) && s.WritePacked32(o.price) && s.WritePacked32(o.yield) && s.WritePacked64(o.quantity) &&
           s.WriteString(20, o.brokerRef.c_str()) && s.WriteString(12, o.author.c_str()) &&
           s.WritePacked64(o.orderNo) && s.WriteByte(o.status) && s.WritePacked32(o.time) && s.WriteByte(o.inOut) &&
           WriteFirm(s, o.counterparty) && s.WriteString(10, o.matchRef.c_str()) && s.WritePacked32(o.secondPrice) &&
           s.WriteString(12, o.settleCode.c_str()) && s.WritePacked64(o.value) && s.WritePacked64(o.figures64[0]) &&
           s.WritePacked32(o.repoRate) && s.WritePacked32(o.figures32[0]) && s.WriteByte(o.kind) &&
           s.WriteByte(o.figureByte) && s.WritePacked64(o.repoValue) && s.WritePacked64(o.secondRepoValue) &&
           s.WritePacked32(o.repoTerm) && s.WritePacked32(o.startDiscount) && s.WritePacked32(o.lowerDiscount) &&
           s.WritePacked32(o.upperDiscount) && s.WriteChar(o.blockSecurities) && s.WriteChar(o.settleChar) &&
           s.WritePacked32(o.withdrawTime) && (o.status != OS_ACTIVE || s.WritePacked32(o.commission)) &&
           s.WritePacked64(o.balance) && s.WritePacked64(o.figures64[1]) && s.WritePacked64(o.figures64[2]) &&
           s.WritePacked32(o.figures32[1]) && s.WritePacked32(o.figures32[2]) && s.WritePacked32(o.activationTime) &&
           s.WritePacked64(o.figures64[3]) && s.WriteByte(o.tail);
}

// Every field is written whatever the status. Price, quantity and balance are all packed as 32-bit
// values here, whereas the negotiated body packs quantity and balance as 64-bit; only the two
// order numbers are 64-bit.
bool WriteOtcBody(CSocketStream& s, const OtcOrderEvent& o) {
    return s.WriteWord(o.security) && s.WriteWord(o.board) && s.WritePacked32(static_cast<int32_t>(o.client)) &&
           s.WritePacked64(o.orderNo) && s.WritePacked32(o.time) && s.WriteByte(o.status) &&
           s.WriteString(12, o.author.c_str()) && s.WriteChar(o.side) && s.WriteString(20, o.brokerRef.c_str()) &&
           s.WritePacked32(o.price) && s.WritePacked32(o.quantity) && s.WritePacked32(o.balance) &&
           s.WritePacked32(o.withdrawTime) && s.WritePacked32(o.expiry) && s.WritePacked64(o.originOrderNo) &&
           s.WriteString(20, o.firstFirm.c_str()) && s.WriteString(20, o.secondFirm.c_str()) && s.WriteByte(o.inOut);
}

}  // namespace

EventBytes EncodeNegotiatedOrder(uint32_t transactionId, const NegotiatedOrderEvent& order) {
    return Written([&](CSocketStream& s) {
        return s.WriteByte(kEventNegotiatedOrder) && s.WritePacked32(static_cast<int32_t>(transactionId)) &&
               WriteNegotiatedBody(s, order);
    });
}

// The balance is packed as 64 bits, the same width as in the negotiated order's body.
EventBytes EncodeNegotiatedChange(const NegotiatedChange& c) {
    return Written([&](CSocketStream& s) {
        return s.WriteByte(kEventNegotiatedChange) && s.WritePacked32(static_cast<int32_t>(c.transactionId)) &&
               s.WriteByte(c.status) && s.WritePacked32(c.withdrawTime) && s.WritePacked64(c.balance) &&
               s.WritePacked32(c.activationTime);
    });
}

EventBytes EncodeOtcOrder(uint32_t transactionId, const OtcOrderEvent& order) {
    return Written([&](CSocketStream& s) {
        return s.WriteByte(kEventOtcOrder) && s.WritePacked32(static_cast<int32_t>(transactionId)) &&
               WriteOtcBody(s, order);
    });
}

// Besides status and balance, this change resends the broker reference, client, expiry and origin
// order number, in a sequence different from that of the order's body. The balance is 32-bit here,
// unlike in the negotiated change.
EventBytes EncodeOtcChange(const OtcChange& c) {
    return Written([&](CSocketStream& s) {
        return s.WriteByte(kEventOtcChange) && s.WritePacked32(static_cast<int32_t>(c.transactionId)) &&
               s.WriteByte(c.status) && s.WritePacked32(c.withdrawTime) && s.WritePacked32(c.balance) &&
               s.WriteByte(c.inOut) && s.WriteString(20, c.brokerRef.c_str()) &&
               s.WritePacked32(static_cast<int32_t>(c.client)) && s.WritePacked32(c.expiry) &&
               s.WritePacked64(c.originOrderNo);
    });
}

}  // namespace testserver

}  // namespace qxa
