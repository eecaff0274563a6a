#include "commands/SecuritySelection.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "cache/stores/CacheStores.h"
#include "cache/stores/TSCache.h"
#include "common/Log.h"
#include "dispatcher/CommandContext.h"

namespace qxa {

namespace {

const char* TextOf(const TiXmlElement* e, const char* child) {
    const TiXmlElement* c = e->FirstChildElement(child);
    return c ? c->GetText() : nullptr;
}

// The market number at the start of the text, as a decimal conversion reads
// it ("12abc" is 12). A market is a byte: a number outside 0..255 names none.
enum class MarketText { Ok, NotANumber, OutOfRange };
MarketText ParseMarket(const char* text, uint8_t& market) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text) return MarketText::NotANumber;
    if (errno == ERANGE || v < 0 || v > 255) return MarketText::OutOfRange;
    market = uint8_t(v);
    return MarketText::Ok;
}

}  // namespace

bool ForEachSecurityByMarketCode(CommandContext& context, const TiXmlElement& command,
                                 const std::function<bool(const CSecurityData&)>& found) {
    for (const TiXmlElement* e = command.FirstChildElement("security"); e; e = e->NextSiblingElement("security")) {
        const char* marketText = TextOf(e, "market");
        const char* code = TextOf(e, "seccode");
        if (!marketText || !code) continue;
        uint8_t market = 0;
        switch (ParseMarket(marketText, market)) {
            case MarketText::NotANumber: context.SendError("Invalid market value"); continue;
            case MarketText::OutOfRange: context.SendError("Market value is out of range"); continue;
            case MarketText::Ok: break;
        }
        const std::optional<CSecurityData> security =
            context.Cache().Read([&](const CacheStores& s) { return s.securities.FindSecurity(market, code); });
        if (!security) {
            const std::string where = std::string(code) + "), market(" + marketText + ")";
            XCLOG(xclog::error) << "Failed to get symbol. seccode(" << where;
            // The client's text spells it so; clients match on it.
            context.SendError("Failed to get symbol. secoode(" + where);
            continue;
        }
        if (!found(*security)) return false;
    }
    return true;
}

std::optional<uint16_t> SecIdOfDigits(const char* digits) {
    const std::string text = digits;
    const size_t first = text.find_first_not_of('0');
    const std::string significant = first == std::string::npos ? "0" : text.substr(first);
    const unsigned long id = significant.size() <= 5 ? std::stoul(significant) : 65535;
    if (id >= 65535) return std::nullopt;
    return static_cast<uint16_t>(id);
}

}  // namespace qxa
