/*
 * Answers what a client may do with a security as a set of rights bits. GetSecurityRights and
 * GetSecurityPermissions both go through WithClientRights, which finds the security, then the
 * client, then the template's flag byte, and differ only in the function that turns these into
 * bits. The four yes-or-no functions each test one bit of GetSecurityRights, and
 * CombineSecurityRights folds its result over several clients. Nothing is kept between calls.
 */
#include "cache/queries/ClientRights.h"

#include "cache/ops/ClientOps.h"
#include "cache/ops/SecurityOps.h"

namespace qxa {

namespace {

// Doubles as the filter that drops other bits from an answer and as the starting value for the
// "all clients" result.
constexpr uint32_t kFourRights = kRightTradeable | kRightMarketOrders | kRightShortSales | kRightMarginBuys;

// No mask allows every right; otherwise both the value bit and the presence
// bit of the right must be set.
bool Allows(const uint8_t* mask, uint8_t both) { return !mask || (*mask & both) == both; }

// The result belongs to one client and one security, since the asset value is looked up for the
// pair; it must not be reused for another security.
CRightsClient RightsClientOf(const CacheStores& stores, const CClient& client, uint16_t secid) {
    CRightsClient rights;
    rights.tradingFlag = client.m_tradingFlag;
    rights.kind = client.m_kind;
    rights.unionId = client.m_unionId;
    // A position the server granted (register-7 value above 0) may be sold short.
    rights.assetValue = stores.assets.GetAssetValue(client.m_id, secid);
    return rights;
}

// The client's template is the one of its union's category, else of its own.
std::optional<uint8_t> TemplateFlagsOf(const CacheStores& stores, const CSecurityData& security, uint32_t clientId,
                                       const TemplateFlagsFn& templateFlags) {
    // An empty function has to be caught here, because calling it would throw
    // std::bad_function_call.
    if (!templateFlags) return std::nullopt;
    return templateFlags(GetClientTemplateId(stores, clientId, kTemplateUnionOrOwn), security, clientId);
}

// Ids from 0x80000000 up turn negative, which WithClientRights reads as no client: 0xFFFFFFFF
// becomes -1, and the answer is then the security's own rights.
int32_t AsClientId(uint32_t clientId) { return static_cast<int32_t>(clientId); }

// The security's rights for no client or one not held, kRightsUnknown for a
// security not held; with a client held, `withClient` decides from the client's
// rights and its template's flag byte (null: none).
template <class WithClient>
uint32_t WithClientRights(const CacheStores& stores, int32_t clientId, uint16_t secid,
                          const TemplateFlagsFn& templateFlags, WithClient&& withClient) {
    const CSecurity* security = stores.securities.Get(secid);
    if (!security) return kRightsUnknown;
    // The sign is tested before the cast, so a negative id is never looked up as a large unsigned
    // one.
    const CClient* client = clientId >= 0 ? stores.clients.Find(static_cast<uint32_t>(clientId)) : nullptr;
    if (!client) return security->GetSecurityOnlyRights();
    const CRightsClient rights = RightsClientOf(stores, *client, secid);
    const std::optional<uint8_t> flags = TemplateFlagsOf(stores, *security, client->m_id, templateFlags);
    // The pointer refers to the local `flags`, so `withClient` may use it only during this call.
    return withClient(*security, rights, flags ? &*flags : nullptr);
}

}  // namespace

uint32_t GetSecurityRights(const CacheStores& stores, int32_t clientId, uint16_t secid,
                           const TemplateFlagsFn& templateFlags) {
    return WithClientRights(stores, clientId, secid, templateFlags,
                            [&](const CSecurity&, const CRightsClient& rights, const uint8_t* flags) {
                                // Calls the overload that takes a CRightsClient pointer, so this
                                // is no recursion.
                                return GetSecurityRights(stores, secid, &rights, flags);
                            });
}

uint32_t GetSecurityPermissions(const CacheStores& stores, int32_t clientId, uint16_t secid,
                                const TemplateFlagsFn& templateFlags) {
    return WithClientRights(stores, clientId, secid, templateFlags,
                            [](const CSecurity& security, const CRightsClient& rights, const uint8_t* flags) {
                                return CalcSecurityPermissionBits(&security, &rights, flags);
                            });
}

// Each right needs two mask bits, value and presence. With mask 0x31, 0x11 is fully there and
// gives tradeable; for market orders 0x31 & 0x22 is 0x20, not 0x22, so that right is refused, as
// are the other two.
uint32_t CalcSecurityPermissionBits(const CSecurityData* security, const CRightsClient* client, const uint8_t* mask) {
    if (!client || client->tradingFlag == 0 || !security || !security->IsTradeable(false)) return 0;
    // Leaving here keeps the rule that no other right is given without the tradeable one.
    if (!security->IsTradeable(true) || !Allows(mask, 0x11)) return 0;
    uint32_t bits = kRightTradeable;
    if ((security->m_status & kStatusMarketOrders) && Allows(mask, 0x22)) bits |= kRightMarketOrders;
    if (client->kind != 0 && (security->m_status & kStatusShortSales) && Allows(mask, 0x44)) bits |= kRightShortSales;
    if ((security->m_status2 & kStatus2Margin) && Allows(mask, 0x88)) bits |= kRightMarginBuys;
    return bits;
}

bool IsSecurityTradeable(const CacheStores& stores, uint16_t secid, uint32_t clientId,
                         const TemplateFlagsFn& templateFlags) {
    return GetSecurityRights(stores, AsClientId(clientId), secid, templateFlags) & kRightTradeable;
}

bool HasMarketPermit(const CacheStores& stores, uint16_t secid, uint32_t clientId,
                     const TemplateFlagsFn& templateFlags) {
    return GetSecurityRights(stores, AsClientId(clientId), secid, templateFlags) & kRightMarketOrders;
}

bool IsShortable(const CacheStores& stores, uint16_t secid, uint32_t clientId, const TemplateFlagsFn& templateFlags) {
    return GetSecurityRights(stores, AsClientId(clientId), secid, templateFlags) & kRightShortSales;
}

bool IsLongable(const CacheStores& stores, uint16_t secid, uint32_t clientId, const TemplateFlagsFn& templateFlags) {
    return GetSecurityRights(stores, AsClientId(clientId), secid, templateFlags) & kRightMarginBuys;
}

uint32_t CombineSecurityRights(const CacheStores& stores, const std::vector<uint32_t>& clientIds, uint16_t secid,
                               uint32_t* allOf, const TemplateFlagsFn& templateFlags) {
    // All four bits are the neutral start for the ANDs below; an empty list needs its own 0, or it
    // would report every right.
    if (allOf) *allOf = clientIds.empty() ? 0 : kFourRights;
    uint32_t anyOf = 0;
    for (const uint32_t clientId : clientIds) {
        // Without the filter a stray bit could keep `anyOf` from ever equalling kFourRights, and
        // the early stop would not work.
        const uint32_t rights = GetSecurityRights(stores, AsClientId(clientId), secid, templateFlags) & kFourRights;
        anyOf |= rights;
        if (allOf) *allOf &= rights;
        // Later clients can change nothing once `anyOf` is full and `allOf` is 0 or not wanted.
        // With rights 3 and then 12, `anyOf` goes 3, 15 and `allOf` goes 3, 0, so a third client
        // is not looked up.
        if (anyOf == kFourRights && (!allOf || *allOf == 0)) break;
    }
    return anyOf;
}

}  // namespace qxa
