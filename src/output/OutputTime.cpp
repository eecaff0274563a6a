#include "output/OutputTime.h"

#include "cache/stores/TSCache.h"

namespace qxa {

// 32-bit arithmetic, as the server's times are: a time near 0 wraps rather than
// turning negative, the same way on both directions.
uint32_t ToUtcTime(uint32_t t, bool utcTime, const CTSCache& cache, std::optional<int32_t> securityOffset) {
    if (!utcTime) return t;
    if (securityOffset) return t - static_cast<uint32_t>(*securityOffset);
    uint32_t out = t;
    cache.Read([&](const CacheStores& s) { return s.session.ServerTimeToUtc(t, &out); });
    return out;
}

uint32_t FromUtcTime(uint32_t t, bool utcTime, const CTSCache& cache, std::optional<int32_t> securityOffset) {
    if (!utcTime) return t;
    if (securityOffset) return t + static_cast<uint32_t>(*securityOffset);
    uint32_t out = t;
    cache.Read([&](const CacheStores& s) { return s.session.UtcToServerTime(t, &out); });
    return out;
}

}  // namespace qxa
