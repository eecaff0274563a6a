/*
 * Fetches the securities of the chosen markets from the cache, under the session's shared lock,
 * once the gates are open.
 */
#include "automation/SecuritiesByMarkets.h"

#include "automation/CallShape.h"
#include "automation/WrapperRules.h"
#include "cache/queries/SecuritiesByMarkets.h"
#include "cache/stores/TSCache.h"

namespace qxa::automation {

int32_t GetSecuritiesByMarkets(CTSClient& session, uint32_t marketMask, std::string& error,
                               std::vector<CSecurityBase>& result) {
    result.clear();
    return UnderSharedLock(session, [&] {
        int32_t code = kTsResultError;
        // The gates are tested before the abort, so closed gates give -2007 even while the session
        // is being aborted.
        if (!GatesOpen(session, kSessionAndLoaded)) {
            error = ClientResultText(kTsResultNoConnection);
            return kTsResultNoConnection;
        }
        if (Aborting(session, code, error)) return code;
        return session.GetCache().Read(
            [&](const CacheStores& s) { return qxa::GetSecuritiesByMarkets(s, marketMask, result); });
    });
}

}  // namespace qxa::automation
