/*
 * Reads the section of the market file that holds orders, trades, reports and multileg records,
 * and appends each element to the matching list of the model in document order. ReadOrders picks a
 * reader by element name; that reader takes the attributes through Reader, giving the allowed
 * range of each number, and fills a whole record before adding it. Securities are looked up in the
 * model, so they must be there before this section is read. Errors go to Reader::Fail with the
 * element concerned, and the code after such a call relies on it not returning.
 */
#include "testserver/TradingFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "model/TradeCodes.h"

namespace qxa {

namespace testserver {

namespace marketfile {

namespace {

constexpr size_t kCodeLength = 12;
constexpr size_t kLoginLength = 20;

// Reads the security and board into the caller's fields and returns the security's record for
// callers that need more of it. The board must be one the security is listed on, not just any
// board of the model.
const SecurityRecord& SecurityOn(const Reader& r, const pugi::xml_node& e, const MarketModel& m, uint16_t& security,
                                 uint16_t& board) {
    // 65535 is kept out of the range, as Combination uses it for no security.
    security = As<uint16_t>(r.Number(e, "security", 0, 65534, true));
    const auto s = std::find_if(m.securities.begin(), m.securities.end(),
                                [&](const SecurityRecord& record) { return record.id == security; });
    // Fail must not return here, since the lines below dereference `s`.
    if (s == m.securities.end()) r.Fail(e, "attribute 'security' names no security " + std::to_string(security));
    board = As<uint16_t>(r.Number(e, "board", 0, 65534, true));
    if (std::find(s->boards.begin(), s->boards.end(), board) == s->boards.end())
        r.Fail(e, "attribute 'board': security " + std::to_string(security) + " has no board " + std::to_string(board));
    return *s;
}

char Side(const Reader& r, const pugi::xml_node& e) {
    const std::string side = r.Text(e, "side", 1, true);
    // No other letter may pass: TradingBook, for one, files anything but B under the asks.
    if (side != "B" && side != "S") r.Fail(e, "attribute 'side' must be B or S");
    return side[0];
}

// Gives 0 when the attribute is missing or empty, so 0 stands for no letter.
char Letter(const Reader& r, const pugi::xml_node& e, const char* name) {
    const std::string text = r.Text(e, name, 1);
    return text.empty() ? 0 : text[0];
}

// A status byte: one letter, or a number 0 to 255.
uint8_t Status(const Reader& r, const pugi::xml_node& e) {
    // A single character that is not a digit is taken by its code, anything else as a number: O
    // and 79 both give 79, while 7 gives 7. The cast to unsigned char is needed because isdigit is
    // undefined for negative values other than EOF.
    const std::string text = e.attribute("status").value();
    if (text.size() == 1 && !std::isdigit(static_cast<unsigned char>(text[0]))) return static_cast<uint8_t>(text[0]);
    return As<uint8_t>(r.Number(e, "status", 0, 255, false));
}

void ReadOrder(const Reader& r, const pugi::xml_node& e, MarketModel& m) {
    r.Only(e, {"security", "board", "side", "price", "quantity"});
    RestingOrderRecord o;
    // The record is kept for its price step, checked below.
    const SecurityRecord& security = SecurityOn(r, e, m, o.security, o.board);
    o.side = Side(r, e);
    o.price = As<int32_t>(r.Number(e, "price", INT32_MIN, INT32_MAX, true));
    // With a step of 5, the prices 105 and -10 pass and 107 does not; the remainder test holds for
    // negative prices too.
    if (o.price % security.priceStep != 0)
        r.Fail(e, "attribute 'price' is not a multiple of the security's step " + std::to_string(security.priceStep));
    // At least 1: TradingBook::Match would turn a resting balance of zero into a fill of zero.
    o.quantity = As<int32_t>(r.Number(e, "quantity", 1, INT32_MAX, true));
    m.orders.push_back(o);
}

// Login, security, board, client, number, side, price and quantity are required; the rest may be
// left out. TraderTrade looks such trades up by login, number and side when a report names them.
void ReadUsTrade(const Reader& r, const pugi::xml_node& e, MarketModel& m) {
    r.Only(e, {"login",   "security", "board",  "client",      "number", "date",         "settle-date", "side",
               "price",   "quantity", "volume", "settle-code", "firm",   "counterparty", "third-firm",  "linked",
               "linked2", "status",   "ref",    "match-time",  "kind",   "commission",   "accrued",     "order"});
    TraderUsTrade u;
    u.login = r.Text(e, "login", kLoginLength, true);
    UsTradeEvent& t = u.trade;
    // Called for its checks and the two fields it fills; the returned record is not needed.
    SecurityOn(r, e, m, t.security, t.board);
    t.client = As<uint32_t>(r.Number(e, "client", 0, UINT32_MAX, true));
    t.tradeNo = r.Number(e, "number", 0, INT64_MAX, true);
    t.tradeDate = As<int32_t>(r.Number(e, "date", 0, INT32_MAX, false));
    t.settleDate = As<int32_t>(r.Number(e, "settle-date", 0, INT32_MAX, false));
    t.side = Side(r, e);
    t.price = As<int32_t>(r.Number(e, "price", INT32_MIN, INT32_MAX, true));
    t.quantity = r.Number(e, "quantity", 0, INT64_MAX, true);
    t.volume = r.Number(e, "volume", INT64_MIN, INT64_MAX, false);
    t.settleCode = r.Text(e, "settle-code", kCodeLength);
    t.firm = r.Text(e, "firm", kCodeLength);
    t.counterparty = r.Text(e, "counterparty", kCodeLength);
    t.thirdFirm = r.Text(e, "third-firm", kCodeLength);
    t.linked = r.Number(e, "linked", INT64_MIN, INT64_MAX, false);
    t.secondLinked = r.Number(e, "linked2", INT64_MIN, INT64_MAX, false);
    t.status = Status(r, e);
    t.brokerRef = r.Text(e, "ref", 20);
    t.matchTime = As<int32_t>(r.Number(e, "match-time", INT32_MIN, INT32_MAX, false));
    t.tradeKind = Letter(r, e, "kind");
    t.commission = r.Number(e, "commission", INT64_MIN, INT64_MAX, false);
    t.accruedInterest = r.Number(e, "accrued", INT64_MIN, INT64_MAX, false);
    t.orderNo = r.Number(e, "order", INT64_MIN, INT64_MAX, false);
    // `t` refers into `u`, so it must not be used after this move.
    m.usTrades.push_back(std::move(u));
}

// Only login, id, security and board are required. Login and id together are what FindReport
// searches by.
void ReadReport(const Reader& r, const pugi::xml_node& e, MarketModel& m) {
    r.Only(e, {"login", "id", "security", "board", "number", "time", "firm", "in-out", "counterparty", "third-firm",
               "quantity", "volume", "status", "author", "commission", "withdraw-time", "value", "type", "kind"});
    TraderReport u;
    u.login = r.Text(e, "login", kLoginLength, true);
    ReportEvent& t = u.report;
    t.transactionId = As<uint32_t>(r.Number(e, "id", 0, UINT32_MAX, true));
    SecurityOn(r, e, m, t.security, t.board);
    t.reportNo = r.Number(e, "number", INT64_MIN, INT64_MAX, false);
    t.time = As<int32_t>(r.Number(e, "time", INT32_MIN, INT32_MAX, false));
    t.firm = r.Text(e, "firm", kCodeLength);
    t.inOut = As<uint8_t>(r.Number(e, "in-out", 0, 255, false));
    t.counterparty = r.Text(e, "counterparty", kCodeLength);
    t.thirdFirm = r.Text(e, "third-firm", kCodeLength);
    t.quantity = r.Number(e, "quantity", INT64_MIN, INT64_MAX, false);
    t.volume = r.Number(e, "volume", INT64_MIN, INT64_MAX, false);
    // Written as the letter O, this is the status CheckBilateral asks of a report before it can be
    // withdrawn.
    t.status = Status(r, e);
    t.author = r.Text(e, "author", kCodeLength);
    t.commission = As<int32_t>(r.Number(e, "commission", INT32_MIN, INT32_MAX, false));
    t.withdrawTime = As<int32_t>(r.Number(e, "withdraw-time", INT32_MIN, INT32_MAX, false));
    t.value = As<int32_t>(r.Number(e, "value", INT32_MIN, INT32_MAX, false));
    t.type = Letter(r, e, "type");
    t.kind = Letter(r, e, "kind");
    m.reports.push_back(std::move(u));
}

// A leg: "security side ratio figure" (for a trade's leg the figure is its price).
void ReadLegs(const Reader& r, const pugi::xml_node& e, const MarketModel& m, std::vector<MultilegLeg>& legs) {
    // Legs are read in order up to the first empty attribute, so leg1 and leg2 without leg3 give
    // two legs, and a leg4 after the gap is not looked at.
    const char* const names[] = {"leg1", "leg2", "leg3", "leg4"};
    for (const char* name : names) {
        const std::string text = e.attribute(name).value();
        if (text.empty()) break;
        std::istringstream words(text);
        std::string security, side, ratio, figure, more;
        int64_t id = 0, ratioValue = 0, figureValue = 0;
        // There must be exactly four words, so the read into `more` has to fail. The numbers are
        // parsed into 64 bits and compared with the range of their fields before they are
        // narrowed. The text 12 B 1 500 gives security 12, side B, ratio 1 and figure 500.
        if (!(words >> security >> side >> ratio >> figure) || (words >> more) || !Reader::ParseNumber(security, id) ||
            id < 0 || id > 65534 || (side != "B" && side != "S") || !Reader::ParseNumber(ratio, ratioValue) ||
            ratioValue < INT32_MIN || ratioValue > INT32_MAX || !Reader::ParseNumber(figure, figureValue) ||
            figureValue < INT32_MIN || figureValue > INT32_MAX)
            r.Fail(e, std::string("attribute '") + name + "' must be: security, B or S, ratio, figure");
        // The security of a leg need only exist in the model; a leg names no board, so none is
        // checked.
        if (std::none_of(m.securities.begin(), m.securities.end(), [&](const SecurityRecord& s) { return s.id == id; }))
            r.Fail(e, std::string("attribute '") + name + "' names no security " + security);
        legs.push_back({As<uint16_t>(id), side[0], As<int32_t>(ratioValue), As<int32_t>(figureValue)});
    }
}

// The security of a multileg order or trade may be left out, and 65535 then stands for none. That
// value skips the lookup; any other must be a security of the model.
uint16_t Combination(const Reader& r, const pugi::xml_node& e, const MarketModel& m) {
    const auto id = As<uint16_t>(r.Number(e, "security", 0, 65535, false, 65535));
    if (id != 65535 &&
        std::none_of(m.securities.begin(), m.securities.end(), [&](const SecurityRecord& s) { return s.id == id; }))
        r.Fail(e, "attribute 'security' names no security " + std::to_string(id));
    return id;
}

void ReadMultilegOrder(const Reader& r, const pugi::xml_node& e, MarketModel& m) {
    r.Only(e, {"login", "id", "number", "security", "client", "side", "status", "price", "balance", "text", "leg1",
               "leg2", "leg3", "leg4"});
    TraderMultilegOrder u;
    u.login = r.Text(e, "login", kLoginLength, true);
    MultilegOrderEvent& o = u.order;
    o.transactionId = As<uint32_t>(r.Number(e, "id", 0, UINT32_MAX, true));
    o.number = r.Number(e, "number", INT64_MIN, INT64_MAX, false);
    o.security = Combination(r, e, m);
    o.client = As<uint32_t>(r.Number(e, "client", 0, UINT32_MAX, true));
    o.side = Side(r, e);
    // When left out, the status is active, the only one in which CheckBilateral lets the order be
    // cancelled. Unlike in Status, a letter is not taken here, only a number.
    o.status = As<uint8_t>(r.Number(e, "status", 0, 255, false, OS_ACTIVE));
    o.price = r.Number(e, "price", INT64_MIN, INT64_MAX, false);
    o.balance = As<int32_t>(r.Number(e, "balance", INT32_MIN, INT32_MAX, false));
    o.textA = r.Text(e, "text", 32);
    // With no leg1 the list stays empty and the order is still accepted.
    ReadLegs(r, e, m, o.legs);
    m.multilegOrders.push_back(std::move(u));
}

void ReadMultilegTrade(const Reader& r, const pugi::xml_node& e, MarketModel& m) {
    r.Only(e, {"login", "number", "order", "security", "client", "side", "quantity", "text", "leg1", "leg2", "leg3",
               "leg4"});
    TraderMultilegTrade u;
    u.login = r.Text(e, "login", kLoginLength, true);
    MultilegTradeEvent& t = u.trade;
    // numberA takes the trade's own number and numberB that of its order, which may be left out.
    t.numberA = r.Number(e, "number", INT64_MIN, INT64_MAX, true);
    t.numberB = r.Number(e, "order", INT64_MIN, INT64_MAX, false);
    t.security = Combination(r, e, m);
    t.client = As<uint32_t>(r.Number(e, "client", 0, UINT32_MAX, true));
    t.side = Side(r, e);
    t.quantity = As<int32_t>(r.Number(e, "quantity", INT32_MIN, INT32_MAX, true));
    t.longText = r.Text(e, "text", 61);
    ReadLegs(r, e, m, t.legs);
    m.multilegTrades.push_back(std::move(u));
}

}  // namespace

// An element of an unknown name ends in Fail instead of being passed over, so a misspelt one does
// not go unnoticed.
void ReadOrders(const Reader& r, const pugi::xml_node& section, MarketModel& m) {
    // The section itself takes no attributes; the first one found is reported by name.
    if (section.first_attribute())
        r.Fail(section, "unknown attribute '" + std::string(section.first_attribute().name()) + "'");
    for (const auto& e : section.children()) {
        // In pugixml comments and text between the elements can be children too, and they are
        // passed over.
        if (e.type() != pugi::node_element) continue;
        // A string_view compares the characters; comparing the plain pointer from name() with a
        // literal would compare addresses.
        const std::string_view name = e.name();
        if (name == "order") {
            ReadOrder(r, e, m);
        } else if (name == "us-trade") {
            ReadUsTrade(r, e, m);
        } else if (name == "report") {
            ReadReport(r, e, m);
        } else if (name == "multileg-order") {
            ReadMultilegOrder(r, e, m);
        } else if (name == "multileg-trade") {
            ReadMultilegTrade(r, e, m);
        } else {
            r.Fail(e,
                   "unexpected element (<order>, <us-trade>, <report>, <multileg-order> or <multileg-trade> expected)");
        }
    }
}

}  // namespace marketfile

}  // namespace testserver

}  // namespace qxa
