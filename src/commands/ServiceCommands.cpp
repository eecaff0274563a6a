#include "commands/ServiceCommands.h"

#include <cstdint>

#include "cache/TSCache.h"
#include "common/RWLock.h"
#include "dispatcher/PostedCommands.h"
#include "dispatcher/SrvDsp.h"
#include "tradeclient/TSClient.h"

namespace qxa {

const char* const kRequestNotQueuedText = "The request could not be queued.";

namespace {

// The answer comes later from the WorkUp thread; the post logs a loss itself.
bool Post(CSrvDsp* dispatcher, uint32_t id, std::string& output) {
    if (dispatcher->Posted().Post(id)) return true;
    output = kRequestNotQueuedText;
    return false;
}

}  // namespace

bool ServerStatusCommand(CSrvDsp* dispatcher, TiXmlElement& /*command*/, std::string& output) {
    return Post(dispatcher, MYMSG_SERVSTATUS, output);
}

bool GetMarketsCommand(CSrvDsp* dispatcher, TiXmlElement& /*command*/, std::string& output) {
    return Post(dispatcher, GETMARKETS, output);
}

bool GetServerIdCommand(CSrvDsp* dispatcher, TiXmlElement& /*command*/, std::string& /*output*/) {
    const unsigned id = dispatcher->SessionRecord().serverId.load();
    dispatcher->SendToClient("<current_server id=\"" + std::to_string(id) + "\"/>");
    return true;
}

bool GetServerTimeDifferenceCommand(CSrvDsp* dispatcher, TiXmlElement& /*command*/, std::string& output) {
    CTSClient& client = dispatcher->TradeClient();
    int32_t diff = 0;
    {
        // The time request must not come between the exchanges of a main data poll.
        CWriteGuard guard(client.GetLock());
        // A failed measurement leaves the last difference, which is what is answered.
        client.SyncServerTime();
        client.GetCache().Write([&](CacheStores& s) { return s.session.GetServerTimeDiff(&diff); });
    }
    output = "diff=\"" + std::to_string(diff) + "\"";
    return true;
}

}  // namespace qxa
