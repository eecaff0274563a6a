/*
 * Walks the cached securities once and copies those whose market bit is in the mask, replacing
 * what `out` held.
 */
#include "cache/queries/SecuritiesByMarkets.h"

#include "cache/stores/CacheStores.h"
#include "model/MarketBits.h"

namespace qxa {

int32_t GetSecuritiesByMarkets(const CacheStores& stores, uint32_t marketMask, std::vector<CSecurityBase>& out) {
    out.clear();
    stores.securities.ForEachSecurity([&](const CSecurity& security) {
        if (MarketToBit(security.m_byMarket, security.m_bySecType) & marketMask)
            out.push_back(static_cast<const CSecurityBase&>(security));
    });
    return 0;
}

}  // namespace qxa
