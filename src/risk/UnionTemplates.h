#pragma once
// The risk templates that serve a client or a union, looked up through the
// cache's categories in the template store: copies of the templates, what a
// union's chain of category, template id and stored template holds, its
// trading flags for a security, and the template marks of a client's union.
// The caller holds the cache's lock; the store takes its own after it.
#include <cstdint>
#include <optional>
#include <string>

#include "cache/stores/CacheStores.h"
#include "risk/RiskTemplate.h"

namespace qxa {

class CRiskTemplateStore;

// A copy of the template of the client (mode as GetClientTemplateId) or of the
// union's category; none when the id is 0 or the store does not hold it.
std::optional<CRiskTemplate> GetClientRiskTemplate(const CacheStores& stores, const CRiskTemplateStore& templates,
                                                   uint32_t clientId, uint8_t mode);
std::optional<CRiskTemplate> GetUnionRiskTemplate(const CacheStores& stores, const CRiskTemplateStore& templates,
                                                  uint32_t unionId);
// The copy forms: false, `out` unchanged, when there is none.
bool GetClientRiskTemplateCopy(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t clientId,
                               CRiskTemplate& out, uint8_t mode);
bool GetUnionRiskTemplateCopy(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t unionId,
                              CRiskTemplate& out);

// How far a union's chain goes: its record, its category, the category's
// template id, the template in the store.
struct CUnionTemplateInfo {
    bool found = false;
    uint8_t category = 0;
    bool hasTemplateId = false;
    uint8_t templateId = 0;
    bool stored = false;
};
CUnionTemplateInfo GetUnionTemplateInfo(const CacheStores& stores, const CRiskTemplateStore& templates,
                                        uint32_t unionId);
// The template's trading flags of the security for the union's category;
// false for union 0, an unknown union or security, or a category without a
// template id.
bool GetUnionInstrumentFlags(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t unionId,
                             uint16_t secId);

// GetClientUnion, telling in `templatePresent` whether the union's category
// has a template the store holds.
std::optional<std::string> GetClientUnion(const CacheStores& stores, const CRiskTemplateStore& templates,
                                          uint32_t clientId, bool name, bool& templatePresent);
// GetClientWithUnion; with `needTemplate` 0 also when the union's category has
// no template the store holds.
uint32_t GetClientWithUnion(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t clientId,
                            bool needTemplate);

}  // namespace qxa
