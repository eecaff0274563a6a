/*
 * Turns account records into the byte events of the main data reply. Most encoders hand Written a
 * lambda that chains the stream's writes with &&, so the first write that fails stops the rest and
 * the lambda returns false. Client and double-leg events build a bare body that goes to Sized
 * together with the code; the others put their code in as the first byte. AccountSnapshotEvents
 * runs the encoders over a whole model, and nothing is kept between calls.
 */
#include "testserver/AccountEvents.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

#include "testserver/EventWriting.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

// Mask bits of a client update. Their rising order is the order in which EncodeClientUpdate writes
// the fields, so a new bit needs its write at the matching place. Bits 0x20 to 0x800 have no field
// and travel only through bitsWithoutField.
constexpr uint32_t kSecondCodeBit = 0x1;
constexpr uint32_t kFlagsBit = 0x2;
constexpr uint32_t kMarketBit = 0x4;
constexpr uint32_t kDerivativesBit = 0x8;
constexpr uint32_t kUnionBit = 0x10;
constexpr uint32_t kKindBit = 0x1000;
constexpr uint32_t kCurrencyBit = 0x2000;
constexpr uint32_t kMarginBit = 0x4000;
constexpr uint32_t kCategoryBit = 0x8000;
constexpr uint8_t kTemplateListEnd = 255;

// Lets unsigned ids go through the packed write, which is also used for signed values, with the
// same 32 bits: 4294967295 goes in as -1.
int32_t P32(uint32_t v) { return static_cast<int32_t>(v); }

EventBytes Category(uint8_t code, const CategoryRecord& c) { return {code, c.id, c.templateId}; }

}  // namespace

EventBytes EncodeClient(const ClientRecord& c, ClientTail tail) {
    const EventBytes body = Written([&](CSocketStream& s) {
        bool ok = s.WritePacked32(P32(c.id)) && s.WriteString(12, c.code.c_str()) &&
                  s.WriteString(32, c.secondCode.c_str()) && s.WriteByte(c.flags) && s.WriteByte(c.kind) &&
                  s.WriteByte(c.market) && s.WriteString(7, c.derivativesAccount.c_str()) &&
                  s.WriteByte(c.accountType) && s.WriteByte(c.currency) && s.WriteWord(c.marginPercent) &&
                  s.WriteByte(c.category) && s.WritePacked32(P32(c.unionId));
        if (ok && tail != ClientTail::None) ok = s.WriteString(15, c.classFilter.c_str());
        if (ok && tail == ClientTail::Full) ok = s.WriteByte(c.routingScheme);
        return ok;
    });
    return Sized(kEventClientNew, body);
}

uint32_t ClientChangeMask(const ClientChange& c) {
    // A field counts as present even when its value is zero or empty. With flags and kind set and
    // bitsWithoutField 0x20, the result is 0x2 | 0x1000 | 0x20 = 0x1022.
    uint32_t mask = c.bitsWithoutField;
    const std::pair<bool, uint32_t> bits[] = {
        {c.secondCode.has_value(), kSecondCodeBit}, {c.flags.has_value(), kFlagsBit},
        {c.market.has_value(), kMarketBit},         {c.derivativesAccount.has_value(), kDerivativesBit},
        {c.unionId.has_value(), kUnionBit},         {c.kind.has_value(), kKindBit},
        {c.currency.has_value(), kCurrencyBit},     {c.marginPercent.has_value(), kMarginBit},
        {c.category.has_value(), kCategoryBit}};
    for (const auto& [present, bit] : bits) {
        if (present) mask |= bit;
    }
    return mask;
}

EventBytes EncodeClientUpdate(const ClientChange& c) {
    constexpr uint32_t kFieldBits = kSecondCodeBit | kFlagsBit | kMarketBit | kDerivativesBit | kUnionBit | kKindBit |
                                    kCurrencyBit | kMarginBit | kCategoryBit;
    // A field's bit set without its value would announce bytes that are never written, and a
    // reader would take what follows for that field. The call throws before anything is written.
    if (c.bitsWithoutField & kFieldBits) throw std::invalid_argument("a bit with a field is set by its field");
    return Written([&](CSocketStream& s) {
        bool ok =
            s.WriteByte(kEventClientUpdate) && s.WritePacked32(P32(c.id)) && s.WritePacked32(P32(ClientChangeMask(c)));
        // An absent field makes its own test true, so nothing is written and the chain goes on; a
        // present one must be written successfully. Flags and kind alone give mask 0x1002, then
        // the flags byte, then the kind byte.
        ok = ok && (!c.secondCode || s.WriteString(32, c.secondCode->c_str())) && (!c.flags || s.WriteByte(*c.flags)) &&
             (!c.market || s.WriteByte(*c.market)) &&
             (!c.derivativesAccount || s.WriteString(7, c.derivativesAccount->c_str())) &&
             (!c.unionId || s.WritePacked32(P32(*c.unionId)));
        ok = ok && (!c.kind || s.WriteByte(*c.kind)) && (!c.currency || s.WriteByte(*c.currency)) &&
             (!c.marginPercent || s.WriteWord(*c.marginPercent)) && (!c.category || s.WriteByte(*c.category));
        return ok;
    });
}

EventBytes EncodeClientWithdrawal(uint32_t id) {
    return Written([&](CSocketStream& s) { return s.WriteByte(kEventClientDelete) && s.WritePacked32(P32(id)); });
}

EventBytes EncodeClientCategory(const CategoryRecord& category) { return Category(kEventClientCategory, category); }

EventBytes EncodeUnionCategory(const CategoryRecord& category) { return Category(kEventUnionCategory, category); }

EventBytes EncodeUnion(const UnionRecord& u) {
    return Written([&](CSocketStream& s) {
        return s.WriteByte(kEventUnion) && s.WritePacked32(P32(u.id)) && s.WriteString(20, u.code.c_str()) &&
               s.WriteString(32, u.name.c_str()) && s.WriteByte(u.category);
    });
}

// Templates 3 and 7 give the bytes 105, 3, 7, 255, and an empty list gives 105, 255. Order and
// duplicates stay as passed.
EventBytes EncodeTemplateUpdate(const std::vector<uint8_t>& templates) {
    EventBytes event{kEventTemplateUpdate};
    for (const uint8_t id : templates) {
        // Inside the list this value would be taken for the end and hide the ids after it, so
        // usable ids are 0 to 254.
        if (id == kTemplateListEnd) throw std::invalid_argument("template id 255 ends the list");
        event.push_back(id);
    }
    event.push_back(kTemplateListEnd);
    return event;
}

EventBytes EncodeDoubleLeg(const DoubleLegEvent& d) {
    const EventBytes body = Written([&](CSocketStream& s) {
        return s.WriteByte(d.spare) && s.WriteWord(d.security) && s.WriteWord(d.board) &&
               s.WriteWord(d.firstSecurity) && s.WriteWord(d.firstBoard) && s.WriteWord(d.secondSecurity) &&
               s.WriteWord(d.secondBoard);
    });
    return Sized(kEventDoubleLeg, body);
}

EventBytes EncodeVenue(const VenueRecord& v) {
    return Written([&](CSocketStream& s) {
        return s.WriteByte(kEventVenue) && s.WriteByte(v.id) && s.WriteString(12, v.code.c_str()) &&
               s.WriteString(30, v.name.c_str());
    });
}

EventBytes EncodeFamilyMember(uint16_t family, const FamilyMember& m) {
    return Written([&](CSocketStream& s) {
        return s.WriteByte(kEventFamily) && s.WriteWord(family) && s.WriteString(6, m.code.c_str()) &&
               s.WritePacked32(P32(m.first)) && s.WritePacked32(m.second);
    });
}

EventBytes EncodeEndOfFamilies(uint16_t family, const std::string& text) {
    return Written([&](CSocketStream& s) {
        return s.WriteByte(kEventEndOfFamilies) && s.WriteWord(family) && s.WriteString(512, text.c_str());
    });
}

EventBytes EncodeEndOfFamily(const FamilyEndEvent& e) {
    return Written([&](CSocketStream& s) {
        return s.WriteByte(kEventEndOfFamily) && s.WriteWord(e.family) && s.WriteString(6, e.code.c_str()) &&
               s.WritePacked32(e.number) && s.WriteString(512, e.text.c_str());
    });
}

EventBytes EncodeRoutingScheme(const RoutingSchemeRecord& scheme) {
    // EncodeClearRoutingSchemes gives this id its own meaning, so a scheme carrying it must not go
    // out as an ordinary record.
    if (scheme.id == kRoutingListEnd) throw std::invalid_argument("scheme id 255 drops every scheme");
    return Written([&](CSocketStream& s) {
        if (!s.WriteByte(kEventRoutingScheme) || !s.WriteByte(scheme.id)) return false;
        for (const RouteRecord& r : scheme.routes) {
            // The same value closes the list below, so a route may use only 0 to 254. Scheme 4
            // with no routes is 116, 4, 255.
            if (r.id == kRoutingListEnd) throw std::invalid_argument("route id 255 ends the routes");
            if (!s.WriteByte(r.id) || !s.WriteString(12, r.code.c_str()) || !s.WriteString(30, r.name.c_str()))
                return false;
        }
        return s.WriteByte(kRoutingListEnd);
    });
}

EventBytes EncodeClearRoutingSchemes() { return {kEventRoutingScheme, kRoutingListEnd}; }

// Does not look at the model's send flag; AccountsService decides whether the snapshot carries
// accounts. Categories precede unions because a union carries a category.
std::vector<EventBytes> AccountSnapshotEvents(const AccountsModel& a, const std::vector<ClientRecord>& clients) {
    std::vector<EventBytes> events;
    for (const VenueRecord& v : a.venues) events.push_back(EncodeVenue(v));
    for (const RoutingSchemeRecord& r : a.routingSchemes) events.push_back(EncodeRoutingScheme(r));
    for (const FamilyRecord& f : a.families) {
        // The end event follows even for a family with no members: two members give three events,
        // none gives one.
        for (const FamilyMember& m : f.members) events.push_back(EncodeFamilyMember(f.id, m));
        events.push_back(EncodeEndOfFamilies(f.id, f.text));
    }
    for (const CategoryRecord& c : a.clientCategories) events.push_back(EncodeClientCategory(c));
    for (const CategoryRecord& c : a.unionCategories) events.push_back(EncodeUnionCategory(c));
    for (const UnionRecord& u : a.unions) events.push_back(EncodeUnion(u));
    for (const ClientRecord& c : clients) events.push_back(EncodeClient(c));
    return events;
}

}  // namespace testserver

}  // namespace qxa
