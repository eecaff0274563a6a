/*
 * Checks the client code against the cache and posts a request for the worker; true means only
 * that the request was queued. The positions handler leaves the code with the context, while the
 * limits handler carries the client's id in the post itself.
 */
#include "commands/PositionCommands.h"

#include <cstdint>
#include <optional>

#include "cache/stores/TSCache.h"
#include "commands/ServiceCommands.h"
#include "dispatcher/CommandContext.h"
#include "dispatcher/PostedCommands.h"

namespace qxa {

namespace {

std::optional<CClient> FindClient(CommandContext& context, const std::string& code) {
    return context.Cache().Read([&](const CacheStores& s) { return s.clients.FindClientByCode(code); });
}

}  // namespace

bool GetFortsPositionsCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    // The cache is asked first; the set's leaf lock is taken only for the update.
    const char* code = command.Attribute("client");
    if (code && !FindClient(context, code)) {
        output = "Unknown client specified.";
        return false;
    }
    // Recorded before the post, so that the request is in place when the worker takes the command
    // up. An empty string stands for a missing attribute.
    context.RequestPositions(code ? code : "");
    if (context.Post(GETFORTSPOS, 0)) return true;
    output = kRequestNotQueuedText;
    return false;
}

bool GetClientLimitsCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    const char* code = command.Attribute("client");
    if (!code || !*code) {
        output = "Client not specified.";
        return false;
    }
    const std::optional<CClient> client = FindClient(context, code);
    if (!client) {
        output = "Wrong client specified";
        return false;
    }
    if (context.Post(GETCLIENTLIMITS, static_cast<int64_t>(client->m_id))) return true;
    output = kRequestNotQueuedText;
    return false;
}

}  // namespace qxa
