/*
 * Reads the XML market file into one MarketModel and stops at the first error. LoadMarketFile
 * fetches the text and passes it with the file's directory to ParseMarket, which checks the XML
 * and its root element before Read walks the sections. Errors found on the way travel as FileError
 * up to ParseMarket, which turns them into a message and a false result. The id tables fill as
 * sections are met, so a list must stand after the lists it refers to; accounts, market data,
 * orders and money are read out of file order instead.
 */
#include "testserver/MarketFile.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>

#include <pugixml.hpp>

#include "testserver/AccountsFile.h"
#include "testserver/EdpRatesFile.h"
#include "testserver/MarketDataFile.h"
#include "testserver/MarketFileReader.h"
#include "testserver/PositionsFile.h"
#include "testserver/RiskTemplatesFile.h"
#include "testserver/TradingFile.h"

namespace qxa {

namespace testserver {

namespace {

using namespace marketfile;

// The events of a reply fit one packet with room for the reply's own fields.
constexpr size_t kMainReplyMax = 65000;

// The users who log in with a crypto provider: <providers ca="FILE" [ssl-key="FILE"
// ssl-cert="FILE"]><user login="L" kind="4|5" cert="FILE"/>...</providers>, the
// files relative to the market file.
void ReadProviders(const Reader& r, const pugi::xml_node& providers, MarketModel& m, const std::string& baseDir) {
    // Unknown names end the read, so a misspelt optional attribute such as ssl-key is reported
    // rather than taken as absent.
    for (const auto& a : providers.attributes()) {
        const std::string_view name = a.name();
        if (name != "ca" && name != "ssl-key" && name != "ssl-cert")
            r.Fail(providers, "unknown attribute '" + std::string(a.name()) + "'");
    }
    // With base directory /srv/m, certs/ca.pem becomes /srv/m/certs/ca.pem, while an absolute path
    // is kept as written. An empty base directory leaves a relative path relative to the working
    // directory. Nothing is opened here, so a missing file isn't noticed at this point.
    const auto path = [&](const std::string& file) {
        return std::filesystem::path(file).is_absolute() ? file : (std::filesystem::path(baseDir) / file).string();
    };
    m.providerCa = path(r.Text(providers, "ca", 4096, true));
    // Kind 5: the server's own key and certificate for the handshake.
    const std::string sslKey = r.Text(providers, "ssl-key", 4096, false);
    const std::string sslCert = r.Text(providers, "ssl-cert", 4096, false);
    // One given without the other is an error. Because of this, the kind 5 check further down
    // needs to look at the key only.
    if (sslKey.empty() != sslCert.empty()) r.Fail(providers, "ssl-key and ssl-cert go together");
    // An empty name must not go through path, which would join it to the base directory and give a
    // non-empty result. The model would then seem to have a key, and the kind 5 check would pass
    // without one.
    if (!sslKey.empty()) {
        m.providerSslKey = path(sslKey);
        m.providerSslCert = path(sslCert);
    }
    for (const auto& e : providers.children()) {
        // Text between the elements is passed over; only elements are checked and read.
        if (e.type() != pugi::node_element) continue;
        if (std::string_view(e.name()) != "user") r.Fail(e, "unexpected element");
        r.Only(e, {"login", "kind", "cert"});
        ProviderUserEntry u;
        u.login = r.Text(e, "login", 12, true);
        u.kind = As<uint32_t>(r.Number(e, "kind", 4, 5, true));
        // The key is read from the parent's attributes before the loop, so the result doesn't
        // depend on where the user stands in the list.
        if (u.kind == 5 && m.providerSslKey.empty()) r.Fail(e, "a kind 5 user needs the server's ssl-key and ssl-cert");
        u.certFile = path(r.Text(e, "cert", 4096, true));
        m.providerUsers.push_back(std::move(u));
    }
}

// Takes the server's own settings: two optional numbers, at most one time zone rule, and the
// replies to extended logins by their kind. Every part may be left out, and the model then keeps
// the value it was created with.
void ReadServer(const Reader& r, const pugi::xml_node& server, MarketModel& m) {
    for (const auto& a : server.attributes()) {
        const std::string_view name = a.name();
        if (name != "second-step" && name != "pipe-status")
            r.Fail(server, "unknown attribute '" + std::string(a.name()) + "'");
    }
    // Read only if the attribute exists, so that a written 0 is told apart from no attribute at
    // all, which leaves the model's field untouched.
    if (server.attribute("second-step")) m.secondStep = As<uint8_t>(r.Number(server, "second-step", 0, 255, true));
    if (server.attribute("pipe-status"))
        m.pipeStatus = As<uint32_t>(r.Number(server, "pipe-status", 0, UINT32_MAX, true));
    bool zoneSeen = false;
    for (const auto& e : server.children()) {
        if (e.type() != pugi::node_element) continue;
        const std::string_view name = e.name();
        if (name == "zone") {
            if (zoneSeen) r.Fail(e, "appears twice");
            zoneSeen = true;
            r.Only(e, {"bias", "standard-bias", "daylight-bias", "daylight-start", "standard-start"});
            // The rule is filled in a local and put in the model as a whole once all its
            // attributes have passed.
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
            // The replies are kept in a map by kind, where a second entry would silently replace
            // the first, so a repeat is refused.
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

// Walks the sections once, filling the lists in file order. Sections that refer to others are only
// noted during the walk and read after it, which lets the file place them anywhere. The model is
// returned only when everything has passed; an error leaves by exception.
MarketModel Read(const Reader& r, const pugi::xml_node& root, const std::string& baseDir) {
    MarketModel m;
    // One table per kind of id, so a market and a board may share a number. Add registers an id
    // and Require checks a reference to one. The tables end with this call: the section readers
    // called from here get the model instead.
    Ids<int> markets(r, "market"), boardTypes(r, "board type"), boards(r, "board"), secTypes(r, "security type"),
        candles(r, "candle kind"), columns(r, "column"), securities(r, "security");
    Ids<int64_t> clients(r, "client");
    // Used only to look up whether a section name is known. The position in this array isn't
    // compared with the position in the file.
    const char* order[] = {"server",       "markets",    "board-types",    "boards",  "security-types", "candle-kinds",
                           "columns",      "securities", "accounts",       "clients", "money",          "market-data",
                           "main-replies", "orders",     "risk-templates", "files",   "providers",      "edp-rates"};
    // The accounts first: the clients name their unions and routing schemes.
    if (const pugi::xml_node accounts = root.child("accounts")) ReadAccounts(r, accounts, m);
    std::set<std::string> seen;
    // These handles stay null until their section is met, and a null pugixml node tests as false,
    // so a section the file doesn't have is skipped at the end.
    pugi::xml_node marketData, orders, money;
    for (const auto& section : root.children()) {
        if (section.type() != pugi::node_element) continue;
        const std::string name = section.name();
        if (std::find(std::begin(order), std::end(order), name) == std::end(order))
            r.Fail(section, "unexpected element");
        // Noted before any section is handled, so a repeat is caught for every kind, including
        // accounts, of which root.child above read only the first.
        if (!seen.insert(name).second) r.Fail(section, "appears twice");
        // The sections with readers of their own leave the loop before the attribute check below,
        // which would refuse attributes such as the second-step of server or the ca of providers.
        if (name == "server") {
            ReadServer(r, section, m);
            continue;
        }
        // Already read ahead of the loop; it passes through here only for the checks on its name
        // and on repeats.
        if (name == "accounts") continue;
        if (name == "providers") {
            ReadProviders(r, section, m, baseDir);
            continue;
        }
        if (name == "risk-templates") {
            ReadRiskTemplates(r, section, m, baseDir);
            continue;
        }
        if (name == "edp-rates") {
            ReadEdpRates(r, section, m);
            continue;
        }
        if (name == "market-data") {
            marketData = section;  // after the securities and lists it refers to
            continue;
        }
        if (name == "orders") {
            orders = section;  // after the securities it names
            continue;
        }
        if (name == "money") {
            money = section;  // after the clients and securities it names
            continue;
        }
        // Among the list sections only markets may carry an attribute, and only flags. On the
        // others the first attribute found is reported as unknown.
        if (name == "markets") {
            for (const auto& a : section.attributes()) {
                if (std::string_view(a.name()) != "flags")
                    r.Fail(section, "unknown attribute '" + std::string(a.name()) + "'");
            }
            m.startupFlags = As<uint16_t>(r.Number(section, "flags", 0, 65535, false));
        } else if (section.first_attribute()) {
            r.Fail(section, "unknown attribute '" + std::string(section.first_attribute().name()) + "'");
        }
        // The lists share one pattern: limit the element's attributes to the known names, fill a
        // fresh record with range-checked values, register its id and append it. The model
        // therefore keeps the order of the file. The range given to Number matches the field's
        // type, so the narrowing by As loses nothing.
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
                // The range stops at 65534 because 65535 can't name a single board: the clear-book
                // event uses it for all of them (kAllBoards).
                x.id = As<uint16_t>(r.Number(e, "id", 0, 65534, true));
                boards.Add(e, x.id);
                x.market = As<uint8_t>(r.Number(e, "market", 0, 254, true));
                // The market must be registered already, and so must the board type below, so both
                // of those lists have to come before the boards in the file.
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
                // The record holds a plain character, so a missing one is stored as the zero
                // character; c[0] is taken only when there is text.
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
                // Any 32-bit number is taken here, negative ones included, but the attribute
                // itself is required.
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
                           "ticker", "snapshot", "price"});
                SecurityRecord x;
                x.id = As<uint16_t>(r.Number(e, "id", 0, 65534, true));
                securities.Add(e, x.id);
                x.code = r.Text(e, "code", 25, true);
                x.name = r.Text(e, "name", 30);
                x.isin = r.Text(e, "isin", 12);
                x.type = As<uint8_t>(r.Number(e, "type", 0, 254, true));
                secTypes.Require(e, "type", x.type);
                x.currency = As<uint8_t>(r.Number(e, "currency", 0, 255, false));
                // Lot and price step start at 1, so a written 0 is refused as out of range.
                x.lot = As<int32_t>(r.Number(e, "lot", 1, INT32_MAX, false, 1));
                x.decimals = As<int32_t>(r.Number(e, "decimals", 0, 9, false));
                x.priceStep = As<int32_t>(r.Number(e, "step", 1, INT32_MAX, false, 1));
                // The list may have any length, and each id in it must belong to a board read
                // earlier. The securities therefore come after both the boards and the security
                // types.
                for (const int64_t b : r.Numbers(e, "boards", 0, 0, 65534)) {
                    boards.Require(e, "boards", static_cast<int>(b));
                    x.boards.push_back(As<uint16_t>(b));
                }
                // Caught here so that every security in the model has at least one board, which
                // code that works by security and board can rely on.
                if (x.boards.empty()) r.Fail(e, "attribute 'boards' names no board");
                x.mic = r.Text(e, "mic", 5);
                x.ticker = r.Text(e, "ticker", 25);
                x.inSnapshot = r.Number(e, "snapshot", 0, 1, false, 1) != 0;
                x.price = As<int32_t>(r.Number(e, "price", INT32_MIN, INT32_MAX, false));
                m.securities.push_back(x);
            });
        } else if (name == "clients") {
            ForEach(r, section, "client", [&](const pugi::xml_node& e) {
                // The reader gets the model because a client names unions and routing schemes from
                // the accounts, which were read before the loop for this purpose. Its id is
                // registered afterwards, from the finished record.
                const ClientRecord x = ReadClient(r, e, m);
                clients.Add(e, x.id);
                m.clients.push_back(x);
            });
        } else if (name == "files") {
            // One set for the whole section: two files can't share an id even if their kinds
            // differ.
            std::set<int64_t> ids;
            ForEach(r, section, "file", [&](const pugi::xml_node& e) {
                r.Only(e, {"kind", "id", "name", "time", "text", "bytes", "description", "block-size", "stop-after",
                           "size", "push"});
                OfferedFile f;
                f.kind = As<uint8_t>(r.Number(e, "kind", 1, 255, true));
                f.id = As<uint32_t>(r.Number(e, "id", 1, INT32_MAX, true));
                if (!ids.insert(f.id).second) r.Fail(e, "repeats id " + std::to_string(f.id));
                f.name = r.Text(e, "name", 256, true);
                f.time = As<uint32_t>(r.Number(e, "time", 0, INT32_MAX, false));
                // Both attributes end up in the same data, and the bytes are appended after the
                // text, so giving both would join them into one content. With neither, the file is
                // offered with empty data.
                if (e.attribute("text") && e.attribute("bytes")) r.Fail(e, "has both 'text' and 'bytes'");
                const std::string text = r.Text(e, "text", kMainReplyMax);
                f.data.assign(text.begin(), text.end());
                for (const int64_t b : r.Numbers(e, "bytes", 0, 0, 255)) f.data.push_back(As<uint8_t>(b));
                f.description = r.Text(e, "description", 256);
                f.blockSize = As<uint32_t>(r.Number(e, "block-size", 1, 60000, false, 4096));
                f.stopAfter = As<uint32_t>(r.Number(e, "stop-after", 0, INT32_MAX, false));
                // Kept separately from the data and not compared with its length, so the file may
                // announce a size other than the one it has.
                f.announcedSize = As<uint32_t>(r.Number(e, "size", 0, UINT32_MAX, false));
                f.push = r.Number(e, "push", 0, 1, false) != 0;
                m.files.push_back(std::move(f));
            });
        } else if (name == "main-replies") {
            ForEach(r, section, "reply", [&](const pugi::xml_node& e) {
                r.Only(e, {"events"});
                const auto bytes = r.Numbers(e, "events", 0, 0, 255);
                // Checked before the bytes are copied: 65000 of them are accepted, 65001 are not.
                // The bytes go into the model as listed, without a check that they form whole
                // events.
                if (bytes.size() > kMainReplyMax)
                    r.Fail(e, "attribute 'events' holds more than " + std::to_string(kMainReplyMax) + " bytes");
                std::vector<uint8_t> reply;
                reply.reserve(bytes.size());
                for (const int64_t b : bytes) reply.push_back(As<uint8_t>(b));
                m.mainReplies.push_back(std::move(reply));
            });
        }
    }
    // By now all lists are in the model, whatever the order in the file, so these readers can look
    // up securities and clients there. The noted nodes are still valid because the document
    // belongs to ParseMarket, which outlives this call.
    if (marketData) ReadMarketData(r, marketData, m);
    if (orders) ReadOrders(r, orders, m);
    if (money) ReadMoney(r, money, m);
    return m;
}

}  // namespace

// The model is assigned only after Read has returned, so on failure the caller's model keeps its
// earlier content and only the error text is set. On success the error text isn't touched. Only
// FileError is turned into a message; any other exception passes on to the caller.
bool ParseMarket(std::string_view xml, MarketModel& model, std::string& error, const std::string& baseDir) {
    const Reader r(xml);
    pugi::xml_document doc;
    // The encoding is fixed to UTF-8 instead of being detected. The default parse options leave
    // comments and processing instructions out of the tree, so the section loops don't meet them.
    // The buffer is copied by the document, and the view needn't end in a zero byte.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        // The parser reports a byte offset, which the reader turns into a line number from the
        // same text.
        error = "line " + std::to_string(r.LineOf(parsed.offset)) + ": not well-formed XML: " + parsed.description();
        return false;
    }
    // A root element surely exists here, as pugixml reports a document without one as a parse
    // failure.
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "test-market") {
        error = "line " + std::to_string(r.LineOf(root.offset_debug())) + ": the root element must be <test-market>";
        return false;
    }
    try {
        if (root.first_attribute())
            r.Fail(root, "unknown attribute '" + std::string(root.first_attribute().name()) + "'");
        model = Read(r, root, baseDir);
        return true;
    } catch (const FileError& e) {
        error = e.what();
        return false;
    }
}

bool LoadMarketFile(const std::string& path, MarketModel& model, std::string& error) {
    // Opened as binary so that line ends aren't translated and the text reaches the parser byte
    // for byte.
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
    // The file's own directory becomes the base for the relative paths inside it. A bare file name
    // has an empty parent path, and those paths then count from the working directory.
    if (!ParseMarket(xml, model, error, std::filesystem::path(path).parent_path().string())) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace testserver

}  // namespace qxa
