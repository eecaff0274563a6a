/*
 * Reads the accounts section and single client elements of the market file into the model, and
 * refuses what does not fit. ReadAccounts walks the section's children in file order and appends
 * each to its list in the model, with helpers for the elements that have children of their own and
 * for the two category kinds. ReadClient runs later, because it looks up the client's market,
 * union and routing scheme in the model filled so far. Faults are reported through the Reader,
 * with the element they belong to.
 */
#include "testserver/AccountsFile.h"

#include <algorithm>

namespace qxa {

namespace testserver {

namespace marketfile {

namespace {

// Used when a client gives no market, and exempt from the check that the market exists.
constexpr int64_t kAnyMarket = 255;
// A routing value a client may carry without a scheme of that id being declared.
constexpr int64_t kAutoRouting = 240;

// The element's attributes must all be among `known`; children are the caller's.
void Attributes(const Reader& r, const pugi::xml_node& node, std::initializer_list<const char*> known) {
    for (const auto& a : node.attributes()) {
        const std::string_view name = a.name();
        // The name is a string_view, so this compares the text and not the pointers.
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return name == k; }))
            r.Fail(node, "unknown attribute '" + std::string(name) + "'");
    }
}

// The caller passes the id set, so that ids are tracked across all elements of one kind. Client
// and union categories have separate sets and may share an id.
CategoryRecord Category(const Reader& r, const pugi::xml_node& e, Ids<int>& ids) {
    r.Only(e, {"id", "template"});
    CategoryRecord c;
    // Starts at 1, so that 0, the value of a client or union that names no category, never belongs
    // to a declared one.
    c.id = As<uint8_t>(r.Number(e, "id", 1, 255, true));
    ids.Add(e, c.id);
    c.templateId = As<uint8_t>(r.Number(e, "template", 0, 255, true));
    return c;
}

RoutingSchemeRecord Scheme(const Reader& r, const pugi::xml_node& e) {
    Attributes(r, e, {"id"});
    RoutingSchemeRecord s;
    // 255 is left out because EncodeRoutingScheme throws on it; the route ids below have the same
    // limit for the same reason.
    s.id = As<uint8_t>(r.Number(e, "id", 0, 254, true));
    // Created anew for each scheme, so two schemes may both have a route 1.
    Ids<int> routes(r, "route");
    ForEach(r, e, "route", [&](const pugi::xml_node& x) {
        r.Only(x, {"id", "code", "name"});
        RouteRecord route;
        route.id = As<uint8_t>(r.Number(x, "id", 0, 254, true));
        routes.Add(x, route.id);
        route.code = r.Text(x, "code", 12, true);
        route.name = r.Text(x, "name", 30);
        s.routes.push_back(route);
    });
    return s;
}

FamilyRecord Family(const Reader& r, const pugi::xml_node& e) {
    Attributes(r, e, {"id", "text"});
    FamilyRecord f;
    f.id = As<uint16_t>(r.Number(e, "id", 0, 65535, true));
    f.text = r.Text(e, "text", 512);
    ForEach(r, e, "member", [&](const pugi::xml_node& x) {
        r.Only(x, {"code", "first", "second"});
        FamilyMember m;
        m.code = r.Text(x, "code", 6, true);
        // The first number is unsigned and the second signed, each with its full 32-bit range,
        // matching how EncodeFamilyMember writes them.
        m.first = As<uint32_t>(r.Number(x, "first", 0, UINT32_MAX, false));
        m.second = As<int32_t>(r.Number(x, "second", INT32_MIN, INT32_MAX, false));
        f.members.push_back(m);
    });
    return f;
}

}  // namespace

void ReadAccounts(const Reader& r, const pugi::xml_node& section, MarketModel& m) {
    Attributes(r, section, {"send"});
    AccountsModel& a = m.accounts;
    a.send = r.Number(section, "send", 0, 1, false) != 0;
    // One set for each kind of element: venue 3 and family 3 can stand side by side.
    Ids<int> venues(r, "venue"), schemes(r, "routing scheme"), families(r, "family"), clientCats(r, "client category"),
        unionCats(r, "union category");
    // Union ids go up to 4294967295, which an int cannot hold.
    Ids<int64_t> unions(r, "union");
    for (const auto& e : section.children()) {
        // Skips comments and stray text between the elements, which would otherwise reach the
        // failure at the end of the chain.
        if (e.type() != pugi::node_element) continue;
        const std::string_view name = e.name();
        if (name == "venue") {
            r.Only(e, {"id", "code", "name"});
            VenueRecord v;
            v.id = As<uint8_t>(r.Number(e, "id", 0, 255, true));
            venues.Add(e, v.id);
            v.code = r.Text(e, "code", 12, true);
            v.name = r.Text(e, "name", 30);
            a.venues.push_back(v);
        } else if (name == "routing-scheme") {
            a.routingSchemes.push_back(Scheme(r, e));
            schemes.Add(e, a.routingSchemes.back().id);
        } else if (name == "family") {
            a.families.push_back(Family(r, e));
            families.Add(e, a.families.back().id);
        } else if (name == "client-category") {
            a.clientCategories.push_back(Category(r, e, clientCats));
        } else if (name == "union-category") {
            a.unionCategories.push_back(Category(r, e, unionCats));
        } else if (name == "union") {
            r.Only(e, {"id", "code", "name", "category"});
            UnionRecord u;
            // 0 is not allowed here because a client's union id of 0 means that it has no union.
            u.id = As<uint32_t>(r.Number(e, "id", 1, UINT32_MAX, true));
            unions.Add(e, u.id);
            u.code = r.Text(e, "code", 20, true);
            u.name = r.Text(e, "name", 32);
            u.category = As<uint8_t>(r.Number(e, "category", 0, 255, false));
            a.unions.push_back(u);
        } else {
            r.Fail(e, "unexpected element");
        }
    }
}

// The markets and accounts must already be in the model, or a correct reference is refused as
// unknown. The category is only checked for its range, not looked up.
ClientRecord ReadClient(const Reader& r, const pugi::xml_node& e, const MarketModel& m) {
    r.Only(e, {"id", "code", "name", "second-code", "flags", "kind", "market", "derivatives", "account-type",
               "currency", "margin", "category", "union", "class-filter", "routing"});
    ClientRecord x;
    x.id = As<uint32_t>(r.Number(e, "id", 0, UINT32_MAX, true));
    x.code = r.Text(e, "code", 12, true);
    x.name = r.Text(e, "name", 64);
    x.secondCode = r.Text(e, "second-code", 32);
    x.flags = As<uint8_t>(r.Number(e, "flags", 0, 255, false, 1));
    x.kind = As<uint8_t>(r.Number(e, "kind", 0, 255, false));
    x.market = As<uint8_t>(r.Number(e, "market", 0, 255, false, kAnyMarket));
    if (x.market != kAnyMarket &&
        std::none_of(m.markets.begin(), m.markets.end(), [&](const MarketRecord& k) { return k.id == x.market; }))
        r.Fail(e, "attribute 'market' names no market " + std::to_string(x.market));
    x.derivativesAccount = r.Text(e, "derivatives", 7);
    x.accountType = As<uint8_t>(r.Number(e, "account-type", 0, 255, false));
    x.currency = As<uint8_t>(r.Number(e, "currency", 0, 255, false, 1));
    x.marginPercent = As<uint16_t>(r.Number(e, "margin", 0, 65535, false, 100));
    x.category = As<uint8_t>(r.Number(e, "category", 0, 255, false));
    x.unionId = As<uint32_t>(r.Number(e, "union", 0, UINT32_MAX, false));
    const auto& unions = m.accounts.unions;
    if (x.unionId != 0 &&
        std::none_of(unions.begin(), unions.end(), [&](const UnionRecord& u) { return u.id == x.unionId; }))
        r.Fail(e, "attribute 'union' names no union " + std::to_string(x.unionId));
    x.classFilter = r.Text(e, "class-filter", 15);
    x.routingScheme = As<uint8_t>(r.Number(e, "routing", 0, 255, false));
    const auto& schemes = m.accounts.routingSchemes;
    // 0 and 240 pass without a lookup. A value such as 5 needs a routing-scheme element with id 5.
    if (x.routingScheme != 0 && x.routingScheme != kAutoRouting &&
        std::none_of(schemes.begin(), schemes.end(),
                     [&](const RoutingSchemeRecord& s) { return s.id == x.routingScheme; }))
        r.Fail(e, "attribute 'routing' names no routing scheme " + std::to_string(x.routingScheme));
    return x;
}

}  // namespace marketfile

}  // namespace testserver

}  // namespace qxa
