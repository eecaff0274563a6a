#pragma once
// The operations on clients and unions that span stores: storing, changing and
// removing them with their union membership and category counts, the risk
// template ids that serve them and the member clients of a union. They take the
// stores, not the cache: the caller holds the cache's lock.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cache/stores/CacheStores.h"
#include "model/ClientRecord.h"

namespace qxa {

// A copy of the first (lowest) member of the aggregate `id`; false when it
// has none or that client is not held.
bool GetFirstMemberClient(const CacheStores& stores, uint32_t id, CClient& out);

// Event kinds of the cache's event queue for clients and unions.
inline constexpr uint32_t kEventClient = 512;
inline constexpr uint32_t kEventUnion = 4096;
inline constexpr uint32_t kEventUnionCategory = 8192;

// What a stored or changed client tells the risk-template check: a category
// that came into use (0: none).
struct CClientCategories {
    uint8_t clientCategory = 0;
    uint8_t unionCategory = 0;
    bool known = true;  // false: an update of a client not held, nothing changed
};

// A new client, or a client announced again (replaced in place, re-keyed by its
// new code, moved to its new union). The client category is reported on every
// call; the union category when the client has a union whose record is held.
CClientCategories PutClient(CacheStores& stores, const CClient& client);
// Applies the update's masked fields to the held client. Reports a client
// category when it gains its first user, a union category when the new union's
// differs from the old one's.
CClientCategories UpdateClient(CacheStores& stores, const CClientUpdate& update);
// Removes the client, its union membership (the union's entry goes with its
// last member) and its count in its category; false when not held.
bool DelClient(CacheStores& stores, uint32_t clientId);
// Stores the union's record; a union already in the member table keeps its
// members and takes the record's code and name.
void PutUnion(CacheStores& stores, uint32_t unionId, const CUnionRecord& record);

// The template of a category. A new entry counts the clients (unions) already
// held with that category; a remapped one keeps its count.
void PutClientCategory(CacheStores& stores, uint8_t category, uint8_t templateId);
void PutUnionCategory(CacheStores& stores, uint8_t category, uint8_t templateId);
// Queues {category, template id} for each subscriber of union-category events;
// without one nothing is kept.
void PutUnionCategoryEvent(CacheStores& stores, uint8_t category, uint8_t templateId);

// Which category GetClientTemplateId looks at.
inline constexpr uint8_t kTemplateOwn = 0;
inline constexpr uint8_t kTemplateUnion = 1;
inline constexpr uint8_t kTemplateUnionOrOwn = 2;
uint8_t GetClientTemplateId(const CacheStores& stores, uint32_t clientId, uint8_t mode);
// 0 for a union not held, of category 0 or of a category without a template.
uint8_t GetUnionTemplateId(const CacheStores& stores, uint32_t unionId);

// The code (or with `name` the name) of the client's union; nullopt when the
// client is not held, has no union or its union's record is not held.
std::optional<std::string> GetClientUnion(const CacheStores& stores, uint32_t clientId, bool name);
// The client's code (or its name); nullopt for a client not held.
std::optional<std::string> GetClientText(const CacheStores& stores, uint32_t clientId, bool code);
// A client held whose account type is 3.
bool IsClientType3(const CacheStores& stores, uint32_t clientId);
// The client's union id; 0 for a client not held or without a union.
uint32_t GetClientWithUnion(const CacheStores& stores, uint32_t clientId);
// The member ids of a union in the member table, into `members` (cleared
// first); 0 and `members` untouched for a union not in the table.
std::size_t GetUnionMembers(const CacheStores& stores, uint32_t unionId, CIdSet& members);
inline std::size_t GetUnionMemberList(const CacheStores& stores, uint32_t unionId, CIdSet& members) {
    return GetUnionMembers(stores, unionId, members);
}
// {code, id} of the unions with at least one member, by id.
std::vector<std::pair<std::string, uint32_t>> ListUnions(const CacheStores& stores);

}  // namespace qxa
