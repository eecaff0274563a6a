/*
 * Serialises the client's orders, their changes and transaction results into event bytes. Full
 * orders go through OrderEvent and WriteBody, and changes through EncodeOrderModify; both announce
 * their optional fields in a bit set computed from the same optionals that guard the writes, so
 * the two cannot disagree as long as bit tables and write order are edited together. Results carry
 * no such bits: there the transaction kind alone, or with the result code, decides what follows.
 * Writes are chained through a bool, so nothing more is written after a failure.
 */
#include "testserver/OrderEvents.h"

#include <stdexcept>

#include "model/TradeCodes.h"
#include "testserver/EventWriting.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

// These bits say which groups a body carries, not where they stand: WriteBody places each group at
// its own point, and the milliseconds come last.
constexpr uint16_t kYieldBit = 0x1;
constexpr uint16_t kValueBit = 0x2;
constexpr uint16_t kWithdrawBit = 0x4;
constexpr uint16_t kCommissionBit = 0x8;
constexpr uint16_t kPairBit = 0x10;
constexpr uint16_t kExpiryBit = 0x20;
constexpr uint16_t kHiddenBit = 0x40;
constexpr uint16_t kRoutingBit = 0x80;
constexpr uint16_t kMillisecondsBit = 0x100;

constexpr uint8_t kStatusDenied = 4;
constexpr uint8_t kStatusRejected = 6;
constexpr uint8_t kRepoOrderType = 'R';
// An index into the body's tail array, not a value on the wire.
constexpr size_t kOrderTypeByte = 4;
constexpr uint8_t kSpecialRefusal = 30;

constexpr uint8_t kKindExpirationNew = 12;
constexpr uint8_t kKindExpirationUpdate = 13;
constexpr uint8_t kKindMultileg = 30;
constexpr uint8_t kKindCancelMultileg = 31;
constexpr uint8_t kResultCross = 4;

// What follows the message in a transaction result: nothing for None, the transaction id for the
// others, with a balance possible for New and four more fields for Expiration.
enum class ResultGroup { None, New, Cancel, MultilegCancel, Expiration };

ResultGroup GroupOf(uint8_t kind) {
    switch (kind) {
        case 1:
        case 4:
        case 5:
        case 7:
        case 10:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 21:
        case 26:
        case 27:
        case 28:
        case kKindMultileg: return ResultGroup::New;
        case 2:
        case 6:
        case 8:
        case 19:
        case 22:
        case 23: return ResultGroup::Cancel;
        case kKindCancelMultileg: return ResultGroup::MultilegCancel;
        case kKindExpirationNew:
        case kKindExpirationUpdate: return ResultGroup::Expiration;
        // A kind not listed above gets a result that ends after the message, so a new kind that
        // needs its id sent must be added to a case here.
        default: return ResultGroup::None;  // 3 and 20 among them
    }
}

// Leaves out the kind byte, which the callers write first because they differ in when the figures
// follow it.
bool WriteCondition(CSocketStream& s, const OrderCondition& c) {
    return s.WritePacked32(c.value) && s.WritePacked32(c.validFrom) && s.WritePacked32(c.validBefore) &&
           s.WriteByte(c.withinPosition) && s.WritePacked32(c.oneCancelsAll);
}

// Field order is the wire format here. The body has no field tags, so moving one write shifts the
// meaning of all that comes after it.
bool WriteBody(CSocketStream& s, const OrderBodyEvent& b) {
    bool ok = s.WriteWord(b.security) && s.WriteWord(b.board) && s.WritePacked32(static_cast<int32_t>(b.client)) &&
              s.WriteChar(b.side) && s.WriteByte(b.flags) && s.WritePacked32(b.price) &&
              s.WriteWord(OrderPresence(b)) && (!b.yield || s.WritePacked32(*b.yield)) && s.WritePacked32(b.quantity) &&
              s.WriteString(20, b.brokerRef.c_str()) && s.WriteByte(b.condition.kind);
    // The kind byte has gone out in any case and takes the place of a presence bit: 0 means that
    // no condition figures follow.
    ok = ok && (b.condition.kind == 0 || WriteCondition(s, b.condition));
    ok = ok && (!b.value || s.WritePacked64(b.value->value));
    ok = ok && s.WriteString(12, b.author.c_str()) && s.WritePacked32(b.acceptTime) && s.WritePacked64(b.orderNo) &&
         s.WriteByte(b.status) && s.WritePacked32(b.time) && s.WritePacked32(b.balance) &&
         s.WriteString(12, b.canceller.c_str()) && s.WritePacked32(b.percent);
    // Second half of the value group. One presence bit covers both halves, so both test the same
    // optional.
    ok = ok && (!b.value || (s.WriteChar(b.value->settleChar) && s.WriteString(12, b.value->settleCode.c_str())));
    ok = ok && (!b.withdrawTime || s.WritePacked32(*b.withdrawTime));
    ok = ok && (!b.commission || s.WritePacked32(*b.commission));
    ok = ok && (!b.secondPair || (s.WritePacked32(b.secondPair->number) && s.WriteChar(b.secondPair->character)));
    ok = ok && (!b.expiry || (s.WritePacked32(b.expiry->date) && s.WritePacked64(b.expiry->originOrderNo)));
    // The denial and the rejection have no presence bit; the status byte written earlier announces
    // them. With any other status the two members are ignored, even if filled.
    if (ok && b.status == kStatusDenied) {
        ok = s.WriteByte(b.denial.code) && (!b.denial.subBroker || s.WriteByte(*b.denial.subBroker)) &&
             WriteRefusalFigures(s, b.denial, false);
    }
    if (ok && b.status == kStatusRejected) ok = s.WriteString(512, b.rejection.c_str());
    ok = ok && (!b.hidden || s.WritePacked32(*b.hidden));
    ok = ok && (!b.routingScheme || s.WriteByte(*b.routingScheme));
    // The tail goes out in two pieces: bytes 0 to 4 here, then the repo figures if byte 4 is 'R',
    // then bytes 5 and 6. The repo member is not sent for any other order type, and all seven tail
    // bytes are.
    for (size_t i = 0; ok && i <= kOrderTypeByte; ++i) ok = s.WriteByte(b.tail[i]);
    if (ok && b.tail[kOrderTypeByte] == kRepoOrderType) {
        const OrderRepoFigures& r = b.repo;
        ok = s.WritePacked32(r.secondPrice) && s.WritePacked32(r.startDiscount) && s.WritePacked32(r.repoTerm) &&
             s.WritePacked64(r.repoValue) && s.WritePacked64(r.secondRepoValue) && s.WritePacked64(r.repoFigure);
    }
    for (size_t i = kOrderTypeByte + 1; ok && i < b.tail.size(); ++i) ok = s.WriteByte(b.tail[i]);
    ok = ok && (!b.milliseconds || (s.WriteWord(b.milliseconds->time) && s.WriteWord(b.milliseconds->withdrawTime)));
    return ok;
}

// Events 3 and 58 with a whole body differ in the code alone, so both are built here.
EventBytes OrderEvent(uint8_t code, uint32_t transactionId, const OrderBodyEvent& body) {
    return Sized(code, Written([&](CSocketStream& s) {
                     return s.WritePacked32(static_cast<int32_t>(transactionId)) && WriteBody(s, body);
                 }));
}

}  // namespace

// The code must already be written by the caller, along with the sub-broker mark if there is one.
// The orders in this file pass stopForm as false.
bool WriteRefusalFigures(CSocketStream& s, const Refusal& r, bool stopForm) {
    switch (r.code) {
        case 7: return s.WritePacked64(r.first);
        case 8:
        case 16:
        case 18:
        case 20:
        case 32: return s.WritePacked64(r.first) && s.WritePacked64(r.second);
        case 9:
        case 17:
        case 19:
        // With first 5 and second 7, a stop's form writes 5 and then 7, while the other form
        // writes only 7.
        case 21: return (!stopForm || s.WritePacked64(r.first)) && s.WritePacked64(r.second);
        case 23:
        case 24: return s.WritePacked64(r.second);
        case kSpecialRefusal: return s.WriteString(512, r.text.c_str());
        // Having no figures to write is a success, so a code sent alone does not fail the event.
        default: return true;
    }
}

// A body with a yield and an expiry gives 0x1 | 0x20 = 0x21. Each new optional group needs a row
// here and a matching write in WriteBody.
uint16_t OrderPresence(const OrderBodyEvent& b) {
    uint16_t presence = 0;
    const std::pair<bool, uint16_t> bits[] = {{b.yield.has_value(), kYieldBit},
                                              {b.value.has_value(), kValueBit},
                                              {b.withdrawTime.has_value(), kWithdrawBit},
                                              {b.commission.has_value(), kCommissionBit},
                                              {b.secondPair.has_value(), kPairBit},
                                              {b.expiry.has_value(), kExpiryBit},
                                              {b.hidden.has_value(), kHiddenBit},
                                              {b.routingScheme.has_value(), kRoutingBit},
                                              {b.milliseconds.has_value(), kMillisecondsBit}};
    for (const auto& [present, bit] : bits) {
        if (present) presence = static_cast<uint16_t>(presence | bit);
    }
    return presence;
}

EventBytes EncodeOrderNew(uint32_t transactionId, const OrderBodyEvent& body) {
    // In this field 65535 marks a removal, so a whole body carrying it would be ambiguous; it is
    // refused before any byte is written.
    if (body.security == kRemovedOrder) throw std::invalid_argument("security 65535 announces a removal");
    return OrderEvent(kEventOrderNew, transactionId, body);
}

EventBytes EncodeOrderRenew(uint32_t transactionId, const OrderBodyEvent& body) {
    if (body.security == kRemovedOrder) throw std::invalid_argument("a removal is EncodeOrderRemoval");
    return OrderEvent(kEventOrderRenew, transactionId, body);
}

// Shares its code with EncodeOrderRenew; the security id right after the transaction id tells the
// two apart, and nothing follows it.
EventBytes EncodeOrderRemoval(uint32_t transactionId) {
    return Sized(kEventOrderRenew, Written([&](CSocketStream& s) {
                     return s.WritePacked32(static_cast<int32_t>(transactionId)) && s.WriteWord(kRemovedOrder);
                 }));
}

uint32_t OrderChangeMask(const OrderChange& c) {
    // The position in this array is the bit number, so the order must not change. Status is at 0
    // and price at 3: a change of just these two gives 1 + 8 = 9.
    const bool present[] = {c.status.has_value(),       c.orderNo.has_value(),
                            c.time.has_value(),         c.price.has_value(),
                            c.yield.has_value(),        c.balance.has_value(),
                            c.canceller.has_value(),    c.quantity.has_value(),
                            c.withdrawTime.has_value(), c.commission.has_value(),
                            c.details.has_value(),      c.condition.has_value(),
                            c.hidden.has_value(),       c.repoFigure.has_value(),
                            c.repoValue.has_value(),    c.withdrawMilliseconds.has_value()};
    uint32_t mask = 0;
    for (size_t bit = 0; bit < std::size(present); ++bit) {
        if (present[bit]) mask |= 1u << bit;
    }
    return mask;
}

EventBytes EncodeOrderModify(const OrderChange& c) {
    // The fields must follow in the order of the array in OrderChangeMask. An absent field takes
    // no bytes, and one that is present goes out even if its value is 0.
    return Sized(kEventOrderModify, Written([&](CSocketStream& s) {
                     bool ok = s.WritePacked32(static_cast<int32_t>(c.transactionId)) &&
                               s.WriteDWord(OrderChangeMask(c)) && (!c.status || s.WriteByte(*c.status)) &&
                               (!c.orderNo || s.WritePacked64(*c.orderNo)) && (!c.time || s.WritePacked32(*c.time)) &&
                               (!c.price || s.WritePacked32(*c.price)) && (!c.yield || s.WritePacked32(*c.yield)) &&
                               (!c.balance || s.WritePacked32(*c.balance)) &&
                               (!c.canceller || s.WriteString(12, c.canceller->c_str())) &&
                               (!c.quantity || s.WritePacked32(*c.quantity)) &&
                               (!c.withdrawTime || s.WritePacked32(*c.withdrawTime)) &&
                               (!c.commission || s.WritePacked32(*c.commission));
                     // The details' own status picks the form but is not written here. If it is
                     // neither 4 nor 6, the mask bit is still set and no bytes follow for it.
                     if (ok && c.details && c.details->status == kStatusDenied) {
                         const Refusal& d = c.details->denial;
                         ok = s.WriteByte(d.code) && (!d.subBroker || s.WriteByte(*d.subBroker)) &&
                              WriteRefusalFigures(s, d, false);
                     }
                     if (ok && c.details && c.details->status == kStatusRejected)
                         ok = s.WriteString(512, c.details->rejection.c_str());
                     // The mask bit alone announces the condition here, so the figures follow the
                     // kind whatever its value, unlike in WriteBody.
                     ok = ok && (!c.condition || (s.WriteByte(c.condition->kind) && WriteCondition(s, *c.condition)));
                     ok = ok && (!c.hidden || s.WritePacked32(*c.hidden)) &&
                          (!c.repoFigure || s.WritePacked64(*c.repoFigure)) &&
                          (!c.repoValue || s.WritePacked64(*c.repoValue)) &&
                          (!c.withdrawMilliseconds || s.WriteWord(*c.withdrawMilliseconds));
                     return ok;
                 }));
}

// Only three fields are set. For kinds 12 and 13 the expiration fields therefore go out as zeros,
// and for a kind in group None the id is not sent.
EventBytes EncodeSuccessResult(uint8_t kind, uint32_t transactionId) {
    TransactionResultEvent r;
    r.kind = kind;
    r.result = TRR_SUCCESS;
    r.transactionId = transactionId;
    return EncodeTransactionResult(r);
}

// Writes the event code itself instead of going through Sized, as this event has no size.
EventBytes EncodeTransactionResult(const TransactionResultEvent& r) {
    return Written([&](CSocketStream& s) {
        bool ok = s.WriteByte(kEventTransactionResult) && s.WriteChar(static_cast<char>(r.kind)) &&
                  s.WriteByte(r.result) && s.WriteString(512, r.message.c_str());
        const ResultGroup group = GroupOf(r.kind);
        // Ends the event here for a kind without an id, and also passes on a failed write.
        if (!ok || group == ResultGroup::None) return ok;
        ok = s.WritePacked32(static_cast<int32_t>(r.transactionId));
        // Kind 1 with result 4 sends the id and then the balance; kind 30 with result 4, or kind 1
        // with result 1, sends the id alone.
        if (ok && group == ResultGroup::New && r.kind != kKindMultileg && r.result == kResultCross)
            ok = s.WritePacked32(r.newBalance);
        if (ok && group == ResultGroup::Expiration) {
            ok = s.WriteWord(r.expiration.word) && s.WritePacked32(r.expiration.first) &&
                 s.WritePacked32(r.expiration.second) && s.WritePacked64(r.expiration.amount);
        }
        return ok;
    });
}

}  // namespace testserver

}  // namespace qxa
