#include "commands/SecuritiesCommands.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "cache/TSCache.h"
#include "commands/CommandValues.h"
#include "common/Log.h"
#include "dispatcher/CommandContext.h"
#include "dispatcher/PostedCommands.h"
#include "output/SecuritiesMessages.h"
#include "tradeclient/SecSpecRequest.h"
#include "tradeclient/TSClient.h"

namespace qxa {

namespace {

const char* TextOf(const TiXmlElement* e, const char* child) {
    const TiXmlElement* c = e->FirstChildElement(child);
    return c ? c->GetText() : nullptr;
}

void LogError(const std::string& text) noexcept {
    try {
        xclog::Log(xclog::error, text);
    } catch (...) {
    }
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

// Sends the details of a held security, asking the server for them first
// when the record lacks them; false (with an `error` message) when that fails.
bool SendSecInfo(CommandContext& dsp, uint16_t secid, const std::string& secidText) {
    try {
        std::optional<CSecurityData> security =
            dsp.Cache().Read([&](const CacheStores& s) { return s.securities.GetSecurityData(secid); });
        if (!security) throw std::runtime_error("the security is no longer held");
        if (security->m_specReceived == 0) {
            std::optional<std::vector<uint16_t>> result;
            try {
                result = GetSecSpec(dsp.TradeClient(), {secid});
            } catch (const std::exception&) {
                throw;
            } catch (...) {
                throw std::runtime_error("GetSecSpec exception");
            }
            security = dsp.Cache().Read([&](const CacheStores& s) { return s.securities.GetSecurityData(secid); });
            if (!security) throw std::runtime_error("the security is no longer held");
            if (!result && security->m_specReceived == 0) throw std::runtime_error("GetSecSpec returned null");
        }
        dsp.SendToClient(WriteSecInfoMessage(*security, secidText));
        return true;
    } catch (const std::exception& e) {
        LogError(std::string("Failed to get symbol specification: ") + e.what());
        dsp.SendError("Failed to get symbol specification");
        return false;
    }
}

}  // namespace

bool GetSecuritiesCommand(CommandContext& context, TiXmlElement&, std::string& output) {
    if (context.Post(GETSECS, 0)) return true;
    output = "The request for the securities could not be queued.";
    return false;
}

bool GetSecuritiesInfoCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    CommandContext& dsp = context;
    bool found = false;
    for (TiXmlElement* e = command.FirstChildElement("security"); e; e = e->NextSiblingElement("security")) {
        const char* marketText = TextOf(e, "market");
        const char* code = TextOf(e, "seccode");
        if (!marketText || !code) continue;
        uint8_t market = 0;
        switch (ParseMarket(marketText, market)) {
            case MarketText::NotANumber: dsp.SendError("Invalid market value"); continue;
            case MarketText::OutOfRange: dsp.SendError("Market value is out of range"); continue;
            case MarketText::Ok: break;
        }
        const std::optional<CSecurityData> security =
            dsp.Cache().Read([&](const CacheStores& s) { return s.securities.FindSecurity(market, code); });
        if (!security) {
            const std::string where = std::string(code) + "), market(" + marketText + ")";
            LogError("Failed to get symbol. seccode(" + where);
            // The client's text spells it so; clients match on it.
            dsp.SendError("Failed to get symbol. secoode(" + where);
            continue;
        }
        if (!SendSecInfo(dsp, security->m_wSymbol, std::to_string(security->m_wSymbol))) return false;
        found = true;
    }
    const TiXmlElement* firstSecid = command.FirstChildElement("secid");
    if (!firstSecid && !found) {
        output = "'secid' or 'seccode' and 'market' elements not found";
        return false;
    }
    for (const TiXmlElement* e = firstSecid; e; e = e->NextSiblingElement("secid")) {
        const char* text = e->GetText();
        if (!text) {
            output = "'secid' is absent.";
            return false;
        }
        if (!IsAllDigits(text)) {
            output = "'secid' isn't a number.";
            return false;
        }
        // An id is 16 bits and 65535 names none: a longer number names no
        // security rather than another one cut to 16 bits.
        const std::string digits = text;
        const size_t first = digits.find_first_not_of('0');
        const std::string significant = first == std::string::npos ? "0" : digits.substr(first);
        const unsigned long id = significant.size() <= 5 ? std::stoul(significant) : 65535;
        if (id >= 65535 ||
            !dsp.Cache().Read([&](const CacheStores& s) { return s.securities.HasSecurity(uint16_t(id)); })) {
            LogError(std::string("Failed to get symbol ") + text);
            dsp.SendError(std::string("Cannot find security (secid=") + text + ")");
            continue;
        }
        if (!SendSecInfo(dsp, uint16_t(id), text)) return false;
    }
    return true;
}

}  // namespace qxa
