#pragma once
// The value of a quantity of a security at a price on a board, optionally
// weighed by the instrument's risk coefficients under the client's template.
// The caller holds the cache's lock; the template store takes its own after it.
#include <cstdint>

#include "cache/stores/CacheStores.h"

namespace qxa {

class CRiskTemplateStore;

// (price x point cost + accrued interest) x lot (1 on markets 4, 5 and 14) x
// quantity; with coefficients also x the sum of the side's pair (long and
// reserve long for `longSide`, else short and reserve short; each below 0 as
// 0). Rounded half away from zero; 0 when the security or its pit is unknown.
int64_t CalcPositionValue(const CacheStores& stores, const CRiskTemplateStore& templates, uint16_t secId,
                          uint16_t board, uint32_t clientId, int64_t quantity, int64_t price, bool longSide,
                          bool withoutCoefficients);

}  // namespace qxa
