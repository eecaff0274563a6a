#pragma once
// The position-change events (kind 1024) of the cache's queue, for the
// subscribers of all clients and then of the position's client, and the
// derivatives-session event (kind 2048). Nothing is built without a subscriber.
// The caller holds the cache's lock.
#include <cstdint>

#include "cache/positions/Asset.h"
#include "cache/positions/AssetKey.h"
#include "cache/stores/CacheStores.h"
#include "model/ClientRecord.h"
#include "model/SecurityData.h"

namespace qxa {

// The bodies of the three position kinds.
void FillPositionBody(CCacheEvent& event, const CClient& client, const CSecurityData& security, uint8_t settlement,
                      int64_t oldQuantity, int64_t newQuantity);
void FillPositionBody(CCacheEvent& event, const CClient& client, uint8_t market, uint8_t settlement, double oldAmount,
                      double newAmount);
void FillPositionBody(CCacheEvent& event, const CClient& client, double oldAmount, double newAmount);

// True when anything was queued.
bool QueuePositionEvent(CacheStores& stores, const CClient& client, const CSecurityData& security, uint8_t settlement,
                        int64_t oldQuantity, int64_t newQuantity);
// False also when the client or the security is not held.
bool QueuePositionEventById(CacheStores& stores, uint32_t clientId, uint16_t secId, uint8_t settlement,
                            int64_t oldQuantity, int64_t newQuantity);
// Amounts in currency units.
bool QueueMoneyPositionEvent(CacheStores& stores, const CClient& client, uint8_t market, uint8_t settlement,
                             double oldAmount, double newAmount);
bool QueueDerivativesMoneyEvent(CacheStores& stores, const CClient& client, double oldAmount, double newAmount);

// The events of a stored position whose balance changed, one per register
// 0..7 that changed; money amounts in currency units, on the client's market.
// Nothing is compared without a subscriber.
void QueuePositionChanges(CacheStores& stores, uint32_t clientId, CAssetId id, const CAsset& before,
                          const CAsset& after);

// One event per all-clients subscriber; true when any.
bool QueueDerivativesSessionEvent(CacheStores& stores, uint32_t oldSession, uint32_t newSession);

}  // namespace qxa
