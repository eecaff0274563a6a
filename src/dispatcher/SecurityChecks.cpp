/*
 * Answers yes or no from lookups made inside the cache's Read; the text form of the id ends in the
 * numeric one.
 */
#include "dispatcher/SecurityChecks.h"

#include <cstdlib>

#include "cache/stores/TSCache.h"

namespace qxa {

bool IsKnownSecurity(const CTSCache& cache, uint16_t secid) {
    return cache.Read([secid](const CacheStores& s) { return s.securities.Get(secid) != nullptr; });
}

bool IsKnownSecurity(const CTSCache& cache, const char* secidText) {
    if (!secidText) return false;
    // strtoll saturates where a plain conversion would overflow.
    const long long value = std::strtoll(secidText, nullptr, 10);
    // 65537 becomes 1 and -1 becomes 65535; text that does not start with a number parses as 0 and
    // is looked up as that id.
    return IsKnownSecurity(cache, static_cast<uint16_t>(static_cast<unsigned long long>(value) & 0xFFFFu));
}

bool IsSecurityAllowedForClient(const CTSCache& cache, const CSecurityData& security, uint32_t client) {
    return cache.Read([&](const CacheStores& s) {
        const CClient* record = s.clients.Find(client);
        // The null test comes first, since the arguments below dereference the record.
        return record &&
               security.IsAllowedForClientMarket(
                   record->m_market, static_cast<uint8_t>(record->m_derivativesAccount[0]), record->ClassFilter());
    });
}

}  // namespace qxa
