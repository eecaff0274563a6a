/*
 * Ties the cache to its owner and returns it to the empty state between sessions, all under one
 * exclusive lock, so no reader meets a half-emptied cache.
 */
#include "cache/TSCache.h"

#include "common/CurrencyDict.h"
#include "model/ConnectionData.h"

namespace qxa {

CTSCache::CTSCache(CConnectionData* owner) : m_owner(owner) {}

// Clear may still call the owner's netStat.Reset here, so a non-null owner has to outlive the
// cache.
CTSCache::~CTSCache() { Clear(false); }

void CTSCache::Clear(bool resetCurrencies) {
    CWriteGuard guard(m_lock);
    CSessionValues& s = m_session;
    s.zoneOffset = 0;
    s.serverMode = 0;
    s.loginFlag1 = 0;
    s.loginFlag2 = 0;
    s.serverRights = 0;
    s.loginFlag4 = 0;
    s.serverBuild = 0;
    s.serverSysVersion = 0;
    s.serverProtocol = 0;
    // A loaded market list means a session ran: its statistics end here.
    if (!m_lists.Markets().empty() && m_owner) m_owner->netStat.Reset();
    // Comes after the market-list test above, which would find no market once the lists are empty.
    m_lists.Clear();
    m_securities.Clear();
    m_orderCounts.Clear();
    s.timeDiffKnown = 0;
    s.timeDiff = 0;
    s.timeDiffSamples = 0;
    m_events.ClearQueue();
    s.serverTimeZone = TimeZoneRecord{};
    s.fortsSession = 0;
    s.flagLetters[0] = 0;
    if (resetCurrencies) {
        CCurrencyDict& currencies = CurrencyDictionary();
        currencies.Clear();
        currencies.LoadPredefined();
    }
    m_routing.Clear();
    m_messages.clear();
    m_edpRates.Clear();
    m_idCounters.clear();
}

}  // namespace qxa
