/*
 * Each function changes or reads the cache's tick table inside one Write or Read call, and any
 * send comes as a separate step after that call has returned. Only adding passes through a gate;
 * removing, resending and reading run without one.
 */
#include "automation/TickSubscriptions.h"

#include "automation/WrapperRules.h"
#include "cache/stores/TSCache.h"
#include "tradeclient/requests/TickTableRequests.h"

namespace qxa::automation {

namespace {

// The table ends every subscription of the server that it does not name.
constexpr uint8_t kRemovalFilter = 1;

}  // namespace

int32_t AddTickSubscription(CTSClient& session, uint8_t filter, uint16_t secid, uint16_t board, bool send,
                            uint64_t tradeNo) {
    const int32_t result = GatedRun(session, EndsSession(kGateSnapshot), kTickNotTaken, [&] {
        // The table answers true for a pair it already held, so a first subscriber gives 0 and a
        // second one 1.
        const bool held = session.GetCache().Write(
            [&](CacheStores& s) { return s.ticks.AddTickSubscription(secid, board, tradeNo); });
        return held ? kTickRaised : kTickEntered;
    });
    // Outside GatedRun, so the result is fixed before the send; a raised count sends the whole
    // table again too.
    if (result != kTickNotTaken && send) ResendTickSubscriptions(session, filter);
    return result;
}

void ResendTickSubscriptions(CTSClient& session, uint8_t filter) { SendTickTable(session, filter); }

bool RemoveTickSubscription(CTSClient& session, uint16_t secid, uint16_t board, bool send) {
    const bool dropped =
        session.GetCache().Write([&](CacheStores& s) { return s.ticks.RemoveTickSubscription(secid, board); });
    // Does not depend on dropped: the table is sent even when the pair still has subscribers or
    // was never held.
    if (send) ResendTickSubscriptions(session, kRemovalFilter);
    return dropped;
}

std::vector<CTickListItem> GetSymbolTicks(CTSClient& session, uint16_t secid, uint16_t board) {
    return session.GetCache().Read([&](const CacheStores& s) { return s.ticks.GetTicks(secid, board); });
}

}  // namespace qxa::automation
