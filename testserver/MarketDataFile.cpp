/*
 * Turns the market data section of the scripted market's XML into the records of
 * MarketModel::marketData. Section walks the child elements in file order and hands each to the
 * method for its name, which checks the attributes, builds one record and stores it. Securities,
 * boards, columns, security types and candle kinds are looked up in the same model, so they have
 * to be filled in before this section is read. Marks kept during the walk catch repeated books and
 * quotations, and trades or candles that run backwards. The code relies on Reader::Fail not
 * returning.
 */
#include "testserver/MarketDataFile.h"

#include <map>
#include <tuple>

#include "testserver/TradeDate.h"

namespace qxa {

namespace testserver {

namespace marketfile {

namespace {

constexpr int64_t kPrice32 = INT32_MAX;
constexpr size_t kLinesPerSide = 256;
constexpr uint8_t kYieldFlag = 1;         // of a security type's last byte  // line numbers are one byte
constexpr int64_t kFirstCandleIndex = 4;  // time indexes 0 to 3 would read as the end of a history event

// The element's attributes must all be among `known`; children are the caller's.
void Attributes(const Reader& r, const pugi::xml_node& node, std::initializer_list<const char*> known) {
    // A misspelt name fails here instead of passing for an absent attribute: every-poll would
    // otherwise leave the ticker at its default of 1.
    for (const auto& a : node.attributes()) {
        const std::string_view name = a.name();
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return name == k; }))
            r.Fail(node, "unknown attribute '" + std::string(name) + "'");
    }
}

// Holds the state of one pass over the section. m_m and m_d refer to the same model: the first is
// read only and serves the lookups, the second is its marketData and receives the records.
class Section {
public:
    Section(const Reader& r, MarketModel& m) : m_r(r), m_m(m), m_d(m.marketData) {}

    void Read(const pugi::xml_node& section) {
        Attributes(m_r, section, {"trade-date"});
        // A missing attribute leaves tradeDate untouched, while one that doesn't parse is an
        // error, so a slip in the date can't pass for a file without a day.
        if (const pugi::xml_attribute date = section.attribute("trade-date")) {
            m_d.tradeDate = ParseTradeDate(date.value());
            if (!m_d.tradeDate) m_r.Fail(section, "attribute 'trade-date' is not a date YYYY-MM-DD");
        }
        for (const auto& e : section.children()) {
            // Comments and text are nodes too; only elements are judged by name.
            if (e.type() != pugi::node_element) continue;
            const std::string_view name = e.name();
            if (name == "ticker") {
                Ticker(e);
            } else if (name == "book") {
                Book(e);
            } else if (name == "quotations") {
                Quotations(e);
            } else if (name == "trade") {
                Trade(e);
            } else if (name == "candle") {
                Candle(e);
            } else if (name == "attribute") {
                Attribute(e);
            } else if (name == "sec-param") {
                SecParam(e);
            } else {
                m_r.Fail(e, "unexpected element");
            }
        }
    }

private:
    // The reference points into the model's own list, which this class only reads. The lookup ends
    // in Fail, so callers can use the result without a test.
    const SecurityRecord& Security(const pugi::xml_node& e) const {
        const auto id = As<uint16_t>(m_r.Number(e, "security", 0, 65534, true));
        for (const SecurityRecord& s : m_m.securities)
            if (s.id == id) return s;
        m_r.Fail(e, "attribute 'security' names no security " + std::to_string(id));
    }

    // A board the security trades on.
    uint16_t Board(const pugi::xml_node& e, const SecurityRecord& s, const char* name = "board") const {
        // The board must be in this security's own list, not just known to the market, so no
        // record lands on a board its security doesn't trade on.
        const auto board = As<uint16_t>(m_r.Number(e, name, 0, 65534, true));
        if (std::find(s.boards.begin(), s.boards.end(), board) == s.boards.end())
            m_r.Fail(e, std::string("attribute '") + name + "': security " + std::to_string(s.id) + " has no board " +
                            std::to_string(board));
        return board;
    }

    // Keeps absent apart from zero: a missing attribute gives nullopt, while deposit1 of 0 gives a
    // value that is present.
    std::optional<int32_t> Optional32(const pugi::xml_node& e, const char* name) const {
        if (!e.attribute(name)) return std::nullopt;
        return As<int32_t>(m_r.Number(e, name, INT32_MIN, INT32_MAX, true));
    }

    // Empty text gives 0, which a trade record takes as not sent. An empty allowed list lets any
    // character through, as for a trade's period.
    char Char(const pugi::xml_node& e, const char* name, std::string_view allowed) const {
        const std::string c = m_r.Text(e, name, 1);
        if (c.empty()) return 0;
        if (!allowed.empty() && allowed.find(c[0]) == std::string_view::npos)
            m_r.Fail(e, std::string("attribute '") + name + "' must be one of " + std::string(allowed));
        return c[0];
    }

    void Ticker(const pugi::xml_node& e) {
        Attributes(m_r, e, {"seed", "every-polls", "start-time", "last", "bid", "offer", "volume"});
        if (m_d.ticker) m_r.Fail(e, "appears twice");
        TickerRecord t;
        t.seed = As<uint32_t>(m_r.Number(e, "seed", 0, UINT32_MAX, true));
        t.everyPolls = As<uint32_t>(m_r.Number(e, "every-polls", 1, 1000000, false, 1));
        // `start-time` is taken from older files and not used: the ticker's trades
        // are the books', at the server's clock.
        m_r.Number(e, "start-time", 1, INT32_MAX, false, 1);
        // An id has to lie in 0 to 63 and also name a column of the model. A parameter left out
        // stays nullopt, so the generated statistics don't fill it.
        auto param = [&](const char* name) -> std::optional<uint8_t> {
            if (!e.attribute(name)) return std::nullopt;
            return Column(e, name, m_r.Number(e, name, 0, 63, true));
        };
        t.last = param("last");
        t.bid = param("bid");
        t.offer = param("offer");
        t.volume = param("volume");
        m_d.ticker = t;
    }

    // The id is compared in 64 bits and narrowed only after a match; both callers have held it to
    // 0 to 63 by then.
    uint8_t Column(const pugi::xml_node& e, const std::string& what, int64_t id) const {
        for (const ColumnRecord& c : m_m.columns)
            if (c.id == id) return As<uint8_t>(id);
        m_r.Fail(e, "attribute '" + what + "' names no column " + std::to_string(id));
    }

    // Levels are stored in the order of the file, bids and asks in one list told apart by their
    // ask flag. A book without levels is accepted.
    void Book(const pugi::xml_node& e) {
        Attributes(m_r, e, {"security", "board", "form"});
        BookRecord b;
        const SecurityRecord& s = Security(e);
        b.security = s.id;
        b.board = Board(e, s);
        const std::string form = e.attribute("form") ? e.attribute("form").value() : "levels";
        if (form == "lines") {
            b.form = BookForm::Lines;
            // Board has already found b.board in this list, so front() has an element to return.
            if (b.board != s.boards.front()) m_r.Fail(e, "a book of lines is the primary board's");
        } else if (form != "levels") {
            m_r.Fail(e, "attribute 'form' must be levels or lines");
        }
        // Levels carry a yield when the security's type says its prices are quoted with one.
        for (const SecTypeRecord& t : m_m.secTypes)
            if (t.id == s.type) b.withYield = (t.lastByte & kYieldFlag) != 0;
        // The form is not part of the key: one board can't have both a book of levels and a book
        // of lines.
        if (!m_books.insert({b.security, b.board}).second) m_r.Fail(e, "repeats the book of its security and board");
        size_t count[2] = {0, 0};
        // Keyed by side and price, so a bid and an ask may share a price while two bids at 100 may
        // not. Only the levels form is held to this; numbered lines may repeat a price.
        std::set<std::pair<bool, int32_t>> prices;
        for (const auto& l : e.children()) {
            if (l.type() != pugi::node_element) continue;
            const std::string_view name = l.name();
            if (name != "bid" && name != "ask") m_r.Fail(l, "unexpected element (<bid> or <ask> expected)");
            if (b.form == BookForm::Lines) {
                // Only a line may name its source. On a level the attribute fails as unknown, so
                // the read of source further down finds none there.
                Attributes(m_r, l, {"price", "quantity", "yield", "source"});
            } else {
                Attributes(m_r, l, {"price", "quantity", "yield"});
            }
            BookLevel level;
            level.ask = name == "ask";
            level.price = As<int32_t>(m_r.Number(l, "price", 1, kPrice32, true));
            level.quantity = As<int32_t>(m_r.Number(l, "quantity", 1, INT32_MAX, true));
            level.yield = As<int32_t>(m_r.Number(l, "yield", INT32_MIN, INT32_MAX, false));
            level.source = m_r.Text(l, "source", 4);
            if (b.form == BookForm::Levels && !prices.insert({level.ask, level.price}).second)
                m_r.Fail(l, "repeats a price of its side");
            // The count rises before the test, so the 256th line of a side passes and the 257th
            // fails: numbers 0 to 255 are all that one byte holds.
            if (++count[level.ask ? 1 : 0] > kLinesPerSide) m_r.Fail(l, "a side holds at most 256 lines");
            b.levels.push_back(level);
        }
        m_d.books.push_back(std::move(b));
    }

    // Example: values of "7:250,3:100" becomes the words 7:250 and 3:100, and is stored as (3,
    // 100), (7, 250). Commas and white space separate alike, and an empty list gives a record
    // without values.
    void Quotations(const pugi::xml_node& e) {
        m_r.Only(e, {"security", "board", "values"});
        QuotationRecord q;
        const SecurityRecord& s = Security(e);
        q.security = s.id;
        q.board = Board(e, s);
        if (!m_quotations.insert({q.security, q.board}).second)
            m_r.Fail(e, "repeats the quotations of its security and board");
        std::string text = e.attribute("values").value();
        std::replace(text.begin(), text.end(), ',', ' ');
        std::istringstream words(text);
        std::string word;
        // The map does two jobs: it puts the ids in the ascending order QuotationRecord asks for,
        // and its emplace shows a repeated id.
        std::map<uint8_t, int32_t> values;
        while (words >> word) {
            const size_t colon = word.find(':');
            int64_t id = 0, value = 0;
            // The tests depend on their order: the colon has to exist before the word is split at
            // it, and both numbers have to parse before their ranges mean anything. A word such as
            // 12 fails on the first test.
            if (colon == std::string::npos || !Reader::ParseNumber(word.substr(0, colon), id) ||
                !Reader::ParseNumber(word.substr(colon + 1), value) || id < 0 || id > 63 || value < INT32_MIN ||
                value > INT32_MAX)
                m_r.Fail(e, "attribute 'values': '" + word + "' is not id:value (id 0 to 63, a 32-bit value)");
            if (!values.emplace(Column(e, "values", id), As<int32_t>(value)).second)
                m_r.Fail(e, "attribute 'values' repeats id " + std::to_string(id));
        }
        q.values.assign(values.begin(), values.end());
        m_d.quotations.push_back(std::move(q));
    }

    void Trade(const pugi::xml_node& e) {
        m_r.Only(
            e, {"security", "board", "no", "time", "price", "quantity", "side", "period", "oi", "ms", "code", "deal"});
        TradeRecord t;
        const SecurityRecord& s = Security(e);
        t.security = s.id;
        t.board = Board(e, s);
        t.number = m_r.Number(e, "no", 1, INT64_MAX, true);
        t.time = As<int32_t>(m_r.Number(e, "time", 0, INT32_MAX, true));
        // Unlike a book level's price, which starts at 1, a trade's may be zero or negative.
        t.price = As<int32_t>(m_r.Number(e, "price", INT32_MIN, INT32_MAX, true));
        t.quantity = As<int32_t>(m_r.Number(e, "quantity", 1, INT32_MAX, true));
        t.side = Char(e, "side", "BS");
        t.period = Char(e, "period", "");
        t.openInterest = Optional32(e, "oi");
        if (e.attribute("ms")) t.milliseconds = As<uint16_t>(m_r.Number(e, "ms", 0, 999, true));
        t.code = m_r.Text(e, "code", 12);
        t.deal = As<uint8_t>(m_r.Number(e, "deal", 0, 2, false));
        // The tape of a board runs forward; deals are answered apart.
        if (t.deal == 0) {
            // A new entry is 0 and numbers start at 1, so the first trade of a board passes.
            // Numbers may skip but not repeat: 5, 9, 12 is read, 5, 9, 9 fails. Each pair of
            // security and board counts for itself, and a deal neither is checked nor moves the
            // mark.
            int64_t& last = m_lastTrade[{t.security, t.board}];
            if (t.number <= last) m_r.Fail(e, "trade numbers of a board must rise");
            last = t.number;
        }
        m_d.trades.push_back(std::move(t));
    }

    void Candle(const pugi::xml_node& e) {
        m_r.Only(e, {"security", "board", "kind", "time", "open", "high", "low", "close", "trades", "volume", "oi"});
        CandleRecord c;
        const SecurityRecord& s = Security(e);
        c.security = s.id;
        c.board = Board(e, s);
        c.kind = As<uint8_t>(m_r.Number(e, "kind", 0, 254, true));
        const CandleKindRecord* kind = nullptr;
        for (const CandleKindRecord& k : m_m.candleKinds)
            if (k.id == c.kind) kind = &k;
        if (!kind) m_r.Fail(e, "attribute 'kind' names no candle kind " + std::to_string(c.kind));
        // Has to stay ahead of the remainder and the division below, which a period of zero would
        // break.
        if (kind->period <= 0) m_r.Fail(e, "its candle kind has no period");
        c.time = As<int32_t>(m_r.Number(e, "time", 0, INT32_MAX, true));
        // Summed in 64 bits, since a time near INT32_MAX plus the kind's shift could pass the
        // 32-bit range. With a period of 300 and a shift of 0, time 1200 has index 4 and passes,
        // 900 has index 3 and fails, and 1250 fails for not being at a start.
        const int64_t shifted = int64_t{c.time} + kind->second;
        if (shifted % kind->period != 0) m_r.Fail(e, "attribute 'time' is not at the start of a candle of its kind");
        if (shifted / kind->period < kFirstCandleIndex) m_r.Fail(e, "attribute 'time' is before the fourth candle");
        c.open = As<int32_t>(m_r.Number(e, "open", INT32_MIN, INT32_MAX, true));
        // High, low and close each fall back to the open, so a candle with an open alone is flat.
        // One that moves must name its extremes: open 100 and close 105 without a high gives high
        // 100, which the check below refuses.
        c.high = As<int32_t>(m_r.Number(e, "high", INT32_MIN, INT32_MAX, false, c.open));
        c.low = As<int32_t>(m_r.Number(e, "low", INT32_MIN, INT32_MAX, false, c.open));
        c.close = As<int32_t>(m_r.Number(e, "close", INT32_MIN, INT32_MAX, false, c.open));
        if (c.high < std::max({c.open, c.close, c.low}) || c.low > std::min(c.open, c.close))
            m_r.Fail(e, "high and low must hold the open and the close");
        c.trades = As<int32_t>(m_r.Number(e, "trades", 0, INT32_MAX, false));
        c.volume = As<int32_t>(m_r.Number(e, "volume", 0, INT32_MAX, false));
        c.openInterest = Optional32(e, "oi");
        // The kind is part of the key, so candles of different kinds on one board may be mixed in
        // the file; only within one kind must the times rise. Gaps between them are allowed.
        int64_t& last = m_lastCandle[{c.security, c.board, c.kind}];
        if (last != 0 && c.time <= last) m_r.Fail(e, "candle times of a board and kind must rise");
        last = c.time;
        m_d.candles.push_back(c);
    }

    void Attribute(const pugi::xml_node& e) {
        m_r.Only(e, {"security", "event", "value", "second", "text", "wrapped"});
        AttributeRecord a;
        a.security = Security(e).id;
        a.event = As<uint8_t>(m_r.Number(e, "event", 0, 255, true));
        a.wrapped = m_r.Number(e, "wrapped", 0, 1, false) != 0;
        // The event decides which attributes are required and how wide the value may be: a signed
        // 32-bit number for 10, one byte for 11 to 14 and 56, a text for 67, two 64-bit numbers
        // for 78.
        switch (a.event) {
            case 10: a.value = m_r.Number(e, "value", INT32_MIN, INT32_MAX, true); break;
            case 11:
            case 12:
            case 13:
            case 14:
            case 56: a.value = m_r.Number(e, "value", 0, 255, true); break;
            case 67: a.text = m_r.Text(e, "text", 13, true); break;
            case 78:
                a.value = m_r.Number(e, "value", INT64_MIN + 1, INT64_MAX, true);
                a.second = m_r.Number(e, "second", INT64_MIN + 1, INT64_MAX, true);
                break;
            default: m_r.Fail(e, "attribute 'event' must be 10 to 14, 56, 67 or 78");
        }
        // An attribute that the event has no use for is an error, so that a value written for the
        // wrong event isn't silently lost.
        const bool wantsText = a.event == 67, wantsSecond = a.event == 78;
        if (!wantsText && e.attribute("text")) m_r.Fail(e, "attribute 'text' belongs to event 67");
        if (!wantsSecond && e.attribute("second")) m_r.Fail(e, "attribute 'second' belongs to event 78");
        if (wantsText && e.attribute("value")) m_r.Fail(e, "event 67 carries a text, not a value");
        m_d.attributes.push_back(std::move(a));
    }

    // Each attribute present fills its optional and so sets a mask bit of the event; absent ones
    // stay unset and leave that parameter unchanged.
    void SecParam(const pugi::xml_node& e) {
        m_r.Only(e, {"security", "deposit1", "deposit2", "deposit3", "board", "point-cost", "min-price", "max-price",
                     "prev-close", "base-coefficient", "rate1", "rate2", "percent1", "percent2", "short-sale", "margin",
                     "wrapped"});
        SecParamRecord p;
        const SecurityRecord& s = Security(e);
        p.security = s.id;
        p.wrapped = m_r.Number(e, "wrapped", 0, 1, false) != 0;
        p.deposit1 = Optional32(e, "deposit1");
        p.deposit2 = Optional32(e, "deposit2");
        p.deposit3 = Optional32(e, "deposit3");
        if (e.attribute("board") || e.attribute("point-cost")) {
            // The two share one mask bit and one field, so half of the pair could not be sent.
            if (!e.attribute("board") || !e.attribute("point-cost"))
                m_r.Fail(e, "attributes 'board' and 'point-cost' go together");
            p.pointCost = std::make_pair(Board(e, s), m_r.Decimal(e, "point-cost"));
        }
        p.minPrice = Optional32(e, "min-price");
        p.maxPrice = Optional32(e, "max-price");
        p.previousClose = Optional32(e, "prev-close");
        if (e.attribute("base-coefficient"))
            p.baseCoefficient = As<uint16_t>(m_r.Number(e, "base-coefficient", 0, 65535, true));
        if (e.attribute("rate1")) p.rate1 = m_r.Decimal(e, "rate1");
        if (e.attribute("rate2")) p.rate2 = m_r.Decimal(e, "rate2");
        if (e.attribute("percent1") || e.attribute("percent2")) {
            if (!e.attribute("percent1") || !e.attribute("percent2"))
                m_r.Fail(e, "attributes 'percent1' and 'percent2' go together");
            p.percentages = std::make_pair(As<uint8_t>(m_r.Number(e, "percent1", 0, 255, true)),
                                           As<uint8_t>(m_r.Number(e, "percent2", 0, 255, true)));
        }
        if (e.attribute("short-sale")) p.shortSale = As<uint8_t>(m_r.Number(e, "short-sale", 0, 255, true));
        if (e.attribute("margin")) p.margin = As<uint8_t>(m_r.Number(e, "margin", 0, 255, true));
        // The optionals are tested for presence, not value: deposit1 of 0 counts as a change. The
        // wrapped flag doesn't count, so an element with only security and wrapped fails.
        const bool any = p.deposit1 || p.deposit2 || p.deposit3 || p.pointCost || p.minPrice || p.maxPrice ||
                         p.previousClose || p.baseCoefficient || p.rate1 || p.rate2 || p.percentages || p.shortSale ||
                         p.margin;
        if (!any) m_r.Fail(e, "changes no parameter");
        m_d.secParams.push_back(std::move(p));
    }

    const Reader& m_r;
    const MarketModel& m_m;
    MarketData& m_d;
    std::set<std::pair<uint16_t, uint16_t>> m_books, m_quotations;
    // The last trade number read per security and board, and below it the last candle time per
    // security, board and kind.
    std::map<std::pair<uint16_t, uint16_t>, int64_t> m_lastTrade;
    std::map<std::tuple<uint16_t, uint16_t, uint8_t>, int64_t> m_lastCandle;
};

}  // namespace

// The Section lives for this one call, so its marks for repeats and order start empty each time,
// while the records are added to what the model already holds.
void ReadMarketData(const Reader& r, const pugi::xml_node& section, MarketModel& m) { Section(r, m).Read(section); }

}  // namespace marketfile

}  // namespace testserver

}  // namespace qxa
