#pragma once
// The rights of a client, named by its id, on a security: what the order
// transactions check, what the permissions answer shows, and the single rights
// and their union over several clients. They take the stores, not the cache:
// the caller holds the cache's lock (CTSCache::Read), so the client, its union
// and the security are read at one moment.
//
// A security the cache does not hold gives kRightsUnknown whatever the client:
// nothing may be traded on a security of which nothing is known.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "cache/stores/CacheStores.h"
#include "model/SecurityData.h"

namespace qxa {

// The flag byte of a risk template for a security and a client (bits 0-3 the
// values of the four rights, bits 4-7 their presence); nullopt allows every
// right. The risk templates are held above the cache: without a lookup, every
// right is allowed.
using TemplateFlagsFn =
    std::function<std::optional<uint8_t>(uint8_t templateId, const CSecurityData& security, uint32_t clientId)>;

// The rights bits (kRightTradeable ...) of the client (negative: none) on the
// security: kRightsUnknown for a security not held; the security's own bits
// without a client or for a client not held; else the client's rights under
// the template of its union's category (or of its own).
uint32_t GetSecurityRights(const CacheStores& stores, int32_t clientId, uint16_t secid,
                           const TemplateFlagsFn& templateFlags = {});

// The rights the permissions answer shows: kRightsUnknown for a security not
// held; its own bits without a client or for a client not held; else
// CalcSecurityPermissionBits of the security and the client.
uint32_t GetSecurityPermissions(const CacheStores& stores, int32_t clientId, uint16_t secid,
                                const TemplateFlagsFn& templateFlags = {});

// Nothing unless the client may trade and the security trades (the loose test);
// then tradeable by the strict test; only a tradeable security is marketable
// (market-order bit), shortable (a client other than spot, short-sale bit) and
// longable (credit bit). With a mask, each right also needs its value and
// presence bits in it.
uint32_t CalcSecurityPermissionBits(const CSecurityData* security, const CRightsClient* client, const uint8_t* mask);

// One right of GetSecurityRights each. A client id that does not fit 31 bits
// (kNoClient) names no client.
bool IsSecurityTradeable(const CacheStores& stores, uint16_t secid, uint32_t clientId,
                         const TemplateFlagsFn& templateFlags = {});
bool HasMarketPermit(const CacheStores& stores, uint16_t secid, uint32_t clientId,
                     const TemplateFlagsFn& templateFlags = {});
bool IsShortable(const CacheStores& stores, uint16_t secid, uint32_t clientId,
                 const TemplateFlagsFn& templateFlags = {});
bool IsLongable(const CacheStores& stores, uint16_t secid, uint32_t clientId,
                const TemplateFlagsFn& templateFlags = {});

// The rights any of the clients has on the security (of the four, not
// kRightsUnknown); into `allOf`, when given, the rights every one of them has
// (0 for no clients).
uint32_t CombineSecurityRights(const CacheStores& stores, const std::vector<uint32_t>& clientIds, uint16_t secid,
                               uint32_t* allOf = nullptr, const TemplateFlagsFn& templateFlags = {});

}  // namespace qxa
