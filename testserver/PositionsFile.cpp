/*
 * Reads the money section into the market model and checks each value against what the position
 * events can carry. ReadMoney goes through the section's child elements in file order and hands
 * each position to ReadPosition, which tells security and money positions apart. Clients and
 * securities must already be in the model, since references are checked against them. A fault ends
 * the reading by an exception and leaves the model partly filled.
 */
#include "testserver/PositionsFile.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <string_view>

namespace qxa {

namespace testserver {

namespace marketfile {

namespace {

// The same limit that EncodeClientAsset passes when it writes the average price.
constexpr size_t kPriceLength = 15;
constexpr uint32_t kMaxPageSize = 300;  // a page of the largest records stays well inside a packet
// The server's system version ends the register list with 7: registers 0 to 6 go out.
constexpr int64_t kLastRegister = 6;
constexpr double kHundredths = 100.0;
// 9.0e16 units are 9.0e18 hundredths, just under the 64-bit maximum of about 9.22e18.
constexpr double kMaxMoney = 9.0e16;  // in units: hundredths still fit 64 bits

uint32_t Client(const Reader& r, const pugi::xml_node& e, const MarketModel& m, const char* name) {
    const auto id = As<uint32_t>(r.Number(e, name, 0, UINT32_MAX, true));
    if (std::none_of(m.clients.begin(), m.clients.end(), [&](const ClientRecord& c) { return c.id == id; }))
        r.Fail(e, std::string("attribute '") + name + "' names no client " + std::to_string(id));
    return id;
}

// Gives no value for a missing attribute, so that it stays distinct from 0 up to the mask of the
// derivatives money event.
std::optional<int64_t> Money(const Reader& r, const pugi::xml_node& e, const char* name) {
    if (!e.attribute(name)) return std::nullopt;
    const double v = r.Decimal(e, name);
    // Written as a negated comparison so that NaN is refused as well: comparing NaN with anything
    // is false.
    if (!(std::fabs(v) < kMaxMoney)) r.Fail(e, std::string("attribute '") + name + "' is out of range");
    return std::llround(v * kHundredths);
}

// The presence of the security attribute decides the form: with it the element is a security
// position, without it a money position.
void ReadPosition(const Reader& r, const pugi::xml_node& e, MarketModel& m) {
    if (e.attribute("security")) {
        r.Only(e, {"client", "security", "quantity", "register", "price", "initial", "operations"});
        SecurityPositionRecord x;
        x.client = Client(r, e, m, "client");
        // Stops at 65534 because 65535 is kMoneyPosition, and a security with that id would look
        // like money in the events.
        x.security = As<uint16_t>(r.Number(e, "security", 0, 65534, true));
        if (std::none_of(m.securities.begin(), m.securities.end(),
                         [&](const SecurityRecord& s) { return s.id == x.security; }))
            r.Fail(e, "attribute 'security' names no security " + std::to_string(x.security));
        // Each quantity fits the 32-bit position of the initial position event; a negative one is
        // a short position.
        x.quantity = r.Number(e, "quantity", INT32_MIN, INT32_MAX, true);
        x.reg = As<uint8_t>(r.Number(e, "register", 0, kLastRegister, false, 1));
        x.averagePrice = r.Text(e, "price", kPriceLength);
        // Called for its check alone. The text itself is kept, because the event sends the price
        // as text.
        if (!x.averagePrice.empty()) r.Decimal(e, "price");  // a number, as the client reads it
        x.initial = r.Number(e, "initial", 0, 1, false) != 0;
        // The initial position event has no register field, and own trades are booked in register
        // 1, so the opening and later trades meet in one entry.
        if (x.initial && x.reg != 1) r.Fail(e, "an initial position is in register 1");
        // Tested by presence, so a given 0 still leads to an operations event.
        if (e.attribute("operations")) x.operations = r.Number(e, "operations", INT64_MIN, INT64_MAX, false);
        m.positions.securities.push_back(x);
        return;
    }
    r.Only(e, {"client", "currency", "amount", "register"});
    MoneyRecord x;
    x.client = Client(r, e, m, "client");
    // Currency 0 stands for the client's own money; PositionBook settles it when it loads the
    // model.
    x.currency = As<uint8_t>(r.Number(e, "currency", 0, 255, false));
    x.amount = r.Decimal(e, "amount");
    // Only the range check matters here. The record keeps whole units, and PositionBook turns them
    // into hundredths.
    Money(r, e, "amount");
    x.reg = As<uint8_t>(r.Number(e, "register", 0, kLastRegister, false, 1));
    m.money.push_back(x);
}

}  // namespace

void ReadMoney(const Reader& r, const pugi::xml_node& section, MarketModel& m) {
    for (const auto& a : section.attributes()) {
        const std::string_view name = a.name();
        if (name != "page-size" && name != "derivatives-session")
            r.Fail(section, "unknown attribute '" + std::string(name) + "'");
    }
    // The section's presence is enough: even an empty one makes the book keep positions and apply
    // trades.
    m.positions.kept = true;
    m.positions.pageSize = As<uint32_t>(r.Number(section, "page-size", 1, kMaxPageSize, false, kDefaultPageSize));
    if (section.attribute("derivatives-session"))
        m.positions.derivativesSession =
            As<int32_t>(r.Number(section, "derivatives-session", INT32_MIN, INT32_MAX, false));
    std::set<uint32_t> derivatives;
    for (const auto& e : section.children()) {
        // Passes over comments and text between the elements.
        if (e.type() != pugi::node_element) continue;
        const std::string name = e.name();
        if (name == "position") {
            ReadPosition(r, e, m);
        } else if (name == "derivatives") {
            r.Only(e, {"client", "varmargin", "margin", "result"});
            DerivativesMoneyRecord x;
            x.client = Client(r, e, m, "client");
            // The book holds one derivatives record per client, so a second one would silently
            // replace the first. Positions, in contrast, may repeat and are added up.
            if (!derivatives.insert(x.client).second)
                r.Fail(e, "repeats the derivatives money of client " + std::to_string(x.client));
            x.variationMargin = Money(r, e, "varmargin");
            x.marginRequirement = Money(r, e, "margin");
            x.financialResult = Money(r, e, "result");
            m.positions.derivatives.push_back(x);
        } else if (name == "member") {
            r.Only(e, {"client", "aggregate"});
            MembershipRecord x;
            x.client = Client(r, e, m, "client");
            x.aggregate = Client(r, e, m, "aggregate");
            // The book already counts a client in itself, so such a membership would add nothing.
            if (x.client == x.aggregate) r.Fail(e, "a client is not its own aggregate");
            m.positions.memberships.push_back(x);
        } else {
            r.Fail(e, "unexpected element (<position>, <derivatives> or <member> expected)");
        }
    }
}

}  // namespace marketfile

}  // namespace testserver

}  // namespace qxa
