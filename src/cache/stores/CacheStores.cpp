/*
 * Empties the stores between sessions by calling each one's own clearing method, with the rate
 * tables reachable separately through ClearRates. Nothing here locks, so the caller must hold the
 * cache's lock throughout, or a reader could find some stores emptied and others still filled.
 */
#include "cache/stores/CacheStores.h"

namespace qxa {

void CacheStores::Clear() {
    session.ClearSession();
    lists.Clear();
    securities.Clear();
    clients.Clear();
    unions.Clear();
    categories.Clear();
    templateMarks.Clear();
    doubleLegs.Clear();
    indexes.Clear();
    orderCounts.Clear();
    orders.Clear();
    stops.Clear();
    trades.Clear();
    usTrades.Clear();
    reports.Clear();
    multileg.Clear();
    assets.Clear();
    belongs.Clear();
    secMax.Clear();
    margins.Clear();
    events.Clear();
    routing.Clear();
    messages.Clear();
    edpRates.Clear();
    ClearRates();
    idCounters.Clear();
    pendingSubscriptions.Clear();
    pendingCandles.Clear();
    families.Clear();
    snapshots.Clear();
    listRecords.Clear();
    indexValues.Clear();
    ticks.Clear();
}

void CacheStores::ClearRates() {
    rates1.Clear();
    rates2.Clear();
}

}  // namespace qxa
