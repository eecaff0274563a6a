/*
 * Builds position, money and session events and queues them for their subscribers.
 * QueuePositionChanges compares two states of an asset and passes each changed register to the
 * security or the money variant; both go through QueueForClient, which makes one event per
 * subscriber and has a FillPositionBody overload fill it. The session event bypasses that path, as
 * it belongs to no client.
 */
#include "cache/events/PositionEvents.h"

#include <string>

#include "model/FixedChars.h"

namespace qxa {

namespace {

// Makes a terminated copy of the fixed-size code for the setters that take a C string. The
// temporary lives until the end of the calling expression, so its c_str() may be passed on
// directly but not kept.
std::string CodeOf(const CClient& client) { return std::string(FixedCharsView(client.m_code)); }

// Visits the subscribers of all clients, then those of the client, once each;
// `fill` gives each event its body.
template <typename Fill>
bool QueueForClient(CacheStores& stores, uint32_t client, Fill fill) {
    // Set inside the visitor, so the result tells whether a subscriber was visited, whatever
    // FanOut itself returns.
    bool queued = false;
    stores.events.FanOut(static_cast<int32_t>(client), kEventPosition, [&](uint64_t pointer, int32_t id) {
        CCacheEvent event(kEventPosition, pointer, id);
        fill(event);
        stores.events.QueueEvent(std::move(event));
        queued = true;
        return true;
    });
    return queued;
}

}  // namespace

void FillPositionBody(CCacheEvent& event, const CClient& client, const CSecurityData& security, uint8_t settlement,
                      int64_t oldQuantity, int64_t newQuantity) {
    event.SetSecPosition(CodeOf(client).c_str(), security.m_byMarket, security.m_bySecType,
                         std::string(FixedCharsView(security.m_code)).c_str(), settlement, oldQuantity, newQuantity);
}

// Told apart from the security overload by its third argument, a market number in place of a
// security record.
void FillPositionBody(CCacheEvent& event, const CClient& client, uint8_t market, uint8_t settlement, double oldAmount,
                      double newAmount) {
    event.SetMoneyPosition(CodeOf(client).c_str(), market, settlement, oldAmount, newAmount);
}

void FillPositionBody(CCacheEvent& event, const CClient& client, double oldAmount, double newAmount) {
    event.SetFortsMoney(CodeOf(client).c_str(), oldAmount, newAmount);
}

bool QueuePositionEvent(CacheStores& stores, const CClient& client, const CSecurityData& security, uint8_t settlement,
                        int64_t oldQuantity, int64_t newQuantity) {
    // The lambda captures by reference, which holds because QueueForClient runs it before
    // returning. It runs again for each subscriber, so it must not use up what it captures.
    return QueueForClient(stores, client.m_id, [&](CCacheEvent& event) {
        FillPositionBody(event, client, security, settlement, oldQuantity, newQuantity);
    });
}

bool QueuePositionEventById(CacheStores& stores, uint32_t clientId, uint16_t secId, uint8_t settlement,
                            int64_t oldQuantity, int64_t newQuantity) {
    // Leaves before the two lookups when nobody listens, since this runs on position updates
    // whether or not there are subscribers.
    if (!stores.events.HasSubscribers()) return false;
    const CClient* client = stores.clients.Find(clientId);
    const CSecurity* security = stores.securities.Get(secId);
    if (!client || !security) return false;
    return QueuePositionEvent(stores, *client, *security, settlement, oldQuantity, newQuantity);
}

bool QueueMoneyPositionEvent(CacheStores& stores, const CClient& client, uint8_t market, uint8_t settlement,
                             double oldAmount, double newAmount) {
    return QueueForClient(stores, client.m_id, [&](CCacheEvent& event) {
        FillPositionBody(event, client, market, settlement, oldAmount, newAmount);
    });
}

bool QueueDerivativesMoneyEvent(CacheStores& stores, const CClient& client, double oldAmount, double newAmount) {
    return QueueForClient(stores, client.m_id,
                          [&](CCacheEvent& event) { FillPositionBody(event, client, oldAmount, newAmount); });
}

void QueuePositionChanges(CacheStores& stores, uint32_t clientId, CAssetId id, const CAsset& before,
                          const CAsset& after) {
    if (!stores.events.HasSubscribers()) return;
    const CClient* client = stores.clients.Find(clientId);
    // Null has two meanings here: a money id has no security at all, while a security id may name
    // one that is not held. The next test drops the second case and lets money through.
    const CSecurity* security = id.IsSecurity() ? stores.securities.Get(id.Id()) : nullptr;
    if (!client || (id.IsSecurity() && !security)) return;
    for (uint32_t reg = 0; reg <= kRegisterW; ++reg) {
        const int64_t was = before.GetFigures(reg)[kFigBalance];
        const int64_t is = after.GetFigures(reg)[kFigBalance];
        // Just the balance is compared; a change in another figure of the register queues nothing.
        if (was == is) continue;
        // The register number doubles as the settlement code of the event.
        const auto settlement = static_cast<uint8_t>(reg);
        if (security) {
            QueuePositionEvent(stores, *client, *security, settlement, was, is);
        } else {
            // Stored balances are whole hundredths: 12345 goes out as 123.45. Security quantities
            // above are passed unscaled.
            QueueMoneyPositionEvent(stores, *client, client->m_market, settlement, double(was) / 100.0,
                                    double(is) / 100.0);
        }
    }
}

// Subscribers are read from the all-clients list alone, so a subscription for single clients has
// no part in this kind.
bool QueueDerivativesSessionEvent(CacheStores& stores, uint32_t oldSession, uint32_t newSession) {
    bool queued = false;
    for (const auto& [id, pointer] : stores.events.SubscribersOf(kAllClients, kEventSession)) {
        CCacheEvent event(kEventSession, pointer, id);
        *event.Body<CSessionEventBody>() = {oldSession, newSession};
        stores.events.QueueEvent(std::move(event));
        queued = true;
    }
    return queued;
}

}  // namespace qxa
