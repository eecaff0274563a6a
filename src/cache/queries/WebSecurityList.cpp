#include "cache/queries/WebSecurityList.h"

#include <string>

#include "cache/securities/Security.h"
#include "model/MarketBits.h"
#include "model/TimeZoneNames.h"

namespace qxa {

namespace {

CWebSecurity ToWeb(const CacheStores& stores, const CSecurityData& security) {
    std::string zone;
    if (CTimeZoneNames* names = stores.events.ZoneNames()) names->GetName(&security.m_zoneKey, zone);
    CWebSecurity web;
    if (SecurityToWeb(security, zone.c_str(), web)) return web;
    // A kind of market 4 other than a future or an option is taken as an
    // option: its record is filled as one, with its own kind.
    CSecurityData asOption(security);
    asOption.m_bySecType = kKindOption;
    SecurityToWeb(asOption, zone.c_str(), web);
    web.kind = security.m_bySecType;
    return web;
}

}  // namespace

bool IsWebSecuritySelected(const CSecurityData& security, uint32_t kindMask) {
    const uint8_t market = security.m_byMarket;
    if (market == 4 && security.m_bySecType == kKindIndex) return false;
    if (market == 14 && security.IsMarket14Special()) return false;
    // On market 4 every kind but a future goes by the options' bit.
    const bool asOption = market == 4 && security.m_bySecType != kKindFuture;
    return (MarketToBit(market, asOption ? kSecTypeOption : kSecTypeNone) & kindMask) != 0;
}

int32_t GetWebSecurities(const CacheStores& stores, uint32_t kindMask, std::vector<CWebSecurity>& out) {
    out.clear();
    stores.securities.ForEachSecurity(
        [&](const CSecurity& security) {
            if (IsWebSecuritySelected(security, kindMask)) out.push_back(ToWeb(stores, security));
        },
        true);
    return 0;
}

}  // namespace qxa
