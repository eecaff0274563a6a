/*
 * Joins two lookups: the cache leads from a client or union to a template id, and the template
 * store answers for that id. The template getters go through Stored, and the copy forms wrap the
 * getters that return an optional. The last two functions extend cache lookups of the same name,
 * which have fewer parameters, with a test of whether the union's template is in the store.
 */
#include "risk/UnionTemplates.h"

#include "cache/ops/ClientOps.h"
#include "risk/RiskTemplateStore.h"

namespace qxa {

namespace {

std::optional<CRiskTemplate> Stored(const CRiskTemplateStore& templates, uint8_t id) {
    CRiskTemplate copy;
    // Id 0 means that no template is assigned, so the store is not asked for it.
    if (id == 0 || !templates.Get(id, &copy)) return std::nullopt;
    return copy;
}

}  // namespace

std::optional<CRiskTemplate> GetClientRiskTemplate(const CacheStores& stores, const CRiskTemplateStore& templates,
                                                   uint32_t clientId, uint8_t mode) {
    return Stored(templates, GetClientTemplateId(stores, clientId, mode));
}

std::optional<CRiskTemplate> GetUnionRiskTemplate(const CacheStores& stores, const CRiskTemplateStore& templates,
                                                  uint32_t unionId) {
    return Stored(templates, GetUnionTemplateId(stores, unionId));
}

bool GetClientRiskTemplateCopy(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t clientId,
                               CRiskTemplate& out, uint8_t mode) {
    auto found = GetClientRiskTemplate(stores, templates, clientId, mode);
    if (!found) return false;
    // Assigned after the test, so a failed lookup leaves the caller's template alone; the local
    // copy is moved as it is not needed again.
    out = std::move(*found);
    return true;
}

bool GetUnionRiskTemplateCopy(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t unionId,
                              CRiskTemplate& out) {
    auto found = GetUnionRiskTemplate(stores, templates, unionId);
    if (!found) return false;
    out = std::move(*found);
    return true;
}

// Stops at the first broken link and leaves the later fields at their defaults. A result with
// `found` set and `hasTemplateId` clear thus means that the union's category has no entry, and
// `category` tells which one it was.
CUnionTemplateInfo GetUnionTemplateInfo(const CacheStores& stores, const CRiskTemplateStore& templates,
                                        uint32_t unionId) {
    CUnionTemplateInfo info;
    const CUnionRecord* record = stores.unions.FindRecord(unionId);
    if (!record) return info;
    info.found = true;
    info.category = record->category;
    // The map is searched directly, because an id alone could not tell a category without an entry
    // from one whose entry holds id 0.
    const auto entry = stores.categories.unions.find(record->category);
    if (entry == stores.categories.unions.end()) return info;
    info.hasTemplateId = true;
    info.templateId = entry->second.templateId;
    info.stored = templates.Has(info.templateId);
    return info;
}

bool GetUnionInstrumentFlags(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t unionId,
                             uint16_t secId) {
    if (unionId == 0) return false;
    const uint8_t id = GetUnionTemplateId(stores, unionId);
    const CSecurity* security = stores.securities.Get(secId);
    // Both lookups may come back empty, and the security is dereferenced in the call below.
    if (id == 0 || !security) return false;
    return templates.GetInstrumentFlags(id, *security);
}

std::optional<std::string> GetClientUnion(const CacheStores& stores, const CRiskTemplateStore& templates,
                                          uint32_t clientId, bool name, bool& templatePresent) {
    // Cleared first, so that a client without a union text does not leave the caller's earlier
    // value standing.
    templatePresent = false;
    // Calls the overload without the template store, not this function again.
    std::optional<std::string> text = GetClientUnion(stores, clientId, name);
    if (text) {
        const uint8_t id = GetUnionTemplateId(stores, GetClientWithUnion(stores, clientId));
        templatePresent = id != 0 && templates.Has(id);
    }
    return text;
}

uint32_t GetClientWithUnion(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t clientId,
                            bool needTemplate) {
    const uint32_t unionId = GetClientWithUnion(stores, clientId);
    // Without `needTemplate` the union is returned whatever its template. Take union 7, whose
    // category has template id 3 that the store lacks: the result is 7 here, but 0 when the
    // template is needed.
    if (unionId == 0 || !needTemplate) return unionId;
    const uint8_t id = GetUnionTemplateId(stores, unionId);
    return id != 0 && templates.Has(id) ? unionId : 0;
}

}  // namespace qxa
