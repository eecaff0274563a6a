#include "risk/ClientMargin.h"

#include "cache/margin/MarginTable.h"
#include "cache/margin/MarginTotals.h"
#include "risk/MarginServicesFromRisk.h"

namespace qxa {

std::optional<CMarginRecord> GetClientMargin(const CacheStores& stores, const CRiskTemplateStore& templates,
                                             uint32_t clientId) {
    std::optional<CMarginRecord> record = GetClientMargin(stores, clientId, MarginServicesFromRisk(templates));
    // The copy is valued and complete: the record's reader is done with it.
    if (record) ReleaseClientMargin(stores, clientId);
    return record;
}

bool GetClientMarginSum(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t clientId,
                        double& sum) {
    // Positions off market 14 are valued with a point cost of 0: they add nothing.
    return stores.margins.SumVariationMargin(stores, clientId, MarginServicesFromRisk(templates).instrumentRisk, sum);
}

}  // namespace qxa
