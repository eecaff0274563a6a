#pragma once
// A client's margin picture: its margin record valued and completed with the
// totals over its positions and the RegT requirement of the whole account
// (CMarginRecord::CalcTotals). The caller holds the cache's lock (Read).
#include <cstdint>
#include <optional>
#include <vector>

#include "cache/margin/MarginRecord.h"
#include "cache/margin/MarginServices.h"
#include "cache/stores/CacheStores.h"

namespace qxa {

// The client's record, valued and with its totals; none when the client has
// no margin record.
std::optional<CMarginRecord> GetClientMargin(const CacheStores& stores, uint32_t clientId,
                                             const CMarginServices& services);
// Gives back what GetClientMargin took: every caller releases once it has read
// the copy. Whether the client has a margin record.
bool ReleaseClientMargin(const CacheStores& stores, uint32_t clientId);

// One RegT leg per position of a valued record whose security is held, in
// ascending security id; `today` is the day number of the expiry dates.
std::vector<CRegTLeg> BuildRegTLegs(const CacheStores& stores, const CMarginRecord& record, int64_t today,
                                    OptionPriceFn optionPrice);

}  // namespace qxa
