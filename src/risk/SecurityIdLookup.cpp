/*
 * Turns the cache into a function that finds a secid by market and code; it holds a reference, so
 * the cache must outlive it.
 */
#include "risk/SecurityIdLookup.h"

#include "cache/stores/TSCache.h"

namespace qxa {

SecurityIdLookup CacheSecurityLookup(const CTSCache& cache) {
    return [&cache](uint8_t market, std::string_view code) {
        return cache.Read([&](const CacheStores& s) -> std::optional<uint16_t> {
            const CSecurity* security = s.securities.FindByKey(MakeSecurityKey(market, code));
            if (!security) return std::nullopt;
            return security->m_wSymbol;
        });
    };
}

}  // namespace qxa
