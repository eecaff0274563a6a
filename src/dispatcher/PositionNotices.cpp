/*
 * Builds the positions and union-removal messages and pushes them through the dispatcher, and
 * decides from the session's state whether positions may be requested. The senders return true
 * only after a push, so a caller can tell a sent message from a skipped one.
 */
#include "dispatcher/PositionNotices.h"

#include <string>

#include "cache/stores/TSCache.h"
#include "common/CallbackQueue.h"
#include "common/Helpers.h"
#include "dispatcher/SrvDsp.h"
#include "output/MessageFragments.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

constexpr uint32_t kPositionsKind = 5;
constexpr uint32_t kUnionKind = 7;
constexpr uint32_t kPositionRights = 0x30;

}  // namespace

bool SendClientPositions(CSrvDsp& dispatcher, std::string_view positionsBody) {
    if (positionsBody.empty()) return false;
    std::string text = "<positions>";
    text.append(positionsBody).append("</positions>");
    dispatcher.PushCallbackMessage(ClientMessage(std::move(text), kPositionsKind));
    return true;
}

bool SendUnionRemoval(CSrvDsp& dispatcher, IdRefCounter& unions, uint32_t unionId, std::string_view unionCode,
                      bool loggedIn, bool suppress) {
    // Release answers 0 also for an id it does not hold.
    const bool announced = unions.Contains(unionId);
    // The reference is given back before the conditions are tested, so a suppressed or logged-out
    // call still lowers the count. With two references held, the first call leaves 1 and pushes
    // nothing; the second leaves 0 and may push.
    const int32_t left = unions.Release(unionId);
    if (unionId == 0 || !announced || left != 0 || !loggedIn || suppress) return false;
    std::string text;
    QuoteValue(text, "<union id=\"", unionCode).append(" remove=\"true\"/>");
    dispatcher.PushCallbackMessage(ClientMessage(std::move(text), kUnionKind));
    return true;
}

bool CanRequestPositions(bool snapshotAccepted, uint32_t serverRights) {
    // Either bit is enough: rights of 0x10 or 0x20 pass, 0x0F does not.
    return snapshotAccepted && (serverRights & kPositionRights) != 0;
}

bool CanRequestPositions(CTSClient& client) {
    return CanRequestPositions(client.IsSnapshotAccepted(),
                               client.GetCache().Read([](const CacheStores& s) { return s.session.serverRights; }));
}

}  // namespace qxa
