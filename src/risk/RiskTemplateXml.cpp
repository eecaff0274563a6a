// The server's risk template document: a `template` element with the
// template's own flags and coefficients and five optional sections of entries.
// Numbers are read strictly: an attribute whose text is not a number is taken
// as absent and logged, so that bad data never becomes a zero margin rate.
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "common/Log.h"
#include "model/FixedChars.h"
#include "risk/RiskTemplate.h"

namespace qxa {

namespace {

// Lines about bad numbers per template; past them only the count is logged.
constexpr int kBadNumbersLogged = 8;
constexpr std::size_t kLoggedTextMax = 40;

// The position in this table is the index ReadCoefficients passes to Set, so the order must stay
// that of the coefficient indexes.
constexpr const char* kCoefficientNames[kCoefCount] = {"long",   "short",   "long_x",   "short_x", "Rlong",
                                                       "Rshort", "Rlong_x", "Rshort_x", "W"};
constexpr std::pair<const char*, uint8_t> kFlagNames[] = {{"tradeable", kFlagTradeable},
                                                          {"marketable", kFlagMarketable},
                                                          {"shortable", kFlagShortable},
                                                          {"longable", kFlagLongable}};

// The text without blanks at both ends; blank or empty text gives an empty view, which both
// parsers refuse.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\r\n";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// A leading '+' is allowed before a digit or a point, as in any decimal text.
std::string_view Unsigned(std::string_view text) {
    // std::from_chars takes no leading '+', so it is removed here. Checking the next character
    // keeps "+-5" whole, and it is then refused instead of being read as -5.
    if (text.size() > 1 && text[0] == '+' && (std::isdigit(static_cast<unsigned char>(text[1])) || text[1] == '.'))
        return text.substr(1);
    return text;
}

std::optional<double> ParseDecimal(std::string_view text) {
    text = Unsigned(Trimmed(text));
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // All the text must be consumed, so "12abc" and "1,5" give nothing rather than 12 and 1.
    // from_chars also accepts "inf" and "nan", which the isfinite test turns away.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Whole numbers only: "12.0" stops at the point and is refused, as is "3000000000", which does not
// fit 32 bits.
std::optional<int32_t> ParseInteger(std::string_view text) {
    text = Unsigned(Trimmed(text));
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// round(value x 10000), halves away from zero, when it fits 32 bits.
std::optional<int32_t> TenThousandths(double value) {
    const double scaled = std::round(value * 10000.0);
    // Both limits are exact as doubles, so this test is precise. It must come before the cast,
    // which is undefined for a value out of range; a product that overflowed to infinity is
    // refused here too.
    if (scaled < std::numeric_limits<int32_t>::min() || scaled > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(scaled);
}

std::string Cut(std::string_view text, std::size_t max) { return std::string(text.substr(0, max)); }

// One pass over one template element. Each entry is built in a local and stored only once its key
// has been read, so a skipped entry leaves nothing behind in the template.
class Reader {
public:
    Reader(CRiskTemplate& t, const SecurityIdLookup& lookup) : m_t(t), m_lookup(lookup) {}

    void ReadAll(const pugi::xml_node& root) {
        // The name comes first because each warning about a bad number quotes it.
        m_t.m_name = root.attribute("name").value();
        // Must precede the currencies: ReadCurrency hands m_minRatio to DeriveExtended. When the
        // attribute is absent, the value already in the template is used.
        if (auto ratio = Decimal(root, "min_ratio")) m_t.m_minRatio = *ratio;
        ReadFlags(root, m_t.m_flags);
        ReadCoefficients(root, m_t.m_coefficients, false);
        // A missing section is a null node in pugixml with no children, so its loop simply does
        // not run.
        for (const pugi::xml_node& e : root.child("curr-rates").children("cur")) ReadCurrency(e);
        for (const pugi::xml_node& e : root.child("underlying-assets").children("BA")) ReadAsset(e);
        for (const pugi::xml_node& e : root.child("market-defaults").children("market")) ReadMarket(e);
        for (const pugi::xml_node& e : root.child("instrclass-defaults").children("class")) ReadClass(e);
        for (const pugi::xml_node& e : root.child("instruments").children("instr")) ReadInstrument(e);
        if (m_bad > kBadNumbersLogged)
            XCLOG(xclog::warning) << "Risk template \"" << LoggedName() << "\": " << m_bad
                                  << " attributes in all were not numbers and were taken as absent";
    }

private:
    std::string LoggedName() const { return Cut(m_t.m_name, kLoggedTextMax); }

    void Bad(const pugi::xml_node& e, const pugi::xml_attribute& a, const char* what) {
        // Counts before testing, so the first 8 are logged in full and the ninth onwards only
        // raise the total that ReadAll reports at the end.
        if (++m_bad > kBadNumbersLogged) return;
        XCLOG(xclog::warning) << "Risk template \"" << LoggedName() << "\": attribute " << a.name() << "=\""
                              << Cut(a.value(), kLoggedTextMax) << "\" of <" << e.name() << "> is not " << what
                              << "; taken as absent";
    }

    // The attribute's number; nullopt when absent or not a number (logged).
    std::optional<double> Decimal(const pugi::xml_node& e, const char* name) {
        const pugi::xml_attribute a = e.attribute(name);
        if (!a) return std::nullopt;
        const std::optional<double> value = ParseDecimal(a.value());
        if (!value) Bad(e, a, "a number");
        return value;
    }

    // A key attribute: its low 8 bits; `fallback` when absent; nullopt (the
    // entry is skipped) when not an integer, rather than filing the entry
    // under a market it does not name.
    std::optional<uint8_t> Byte(const pugi::xml_node& e, const char* name, uint8_t fallback) {
        const pugi::xml_attribute a = e.attribute(name);
        if (!a) return fallback;
        const std::optional<int32_t> value = ParseInteger(a.value());
        if (!value) {
            Bad(e, a, "an integer; entry skipped, its key");
            return std::nullopt;
        }
        // For example, 257 is filed under 1 and -1 under 255.
        return static_cast<uint8_t>(*value & 0xFF);
    }

    static void ReadFlags(const pugi::xml_node& e, CRiskFlags& flags) {
        flags = CRiskFlags{};
        for (const auto& [name, bit] : kFlagNames) {
            const pugi::xml_attribute a = e.attribute(name);
            // Only the exact text "1" counts as on; "true" or " 1" is given as off. An absent
            // attribute does not reach Give at all.
            if (a) flags.Give(bit, std::string_view(a.value()) == "1");
        }
    }

    // Percent values; an absent one leaves its value and bit alone.
    void ReadCoefficients(const pugi::xml_node& e, CRiskCoefficients& c, bool withMinPrice) {
        for (std::size_t i = 0; i < kCoefCount; ++i) {
            // 25 in the document is kept as 0.25.
            if (auto value = Decimal(e, kCoefficientNames[i])) c.Set(i, *value * 0.01);
        }
        // Unlike the coefficients, the minimum price is written even when absent, as 0.
        if (withMinPrice) c.m_minPrice = Decimal(e, "minprice").value_or(0.0);
    }

    // Factors are kept to four decimals: 1.23456 becomes 12346 and then 1.2346. An absent or bad
    // one counts as 1.0, and all four mask bits are set either way.
    void ReadMultipliers(const pugi::xml_node& e, CRiskMultipliers& k) {
        const auto factor = [&](const char* name) {
            const std::optional<double> value = Decimal(e, name);
            if (!value) return 1.0;
            return std::round(*value * 10000.0) * 0.0001;
        };
        k.m_kLong = factor("k_long");
        k.m_kShort = factor("k_short");
        k.m_kLongX = factor("k_long_x");
        k.m_kShortX = factor("k_short_x");
        k.m_mask = kKLong | kKShort | kKLongX | kKShortX;
    }

    void ReadCurrency(const pugi::xml_node& e) {
        const pugi::xml_attribute code = e.attribute("code");
        if (!code) return;
        CRiskCurrencyEntry entry;
        if (const pugi::xml_attribute ba = e.attribute("BA")) SetFixedChars(entry.m_ba, ba.value());
        ReadCoefficients(e, entry.m_coefficients, false);
        entry.m_coefficients.DeriveExtended(m_t.m_minRatio);
        // A repeated code replaces the earlier entry whole; codes that differ only past the cut
        // share one key.
        m_t.m_currencies[Cut(code.value(), kRiskCurrencyCodeSize - 1)] = entry;
    }

    void ReadAsset(const pugi::xml_node& e) {
        const pugi::xml_attribute code = e.attribute("code");
        if (!code) return;
        const std::string key = Cut(code.value(), kRiskAssetCodeSize - 1);
        CRiskAssetEntry entry;
        if (const pugi::xml_attribute a = e.attribute("name")) SetFixedChars(entry.m_name, a.value());
        if (const pugi::xml_attribute a = e.attribute("eng")) SetFixedChars(entry.m_eng, a.value());
        if (const pugi::xml_attribute a = e.attribute("cur")) {
            const std::string_view cur = a.value();
            // Both codes of the rouble end up as RUR, so one currency is not kept under two names.
            SetFixedChars(entry.m_cur, cur == "RUB" ? std::string_view("RUR") : cur);
        }
        entry.m_k = kRiskDefaultK;
        if (const pugi::xml_attribute a = e.attribute("K")) {
            // Parsed here and not through Decimal, because a number too large for 32 bits once
            // scaled must be logged as well; either failure leaves the default. 0.5 is stored as
            // 5000.
            const std::optional<double> k = ParseDecimal(a.value());
            const std::optional<int32_t> scaled = k ? TenThousandths(*k) : std::nullopt;
            if (scaled)
                entry.m_k = *scaled;
            else
                Bad(e, a, "a number of 32 bits");
        }
        // A repeated code keeps the id it first got, while its other fields are replaced below. A
        // new code takes the count of ids so far plus one, so from an empty table distinct codes
        // number 1, 2, 3 without gaps.
        const auto known = m_t.m_assets.find(key);
        if (known != m_t.m_assets.end()) {
            entry.m_id = known->second.m_id;
        } else {
            entry.m_id = static_cast<int32_t>(m_t.m_assetCodes.size()) + 1;
            m_t.m_assetCodes[entry.m_id] = key;
        }
        m_t.m_assets[key] = entry;
    }

    void ReadMarket(const pugi::xml_node& e) {
        // Tested before Byte, whose fallback would otherwise file an entry without an id under
        // market 0.
        if (!e.attribute("id")) return;
        const std::optional<uint8_t> id = Byte(e, "id", 0);
        if (!id) return;
        CRiskMarketEntry entry;
        ReadFlags(e, entry.m_flags);
        ReadCoefficients(e, entry.m_coefficients, false);
        ReadMultipliers(e, entry.m_k);
        m_t.m_markets[*id] = entry;
    }

    void ReadClass(const pugi::xml_node& e) {
        CRiskClassKey key;
        // pugixml gives an empty string for an absent attribute, so the first character is then
        // the terminator and the letter is 0.
        key.m_letter = e.attribute("letter").value()[0];
        const std::optional<uint8_t> market = Byte(e, "mkt", kRiskAnyMarket);
        if (!market) return;
        key.m_market = *market;
        CRiskClassEntry entry;
        ReadFlags(e, entry.m_flags);
        ReadCoefficients(e, entry.m_coefficients, false);
        m_t.m_classes[key] = entry;
    }

    void ReadInstrument(const pugi::xml_node& e) {
        CRiskInstrumentKey key;
        const std::optional<uint8_t> market = Byte(e, "mkt", 0);
        if (!market) return;
        key.m_market = *market;
        SetFixedChars(key.m_seccode, e.attribute("seccode").value());
        CRiskInstrumentEntry entry;
        if (const pugi::xml_attribute ba = e.attribute("BA")) SetFixedChars(entry.m_ba, ba.value());
        ReadFlags(e, entry.m_flags);
        ReadCoefficients(e, entry.m_coefficients, true);
        // Looks up the code as stored in the key, after any cut, so the lookup and m_pending use
        // the same text. With no lookup function, each entry goes to m_pending.
        const std::optional<uint16_t> secid =
            m_lookup ? m_lookup(key.m_market, FixedCharsView(key.m_seccode)) : std::nullopt;
        if (secid)
            m_t.m_instruments[*secid] = entry;
        else
            m_t.m_pending[key] = entry;
    }

    CRiskTemplate& m_t;
    const SecurityIdLookup& m_lookup;
    int m_bad = 0;
};

}  // namespace

CRiskTemplate::Read CRiskTemplate::LoadFromXml(std::string_view text, const SecurityIdLookup& lookup) {
    Read read;
    pugi::xml_document doc;
    // As UTF-8, which pugixml leaves byte for byte: the server's texts are
    // Windows-1251 and stay so.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
    if (!parsed) {
        read.error = std::string("the XML does not parse: ") + parsed.description() + " at offset " +
                     std::to_string(parsed.offset);
        return read;
    }
    // This is the first element, so a declaration kept by parse_declaration is passed over.
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "template") {
        read.error = "the document has no template element";
        return read;
    }
    // Past this point a bad number no longer fails the load: it is logged and left out, and ok is
    // still set.
    Reader(read.risk, lookup).ReadAll(root);
    read.ok = true;
    return read;
}

}  // namespace qxa
