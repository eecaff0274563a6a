/*
 * Builds the list of web records for the securities chosen by a bit mask. GetWebSecurities walks
 * the store, IsWebSecuritySelected tests each security, and ToWeb converts those that pass.
 */
#include "cache/WebSecurityList.h"

#include <string>

#include "cache/Security.h"
#include "model/MarketBits.h"
#include "model/TimeZoneNames.h"

namespace qxa {

namespace {

constexpr uint32_t kFuturesBit = 16;
constexpr uint32_t kOptionsBit = 32;
constexpr uint32_t kMarket14Bit = 8192;

CWebSecurity ToWeb(const CacheStores& stores, const CSecurityData& security) {
    std::string zone;
    // Without a names table the zone text stays empty.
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

// In market 4 a future needs bit 16 and other kinds bit 32, so mask 48 selects both; an index is
// left out under any mask.
bool IsWebSecuritySelected(const CSecurityData& security, uint32_t kindMask) {
    switch (security.m_byMarket) {
        case 4:
            if (security.m_bySecType == kKindIndex) return false;
            return (kindMask & (security.m_bySecType == kKindFuture ? kFuturesBit : kOptionsBit)) != 0;
        case 14: return !security.IsMarket14Special() && (kindMask & kMarket14Bit) != 0;
        default: {
            // A market without a bit is not selected, even when the mask has all bits set.
            const uint32_t bit = MarketToBit(security.m_byMarket, kSecTypeNone);
            return bit != 0 && (kindMask & bit) != 0;
        }
    }
}

int32_t GetWebSecurities(const CacheStores& stores, uint32_t kindMask, std::vector<CWebSecurity>& out) {
    // Earlier contents of out are dropped, not added to.
    out.clear();
    stores.securities.ForEachSecurity(
        [&](const CSecurity& security) {
            if (IsWebSecuritySelected(security, kindMask)) out.push_back(ToWeb(stores, security));
        },
        true);
    return 0;
}

}  // namespace qxa
