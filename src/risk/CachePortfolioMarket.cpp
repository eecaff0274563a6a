/*
 * Answers the portfolio calculation's questions in two ways that share the same lookups. The
 * stores variant reads directly from stores already held, and the cache variant runs each lookup
 * inside its own Read call. Two answers from the cache variant may therefore reflect different
 * states of the cache.
 */
#include "risk/CachePortfolioMarket.h"

#include <algorithm>

#include "cache/rates/EdpRateOps.h"
#include "model/FixedChars.h"
#include "model/Pit.h"

namespace qxa {

std::optional<double> GetCurrencyRate(const CacheStores& stores, int32_t currency) {
    return GetCurrencyRateByIndex(stores, currency);
}

bool StoresPortfolioMarket::GetCurrencyRate(int32_t currency, double& rate) const {
    // The qualification is needed: inside the class the member of the same name hides the free
    // function.
    const std::optional<double> found = qxa::GetCurrencyRate(m_stores, currency);
    // Without a record the rate is still written, as 1.0; only the result tells this from a real
    // rate of 1.0.
    rate = found.value_or(1.0);
    return found.has_value();
}

bool StoresPortfolioMarket::HasServerFlagLetter(char letter) const {
    return m_stores.session.HasServerFlagLetter(letter);
}

std::optional<CSecurityData> StoresPortfolioMarket::GetSecurity(uint16_t secid) const {
    return m_stores.securities.GetSecurityData(secid);
}

bool StoresPortfolioMarket::GetClient(uint32_t id, CClient& out) const {
    const std::optional<CClient> client = m_stores.clients.GetClient(id);
    // An unknown client leaves out as it was.
    if (!client) return false;
    out = *client;
    return true;
}

bool CachePortfolioMarket::GetCurrencyRate(int32_t currency, double& rate) const {
    // The temporary adapter lives only inside the callback, so its reference to the stores does
    // not outlast the read.
    return m_cache.Read([&](const CacheStores& s) { return StoresPortfolioMarket(s).GetCurrencyRate(currency, rate); });
}

bool CachePortfolioMarket::HasServerFlagLetter(char letter) const {
    return m_cache.Read([&](const CacheStores& s) { return s.session.HasServerFlagLetter(letter); });
}

std::optional<CSecurityData> CachePortfolioMarket::GetSecurity(uint16_t secid) const {
    return m_cache.Read([&](const CacheStores& s) { return s.securities.GetSecurityData(secid); });
}

bool CachePortfolioMarket::GetClient(uint32_t id, CClient& out) const {
    return m_cache.Read([&](const CacheStores& s) { return StoresPortfolioMarket(s).GetClient(id, out); });
}

}  // namespace qxa
