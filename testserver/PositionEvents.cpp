/*
 * Turns position data into the bytes of single events. Each encoder writes its fields through
 * Written and puts the event's type byte ahead of them; the client asset event leaves its framing
 * to Sized, and the derivatives money event adds a one-byte size of its own. Optional fields are
 * announced by a mask, so the order of writing must follow the order of the bits.
 */
#include "testserver/PositionEvents.h"

#include <stdexcept>

#include "testserver/EventWriting.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

constexpr uint8_t kHeaderCommission = 0x1;
constexpr uint8_t kHeaderPrice = 0x2;
constexpr uint8_t kHeaderCurrency = 0x4;
constexpr uint8_t kEnd7 = 7;
constexpr uint8_t kEnd255 = 255;

// The packed writer takes signed values. The bits are kept, so client 4000000000 is handed over as
// -294967296.
int32_t P32(uint32_t v) { return static_cast<int32_t>(v); }

// Writes number and mask, then the value of each set bit in the table's order. Mask 0xD is
// followed by opening, bought and sold; nothing in the bytes but the mask tells which values they
// are, so the table must keep rising bit order.
bool WriteRegister(CSocketStream& s, const AssetRegister& r) {
    const std::pair<uint8_t, int64_t> figures[] = {{kFigureOpening, r.opening},   {kFigureBalance, r.balance},
                                                   {kFigureBought, r.bought},     {kFigureSold, r.sold},
                                                   {kFigureMoneyOut, r.moneyOut}, {kFigureMoneyIn, r.moneyIn}};
    bool ok = s.WriteByte(r.number) && s.WriteByte(r.mask);
    for (const auto& [bit, value] : figures) {
        if (ok && (r.mask & bit) != 0) ok = s.WritePacked64(value);
    }
    return ok;
}

}  // namespace

EventBytes EncodeClientAsset(const ClientAssetEvent& e, uint32_t systemVersion) {
    // Version 616 ends the list with 7, version 617 with 255, which frees 7 for use as a register
    // number.
    const uint8_t end = systemVersion >= kAssetEnd255Version ? kEnd255 : kEnd7;
    for (const AssetRegister& r : e.registers) {
        // A register with this number would be read as the end of the list and its mask as the
        // header, so it is refused before anything is written.
        if (r.number == end) throw std::invalid_argument("register " + std::to_string(r.number) + " ends the list");
    }
    uint8_t header = 0;
    if (e.commission) header |= kHeaderCommission;
    if (e.averagePrice) header |= kHeaderPrice;
    if (e.currency) header |= kHeaderCurrency;
    // The header byte comes after the register list and its end mark, with the optional fields
    // behind it in bit order. A money position with just a currency code has header 0x4 and then
    // the code.
    const EventBytes body = Written([&](CSocketStream& s) {
        bool ok = s.WritePacked32(P32(e.client)) && s.WriteWord(e.security);
        for (const AssetRegister& r : e.registers) ok = ok && WriteRegister(s, r);
        ok = ok && s.WriteByte(end) && s.WriteByte(header);
        if (ok && e.commission) ok = s.WritePacked64(*e.commission);
        if (ok && e.averagePrice) ok = s.WriteString(15, e.averagePrice->c_str());
        if (ok && e.currency) ok = s.WriteString(4, e.currency->c_str());
        return ok;
    });
    return Sized(kEventClientAsset, body);
}

EventBytes EncodeClientBelongs(uint32_t client, uint32_t aggregate, bool add) {
    EventBytes event{kEventClientBelongs};
    const EventBytes body = Written([&](CSocketStream& s) {
        return s.WritePacked32(P32(client)) && s.WritePacked32(P32(aggregate)) && s.WriteByte(add ? 1 : 0);
    });
    event.insert(event.end(), body.begin(), body.end());
    return event;
}

EventBytes EncodeOperations(uint32_t client, uint16_t security, int64_t value) {
    EventBytes event{kEventOperations};
    const EventBytes body = Written([&](CSocketStream& s) {
        return s.WritePacked32(P32(client)) && s.WriteWord(security) && s.WritePacked64(value);
    });
    event.insert(event.end(), body.begin(), body.end());
    return event;
}

// The position is signed and may be short, so it goes to the packed writer without P32.
EventBytes EncodeInitialPosition(uint32_t client, uint16_t security, int32_t position) {
    EventBytes event{kEventInitialPosition};
    const EventBytes body = Written([&](CSocketStream& s) {
        return s.WritePacked32(P32(client)) && s.WriteWord(security) && s.WritePacked32(position);
    });
    event.insert(event.end(), body.begin(), body.end());
    return event;
}

// An absent figure differs from a zero one: with only the margin requirement present the mask is
// 0x2 and one value follows, while a present 0 still sets its bit and is written.
EventBytes EncodeDerivativesMoney(const DerivativesMoneyEvent& e) {
    uint8_t mask = 0;
    if (e.variationMargin) mask |= 0x1;
    if (e.marginRequirement) mask |= 0x2;
    if (e.financialResult) mask |= 0x4;
    const EventBytes body = Written([&](CSocketStream& s) {
        bool ok = s.WritePacked32(P32(e.client)) && s.WriteByte(mask);
        // The order of this list must match the mask bits above, or a figure would be read under
        // another's meaning.
        for (const auto* v : {&e.variationMargin, &e.marginRequirement, &e.financialResult}) {
            if (ok && *v) ok = s.WritePacked64(**v);
        }
        return ok;
    });
    // The block's size is one byte; the body is at most 33 bytes.
    EventBytes event{kEventDerivativesMoney, static_cast<uint8_t>(body.size())};
    event.insert(event.end(), body.begin(), body.end());
    return event;
}

EventBytes EncodeDerivativesSession(int32_t session) {
    EventBytes event{kEventDerivativesSession};
    const EventBytes body = Written([&](CSocketStream& s) { return s.WritePacked32(session); });
    event.insert(event.end(), body.begin(), body.end());
    return event;
}

EventBytes EncodeDepoChange(uint32_t client, uint8_t kind) {
    EventBytes event{kEventDepoChange};
    const EventBytes body =
        Written([&](CSocketStream& s) { return s.WritePacked32(P32(client)) && s.WriteByte(kind); });
    event.insert(event.end(), body.begin(), body.end());
    return event;
}

EventBytes EncodeMoneyChange(uint32_t client, uint8_t kind) {
    // Both notices share one layout, so only the type is replaced. That works because the type is
    // the first byte, with no size before it; a change to the body in EncodeDepoChange applies
    // here too.
    EventBytes event = EncodeDepoChange(client, kind);
    event[0] = kEventMoneyChange;
    return event;
}

}  // namespace testserver

}  // namespace qxa
