/*
 * Answers the automation interface's security queries from the cache alone, without a request to
 * the server. Each real query runs wholly inside one cache read and hands back the query's code
 * unchanged.
 */
#include "automation/SecurityQueries.h"

#include "cache/queries/AutomationQueries.h"
#include "cache/stores/TSCache.h"
#include "tradeclient/session/TSClient.h"

namespace qxa::automation {

int32_t SelectSecurities(CTSClient& session, const char* list, std::vector<CDepositEntry>& out, std::string& error) {
    // The list pointer goes on untested, and so do the other text pointers in this file; the
    // queries decide what a null means.
    return session.GetCache().Read([&](const CacheStores& s) { return GetDerivativesDeposits(s, list, out, error); });
}

int32_t GetClientPositionsBySecList(CTSClient& session, const char* client, const char* list,
                                    std::vector<CRightsEntry>& out, std::string& error) {
    return session.GetCache().Read(
        [&](const CacheStores& s) { return GetClientSecurityRights(s, client, list, out, error); });
}

int32_t GetSecurityParams(CTSClient& session, const char* code, uint32_t marketBit, std::string& error,
                          uint8_t& decimals, int32_t& first, int32_t& second) {
    return session.GetCache().Read([&](const CacheStores& s) {
        // The outputs come before error here, the reverse of this function's own parameter order.
        return GetSecurityTradingInfo(s, code, marketBit, decimals, first, second, error);
    });
}

int32_t GetReserved(CTSClient&, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
                    int32_t h) {
    // The session is not used, so no cache read is opened.
    return UnusedCacheQuery(a, b, c, d, e, f, g, h);
}

}  // namespace qxa::automation
