/*
 * Copies the client out of the cache through Read, then appends its code after the lookup has
 * succeeded.
 */
#include "commands/ClientCodeText.h"

#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"

namespace qxa {

bool AppendClientCode(const CTSCache& cache, uint32_t id, std::string& text) {
    const std::optional<CClient> client = cache.Read([&](const CacheStores& s) { return s.clients.GetClient(id); });
    if (!client) return false;
    text += FixedCharsView(client->m_code);
    return true;
}

}  // namespace qxa
