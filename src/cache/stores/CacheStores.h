#pragma once
// The stores of the cache, one per record kind. None has a lock of its own: the
// cache holds them all under its one lock and hands them out only with it held
// (CTSCache::Read, CTSCache::Write). An operation that touches one store is that
// store's method; one that spans stores is a free function over CacheStores in
// the operations file of its record kind (SecurityOps.h, RateOps.h). A new store
// is a member here and a line in Clear; its operations that span stores go in a
// file pair of their own, and the cache's header does not change.
#include "cache/positions/Assets.h"
#include "cache/events/CacheEvents.h"
#include "cache/stores/CategoryTables.h"
#include "cache/stores/ClientBelongs.h"
#include "cache/stores/ClientStore.h"
#include "cache/stores/DoubleLegs.h"
#include "cache/rates/EdpRates.h"
#include "cache/stores/IdCounters.h"
#include "cache/stores/IndexList.h"
#include "cache/margin/MarginTable.h"
#include "cache/stores/MultilegStore.h"
#include "cache/stores/NewsStore.h"
#include "cache/stores/OrderCounters.h"
#include "cache/stores/OrderStore.h"
#include "cache/securities/PendingCandles.h"
#include "cache/stores/ReportStore.h"
#include "cache/rates/RateTable.h"
#include "cache/stores/RecordLists.h"
#include "cache/stores/ReferenceLists.h"
#include "cache/stores/RoutingSchemes.h"
#include "cache/securities/SecurityStore.h"
#include "cache/stores/ServerMessageStore.h"
#include "cache/stores/SessionValues.h"
#include "cache/stores/StopStore.h"
#include "cache/securities/SubscriptionList.h"
#include "cache/stores/SummarySnapshots.h"
#include "cache/stores/TemplateMarks.h"
#include "cache/securities/TickTable.h"
#include "cache/stores/TradeStore.h"
#include "cache/stores/UnionStore.h"
#include "model/OptionFamilies.h"

namespace qxa {

struct CacheStores {
    CReferenceLists lists;
    CSecurityStore securities;
    CClientStore clients;
    CUnionStore unions;
    // Client and union categories with their risk templates (ClientOps.h).
    CCategoryTables categories;
    // The risk templates the server changed since they were fetched.
    CTemplateMarks templateMarks;
    // The double-leg instruments, each with the other two of its group.
    CDoubleLegs doubleLegs;
    CSessionValues session;
    CServerMessageStore messages;
    // Emptied at each login attempt (CSrvDsp::Login), not by Clear.
    CNewsStore news;
    // Currency-pair rates: table 1 (the securities' rates) and table 2 (their
    // second rates, the ones that raise rate events).
    CRateTable rates1;
    CRateTable rates2;
    CEdpRates edpRates;
    CIdCounters idCounters;
    COrderCounters orderCounts;
    // Orders and stop orders with their indexes (OrderOps.h); their counts per
    // kind group are orderCounts.
    COrderStore orders;
    CStopStore stops;
    // The client's own trades and US-form trades by identity, and the reports
    // (TradeOps.h); every report also has its kind-7 order in `orders`.
    CTradeStore trades;
    CUSTradeStore usTrades;
    CReportStore reports;
    // Multileg orders by transaction id and multileg trades in arrival order.
    CMultilegStore multileg;
    // The clients' money and security positions with the changes waiting for
    // a security (PositionOps.h, OrderPositions.h, TradePositions.h).
    CAssets assets;
    // The aggregate clients each client belongs to.
    CClientBelongs belongs;
    CClientSecMaxTable secMax;
    // The margin records of the multi-currency clients, fed with the
    // positions (MarginFeeds.h) and read by GetClientMargin (MarginTotals.h).
    CMarginTable margins;
    CRoutingSchemes routing;
    CCacheEvents events;
    // Market-data subscription changes not yet sent (SubscriptionOps.h).
    CSubscriptionList pendingSubscriptions;
    // Candle subscription changes not yet sent (SubscriptionRequests.h).
    CPendingCandles pendingCandles;
    // The option families the server announced, with their series.
    COptionFamilies families;
    // The last portfolio and margin summaries of the clients (risk/Snapshots.h).
    CSummarySnapshots snapshots;
    // Kept for the cache's users, read by none of its operations.
    CListRecords listRecords;
    CIndexValueList indexValues;
    // The index list the server sent last (IndexListRequest).
    CIndexList indexes;
    // The tick subscriptions of the automation interface and their ticks.
    CTickTable ticks;

    // Empties what a session fills before the next connection, the two rate
    // tables included: a new session must not value with the last one's rates,
    // and after a reconnect the dictionary may give their indexes to other
    // currencies. The queued events and the subscribers go too. Kept: the
    // deferred events, the session
    // values Clear keeps (CSessionValues) and the news store.
    void Clear();
    // Empties both rate tables: their keys are indexes of the currency
    // dictionary, and a new dictionary gives the same indexes to other codes.
    void ClearRates();
};

}  // namespace qxa
