#include "commands/SecuritiesCommands.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "cache/stores/TSCache.h"
#include "commands/CommandValues.h"
#include "commands/SecuritySelection.h"
#include "common/Log.h"
#include "dispatcher/CommandContext.h"
#include "dispatcher/PostedCommands.h"
#include "output/SecuritiesMessages.h"
#include "tradeclient/requests/SecSpecRequest.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

void LogError(const std::string& text) noexcept {
    try {
        xclog::Log(xclog::error, text);
    } catch (...) {
    }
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
    if (!ForEachSecurityByMarketCode(dsp, command, [&](const CSecurityData& security) {
            found = true;
            return SendSecInfo(dsp, security.m_wSymbol, std::to_string(security.m_wSymbol));
        }))
        return false;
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
        const std::optional<uint16_t> id = SecIdOfDigits(text);
        if (!id || !dsp.Cache().Read([&](const CacheStores& s) { return s.securities.HasSecurity(*id); })) {
            LogError(std::string("Failed to get symbol ") + text);
            dsp.SendError(std::string("Cannot find security (secid=") + text + ")");
            continue;
        }
        if (!SendSecInfo(dsp, *id, text)) return false;
    }
    return true;
}

}  // namespace qxa
