#include "commands/ServiceCommands.h"

#include <cstdint>

#include "cache/stores/TSCache.h"
#include "common/RWLock.h"
#include "dispatcher/CommandContext.h"
#include "dispatcher/PostedCommands.h"
#include "tradeclient/session/ServerTime.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

const char* const kRequestNotQueuedText = "The request could not be queued.";

namespace {

// The answer comes later from the WorkUp thread; the post logs a loss itself.
bool Post(CommandContext& context, uint32_t id, std::string& output) {
    if (context.Post(id, 0)) return true;
    output = kRequestNotQueuedText;
    return false;
}

}  // namespace

bool ServerStatusCommand(CommandContext& context, TiXmlElement& /*command*/, std::string& output) {
    return Post(context, MYMSG_SERVSTATUS, output);
}

bool GetMarketsCommand(CommandContext& context, TiXmlElement& /*command*/, std::string& output) {
    return Post(context, GETMARKETS, output);
}

bool GetServerIdCommand(CommandContext& context, TiXmlElement& /*command*/, std::string& /*output*/) {
    const unsigned id = context.ServerId();
    context.SendToClient("<current_server id=\"" + std::to_string(id) + "\"/>");
    return true;
}

bool GetServerTimeDifferenceCommand(CommandContext& context, TiXmlElement& /*command*/, std::string& output) {
    CTSClient& client = context.TradeClient();
    int32_t diff = 0;
    {
        // The time request must not come between the exchanges of a main data poll.
        CWriteGuard guard(client.GetLock());
        // A failed measurement leaves the last difference, which is what is answered.
        SyncServerTime(client);
        client.GetCache().Write([&](CacheStores& s) { return s.session.GetServerTimeDiff(&diff); });
    }
    output = "diff=\"" + std::to_string(diff) + "\"";
    return true;
}

}  // namespace qxa
