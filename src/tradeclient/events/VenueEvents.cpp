/*
 * Reads the events about execution venues, option families and order-routing schemes. Each reader
 * takes its whole event from the stream first and only then writes to the log, the cache or the
 * poll's batch, so a short buffer leaves these as they were. Families collect their records in the
 * cache one event at a time until an end event marks them complete, whereas a routing scheme
 * arrives with all its routes in one event.
 */
#include "tradeclient/events/VenueEvents.h"

#include <array>
#include <cstring>

#include "cache/events/RoutingEvents.h"
#include "cache/stores/TSCache.h"
#include "model/OptionFamilies.h"
#include "tradeclient/events/EventReader.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr uint8_t kClearSchemes = 255;
// The same number as kClearSchemes but read in another place: there it stands for the scheme's id,
// here for the id of a route. Neither id can therefore be 255.
constexpr uint8_t kEndOfScheme = 255;
constexpr uint32_t kVenueCodeMax = 12;
constexpr uint32_t kVenueNameMax = 30;
constexpr uint32_t kRouteCodeMax = 12;
constexpr uint32_t kRouteNameMax = 30;

}  // namespace

void ReadVenue(CEventContext& c) {
    uint8_t id = 0;
    // One byte more than the longest text the read is allowed, for the closing zero that the log
    // line depends on.
    std::array<char, kVenueCodeMax + 1> code{};
    std::array<char, kVenueNameMax + 1> name{};
    if (!c.stream.ReadByte(id) || !c.stream.ReadString(kVenueCodeMax, code.data()) ||
        !c.stream.ReadString(kVenueNameMax, name.data()))
        c.Fail("R_VENUE: incorrect buffer");
    c.host.LogLine() << "Got VENUE " << unsigned{id} << " " << code.data() << ":" << name.data();
}

void ReadFamily(CEventContext& c) {
    uint16_t familyId = 0;
    CFamilyRecord record;
    int32_t first = 0;
    if (!c.stream.ReadWord(familyId) || !c.stream.ReadString(CFamilyRecord::kCodeMax, record.code.data()) ||
        !c.stream.ReadPacked32(first) || !c.stream.ReadPacked32(record.second))
        c.Fail("R_FAMILY: incorrect buffer");
    // The packed read yields a signed number while the record keeps an unsigned one, so -1 would
    // be stored as 4294967295.
    record.first = static_cast<uint32_t>(first);
    c.host.Cache().Write([&](CacheStores& s) { s.families.PutRecord(familyId, record); });
}

void ReadEndOfFamilies(CEventContext& c) {
    uint16_t familyId = 0;
    std::array<char, CFamilyRecord::kTextMax + 1> text{};
    if (!c.stream.ReadWord(familyId) || !c.stream.ReadString(CFamilyRecord::kTextMax, text.data()))
        c.Fail("R_END_OF_FAMILIES: incorrect buffer");
    // The cache is marked before the id enters the batch, so whoever handles the batch finds the
    // family complete.
    c.host.Cache().Write([&](CacheStores& s) { s.families.SetComplete(familyId, text.data()); });
    c.batch.m_EndOfFamilies.push_back(familyId);
}

void ReadEndOfFamily(CEventContext& c) {
    CFamilyEnd end;
    // The limits come from the arrays themselves, less one byte for the zero, and follow if an
    // array is resized.
    if (!c.stream.ReadWord(end.familyId) || !c.stream.ReadString(end.code.size() - 1, end.code.data()) ||
        !c.stream.ReadPacked32(end.number) || !c.stream.ReadString(end.text.size() - 1, end.text.data()))
        c.Fail("R_END_OF_FAMILY: incorrect buffer");
    c.batch.m_EndOfFamily.push_back(end);
}

void ReadRoutingScheme(CEventContext& c) {
    uint8_t schemeId = 0;
    if (!c.stream.ReadByte(schemeId)) c.Fail("R_ROUTING_SCHEME: incorrect buffer");
    if (schemeId == kClearSchemes) {
        c.host.Cache().Write([](CacheStores& s) { s.routing.Clear(); });
        return;
    }
    // Routes are gathered here until the end mark. The bytes 3, 7, a code, a name, 255 give scheme
    // 3 with the single route 7.
    CRoutingSchemeList routes;
    for (;;) {
        CRoutingScheme route;
        if (!c.stream.ReadByte(route.id)) c.Fail("R_ROUTING_SCHEME: incorrect buffer 2");
        if (route.id == kEndOfScheme) break;
        // The route's name is kept with its zero in the record's further bytes.
        std::array<char, kRouteNameMax + 1> name{};
        if (!c.stream.ReadString(kRouteCodeMax, route.text.data()) || !c.stream.ReadString(kRouteNameMax, name.data()))
            c.Fail("R_ROUTING_SCHEME: incorrect buffer 3");
        // Keeps the copy below exact: the whole name buffer, its zero and padding included, fills
        // `rest`.
        static_assert(sizeof name == sizeof route.rest);
        std::memcpy(route.rest.data(), name.data(), name.size());
        routes.push_back(route);
    }
    // A scheme without routes keeps the one stored under its id.
    if (routes.empty()) return;
    c.host.Cache().Write([&](CacheStores& s) { PutRoutingScheme(s, schemeId, routes); });
}

}  // namespace qxa
