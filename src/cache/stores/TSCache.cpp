#include "cache/stores/TSCache.h"

#include "common/CurrencyDict.h"
#include "model/ConnectionData.h"
#include "platform/FreeMemory.h"

namespace qxa {

CTSCache::CTSCache(CConnectionData* owner) : m_owner(owner) {}

CTSCache::~CTSCache() { Clear(false); }

void CTSCache::EndSession() {
    {
        CWriteGuard guard(m_lock);
        if (!m_stores.lists.Markets().empty()) m_sessionEnded = true;
        // The server status that tells of the end still names the session's
        // server, until the next connect's Clear.
        const CSessionValues ended = m_stores.session;
        m_stores.Clear();
        m_stores.session.KeepServerFacts(ended);
    }
    // What the session's records held goes back to the system, not only to the allocator.
    platform::ReleaseFreeMemory();
}

void CTSCache::Clear(bool resetCurrencies) {
    CWriteGuard guard(m_lock);
    // A loaded market list means a session ran: its statistics end here.
    if ((m_sessionEnded || !m_stores.lists.Markets().empty()) && m_owner) m_owner->netStat.Reset();
    m_sessionEnded = false;
    m_stores.Clear();
    if (resetCurrencies) {
        // The rates are keyed by the indexes of the dictionary that ends here.
        m_stores.ClearRates();
        CCurrencyDict& currencies = CurrencyDictionary();
        currencies.Clear();
        currencies.LoadPredefined();
    }
}

}  // namespace qxa
