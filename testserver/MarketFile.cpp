#include "testserver/MarketFile.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>

#include <pugixml.hpp>

#include "common/TextBoundary.h"

namespace qxa {

namespace testserver {

namespace {

// What is wrong with the file, with its line.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Reader {
public:
    explicit Reader(std::string_view xml) : m_xml(xml) {}

    size_t LineOf(ptrdiff_t offset) const {
        if (offset < 0) return 0;
        const auto end = m_xml.begin() + std::min<size_t>(static_cast<size_t>(offset), m_xml.size());
        return 1 + static_cast<size_t>(std::count(m_xml.begin(), end, '\n'));
    }

    [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& what) const {
        std::ostringstream s;
        s << "line " << LineOf(node.offset_debug()) << ": <" << node.name();
        if (const auto id = node.attribute("id")) s << " id=\"" << id.value() << "\"";
        s << ">: " << what;
        throw FileError(s.str());
    }

    // The element's attributes must all be among `known`.
    void Only(const pugi::xml_node& node, std::initializer_list<const char*> known) const {
        for (const auto& a : node.attributes()) {
            const std::string_view name = a.name();
            if (std::none_of(known.begin(), known.end(), [&](const char* k) { return name == k; }))
                Fail(node, "unknown attribute '" + std::string(name) + "'");
        }
        for (const auto& child : node.children()) {
            if (child.type() == pugi::node_element) Fail(child, "unexpected element");
        }
    }

    // An integer in [lo, hi], decimal or 0x hexadecimal; `fallback` when absent
    // and not required.
    int64_t Number(const pugi::xml_node& node, const char* name, int64_t lo, int64_t hi, bool required,
                   int64_t fallback = 0) const {
        const pugi::xml_attribute a = node.attribute(name);
        if (!a) {
            if (required) Fail(node, std::string("attribute '") + name + "' is required");
            return fallback;
        }
        int64_t v = 0;
        if (!ParseNumber(a.value(), v) || v < lo || v > hi) {
            Fail(node, std::string("attribute '") + name + "': '" + a.value() + "' is not a number from " +
                           std::to_string(lo) + " to " + std::to_string(hi));
        }
        return v;
    }

    // A text of at most `limit` Windows-1251 characters.
    std::string Text(const pugi::xml_node& node, const char* name, size_t limit, bool required = false) const {
        const pugi::xml_attribute a = node.attribute(name);
        if (!a && required) Fail(node, std::string("attribute '") + name + "' is required");
        const std::string utf8 = a.value();
        std::string text = Utf8ToCp1251(utf8);
        // The converter writes '?' for what the code page lacks.
        if (std::count(text.begin(), text.end(), '?') != std::count(utf8.begin(), utf8.end(), '?'))
            Fail(node, std::string("attribute '") + name + "' is not representable in Windows-1251");
        if (text.size() > limit) {
            Fail(node, std::string("attribute '") + name + "' is longer than " + std::to_string(limit) + " characters");
        }
        return text;
    }

    double Decimal(const pugi::xml_node& node, const char* name) const {
        const pugi::xml_attribute a = node.attribute(name);
        if (!a) return 0;
        const std::string_view s = a.value();
        double v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || end != s.data() + s.size() || s.empty())
            Fail(node, std::string("attribute '") + name + "': '" + a.value() + "' is not a number");
        return v;
    }

    // A list of `count` (or any number when 0) integers in [lo, hi], separated by spaces or commas.
    std::vector<int64_t> Numbers(const pugi::xml_node& node, const char* name, size_t count, int64_t lo,
                                 int64_t hi) const {
        std::vector<int64_t> out;
        std::string s = node.attribute(name).value();
        std::replace(s.begin(), s.end(), ',', ' ');
        std::istringstream words(s);
        std::string word;
        while (words >> word) {
            int64_t v = 0;
            if (!ParseNumber(word.c_str(), v) || v < lo || v > hi)
                Fail(node, std::string("attribute '") + name + "': '" + word + "' is not a number from " +
                               std::to_string(lo) + " to " + std::to_string(hi));
            out.push_back(v);
        }
        if (count != 0 && node.attribute(name) && out.size() != count)
            Fail(node, std::string("attribute '") + name + "' wants " + std::to_string(count) + " numbers");
        return out;
    }

private:
    static bool ParseNumber(std::string_view s, int64_t& v) {
        int base = 10;
        if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
            s.remove_prefix(2);
            base = 16;
        }
        if (s.empty()) return false;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
        return ec == std::errc() && end == s.data() + s.size();
    }

    std::string_view m_xml;
};

// The events of a reply fit one packet with room for the reply's own fields.
constexpr size_t kMainReplyMax = 65000;

template <typename T>
T As(int64_t v) {
    return static_cast<T>(v);
}

// The records of one section, with their ids checked for repeats.
template <typename Id>
class Ids {
public:
    Ids(const Reader& r, const char* what) : m_r(r), m_what(what) {}
    void Add(const pugi::xml_node& node, Id id) {
        if (!m_ids.insert(id).second) m_r.Fail(node, std::string("repeats ") + m_what + " id " + std::to_string(id));
    }
    void Require(const pugi::xml_node& node, const char* attribute, Id id) const {
        if (!m_ids.count(id))
            m_r.Fail(node, std::string("attribute '") + attribute + "' names no " + m_what + " " + std::to_string(id));
    }

private:
    const Reader& m_r;
    const char* m_what;
    std::set<Id> m_ids;
};

void ReadServer(const Reader& r, const pugi::xml_node& server, MarketModel& m) {
    for (const auto& a : server.attributes()) {
        if (std::string_view(a.name()) != "second-step")
            r.Fail(server, "unknown attribute '" + std::string(a.name()) + "'");
    }
    if (server.attribute("second-step")) m.secondStep = As<uint8_t>(r.Number(server, "second-step", 0, 255, true));
    bool zoneSeen = false;
    for (const auto& e : server.children()) {
        if (e.type() != pugi::node_element) continue;
        const std::string_view name = e.name();
        if (name == "zone") {
            if (zoneSeen) r.Fail(e, "appears twice");
            zoneSeen = true;
            r.Only(e, {"bias", "standard-bias", "daylight-bias", "daylight-start", "standard-start"});
            ZoneRule z;
            z.bias = As<int16_t>(r.Number(e, "bias", -1440, 1440, false));
            z.standardBias = As<int16_t>(r.Number(e, "standard-bias", -1440, 1440, false));
            z.daylightBias = As<int16_t>(r.Number(e, "daylight-bias", -1440, 1440, false));
            const auto d = r.Numbers(e, "daylight-start", 5, 0, 255);
            const auto s = r.Numbers(e, "standard-start", 5, 0, 255);
            // Numbers gave exactly five; the copies are bounded by the records all the same.
            for (size_t i = 0; i < z.daylightStart.size() && i < d.size(); ++i) z.daylightStart[i] = As<uint8_t>(d[i]);
            for (size_t i = 0; i < z.standardStart.size() && i < s.size(); ++i) z.standardStart[i] = As<uint8_t>(s[i]);
            m.zone = z;
        } else if (name == "login-ext") {
            r.Only(e, {"kind", "action", "second", "message", "value"});
            const auto kind = As<int32_t>(r.Number(e, "kind", INT32_MIN, INT32_MAX, true));
            if (m.loginExt.count(kind)) r.Fail(e, "repeats kind " + std::to_string(kind));
            LoginExtReply reply;
            reply.action = As<int32_t>(r.Number(e, "action", INT32_MIN, INT32_MAX, true));
            reply.second = As<int32_t>(r.Number(e, "second", INT32_MIN, INT32_MAX, false));
            reply.message = r.Text(e, "message", 256);
            reply.value = As<int32_t>(r.Number(e, "value", INT32_MIN, INT32_MAX, false));
            m.loginExt[kind] = reply;
        } else {
            r.Fail(e, "unexpected element");
        }
    }
}

// Each child of a section must be `item`.
void ForEach(const Reader& r, const pugi::xml_node& section, const char* item,
             const std::function<void(const pugi::xml_node&)>& read) {
    for (const auto& e : section.children()) {
        if (e.type() != pugi::node_element) continue;
        if (std::string_view(e.name()) != item) r.Fail(e, std::string("unexpected element (<") + item + "> expected)");
        read(e);
    }
}

MarketModel Read(const Reader& r, const pugi::xml_node& root) {
    MarketModel m;
    Ids<int> markets(r, "market"), boardTypes(r, "board type"), boards(r, "board"), secTypes(r, "security type"),
        candles(r, "candle kind"), columns(r, "column"), securities(r, "security");
    Ids<int64_t> clients(r, "client");
    const char* order[] = {"server",  "markets",    "board-types", "boards", "security-types", "candle-kinds",
                           "columns", "securities", "clients",     "money",  "main-replies"};
    std::set<std::string> seen;
    for (const auto& section : root.children()) {
        if (section.type() != pugi::node_element) continue;
        const std::string name = section.name();
        if (std::find(std::begin(order), std::end(order), name) == std::end(order))
            r.Fail(section, "unexpected element");
        if (!seen.insert(name).second) r.Fail(section, "appears twice");
        if (name == "server") {
            ReadServer(r, section, m);
            continue;
        }
        if (name == "markets") {
            for (const auto& a : section.attributes()) {
                if (std::string_view(a.name()) != "flags")
                    r.Fail(section, "unknown attribute '" + std::string(a.name()) + "'");
            }
            m.startupFlags = As<uint16_t>(r.Number(section, "flags", 0, 65535, false));
        } else if (section.first_attribute()) {
            r.Fail(section, "unknown attribute '" + std::string(section.first_attribute().name()) + "'");
        }
        if (name == "markets") {
            ForEach(r, section, "market", [&](const pugi::xml_node& e) {
                r.Only(e, {"id", "code", "name", "pipe", "key-column", "byte", "currency"});
                MarketRecord x;
                x.id = As<uint8_t>(r.Number(e, "id", 0, 254, true));
                markets.Add(e, x.id);
                x.code = r.Text(e, "code", 10, true);
                x.name = r.Text(e, "name", 24);
                x.pipeFlag = As<uint8_t>(r.Number(e, "pipe", 0, 255, false));
                x.keyColumn = As<uint8_t>(r.Number(e, "key-column", 0, 255, false));
                x.extra = As<uint8_t>(r.Number(e, "byte", 0, 255, false));
                x.currency = As<uint8_t>(r.Number(e, "currency", 0, 255, false));
                m.markets.push_back(x);
            });
        } else if (name == "board-types") {
            ForEach(r, section, "board-type", [&](const pugi::xml_node& e) {
                r.Only(e, {"id", "name", "code", "byte"});
                BoardTypeRecord x;
                x.id = As<uint8_t>(r.Number(e, "id", 0, 254, true));
                boardTypes.Add(e, x.id);
                x.name = r.Text(e, "name", 32);
                x.code = r.Text(e, "code", 8, true);
                x.extra = As<uint8_t>(r.Number(e, "byte", 0, 255, false));
                m.boardTypes.push_back(x);
            });
        } else if (name == "boards") {
            ForEach(r, section, "board", [&](const pugi::xml_node& e) {
                r.Only(e, {"id", "market", "code", "name", "kinds", "kind", "second-code", "byte", "type"});
                BoardRecord x;
                x.id = As<uint16_t>(r.Number(e, "id", 0, 65534, true));
                boards.Add(e, x.id);
                x.market = As<uint8_t>(r.Number(e, "market", 0, 254, true));
                markets.Require(e, "market", x.market);
                x.code = r.Text(e, "code", 7, true);
                x.name = r.Text(e, "name", 30);
                x.kinds = As<uint16_t>(r.Number(e, "kinds", 0, 65535, false));
                x.kind = As<uint8_t>(r.Number(e, "kind", 0, 255, false));
                x.secondCode = r.Text(e, "second-code", 8);
                x.extra = As<uint8_t>(r.Number(e, "byte", 0, 255, false));
                x.type = As<uint8_t>(r.Number(e, "type", 0, 254, true));
                boardTypes.Require(e, "type", x.type);
                m.boards.push_back(x);
            });
        } else if (name == "security-types") {
            ForEach(r, section, "security-type", [&](const pugi::xml_node& e) {
                r.Only(e, {"id", "code", "name", "last-byte", "options", "char"});
                SecTypeRecord x;
                x.id = As<uint8_t>(r.Number(e, "id", 0, 254, true));
                secTypes.Add(e, x.id);
                x.code = r.Text(e, "code", 10, true);
                x.name = r.Text(e, "name", 24);
                x.lastByte = As<uint8_t>(r.Number(e, "last-byte", 0, 255, false));
                x.orderOptions = As<uint8_t>(r.Number(e, "options", 0, 255, false));
                const std::string c = r.Text(e, "char", 1);
                x.character = c.empty() ? '\0' : c[0];
                m.secTypes.push_back(x);
            });
        } else if (name == "candle-kinds") {
            ForEach(r, section, "candle-kind", [&](const pugi::xml_node& e) {
                r.Only(e, {"id", "name", "period", "second"});
                CandleKindRecord x;
                x.id = As<uint8_t>(r.Number(e, "id", 0, 254, true));
                candles.Add(e, x.id);
                x.name = r.Text(e, "name", 12, true);
                x.period = As<int32_t>(r.Number(e, "period", INT32_MIN, INT32_MAX, true));
                x.second = As<int32_t>(r.Number(e, "second", INT32_MIN, INT32_MAX, false));
                m.candleKinds.push_back(x);
            });
        } else if (name == "columns") {
            ForEach(r, section, "column", [&](const pugi::xml_node& e) {
                r.Only(e, {"id", "format", "caption", "short-name"});
                ColumnRecord x;
                x.id = As<uint8_t>(r.Number(e, "id", 0, 254, true));
                columns.Add(e, x.id);
                x.format = As<uint8_t>(r.Number(e, "format", 0, 255, false));
                x.caption = r.Text(e, "caption", 32, true);
                x.shortName = r.Text(e, "short-name", 16);
                m.columns.push_back(x);
            });
        } else if (name == "securities") {
            ForEach(r, section, "security", [&](const pugi::xml_node& e) {
                r.Only(e, {"id", "code", "name", "isin", "type", "currency", "lot", "decimals", "step", "boards", "mic",
                           "ticker", "snapshot"});
                SecurityRecord x;
                x.id = As<uint16_t>(r.Number(e, "id", 0, 65534, true));
                securities.Add(e, x.id);
                x.code = r.Text(e, "code", 25, true);
                x.name = r.Text(e, "name", 30);
                x.isin = r.Text(e, "isin", 12);
                x.type = As<uint8_t>(r.Number(e, "type", 0, 254, true));
                secTypes.Require(e, "type", x.type);
                x.currency = As<uint8_t>(r.Number(e, "currency", 0, 255, false));
                x.lot = As<int32_t>(r.Number(e, "lot", 1, INT32_MAX, false, 1));
                x.decimals = As<int32_t>(r.Number(e, "decimals", 0, 9, false));
                x.priceStep = As<int32_t>(r.Number(e, "step", 1, INT32_MAX, false, 1));
                for (const int64_t b : r.Numbers(e, "boards", 0, 0, 65534)) {
                    boards.Require(e, "boards", static_cast<int>(b));
                    x.boards.push_back(As<uint16_t>(b));
                }
                if (x.boards.empty()) r.Fail(e, "attribute 'boards' names no board");
                x.mic = r.Text(e, "mic", 5);
                x.ticker = r.Text(e, "ticker", 25);
                x.inSnapshot = r.Number(e, "snapshot", 0, 1, false, 1) != 0;
                m.securities.push_back(x);
            });
        } else if (name == "clients") {
            ForEach(r, section, "client", [&](const pugi::xml_node& e) {
                r.Only(e, {"id", "code", "name"});
                ClientRecord x;
                x.id = As<uint32_t>(r.Number(e, "id", 0, UINT32_MAX, true));
                clients.Add(e, x.id);
                x.code = r.Text(e, "code", 12, true);
                x.name = r.Text(e, "name", 64);
                m.clients.push_back(x);
            });
        } else if (name == "money") {
            ForEach(r, section, "position", [&](const pugi::xml_node& e) {
                r.Only(e, {"client", "currency", "amount"});
                MoneyRecord x;
                x.client = As<uint32_t>(r.Number(e, "client", 0, UINT32_MAX, true));
                clients.Require(e, "client", x.client);
                x.currency = As<uint8_t>(r.Number(e, "currency", 0, 255, false));
                x.amount = r.Decimal(e, "amount");
                m.money.push_back(x);
            });
        } else if (name == "main-replies") {
            ForEach(r, section, "reply", [&](const pugi::xml_node& e) {
                r.Only(e, {"events"});
                const auto bytes = r.Numbers(e, "events", 0, 0, 255);
                if (bytes.size() > kMainReplyMax)
                    r.Fail(e, "attribute 'events' holds more than " + std::to_string(kMainReplyMax) + " bytes");
                std::vector<uint8_t> reply;
                reply.reserve(bytes.size());
                for (const int64_t b : bytes) reply.push_back(As<uint8_t>(b));
                m.mainReplies.push_back(std::move(reply));
            });
        }
    }
    return m;
}

}  // namespace

bool ParseMarket(std::string_view xml, MarketModel& model, std::string& error) {
    const Reader r(xml);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        error = "line " + std::to_string(r.LineOf(parsed.offset)) + ": not well-formed XML: " + parsed.description();
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "test-market") {
        error = "line " + std::to_string(r.LineOf(root.offset_debug())) + ": the root element must be <test-market>";
        return false;
    }
    try {
        if (root.first_attribute())
            r.Fail(root, "unknown attribute '" + std::string(root.first_attribute().name()) + "'");
        model = Read(r, root);
        return true;
    } catch (const FileError& e) {
        error = e.what();
        return false;
    }
}

bool LoadMarketFile(const std::string& path, MarketModel& model, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    if (!ParseMarket(xml, model, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace testserver

}  // namespace qxa
