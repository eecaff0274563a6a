#pragma once
// The `pits` message of the securities a poll announced: one `pit` per board of
// each security the cache holds, in the order of the announcements and of the
// security's boards, so that a client knows each board's decimals, step, lot
// and point cost before any price of the security arrives.
#include <string>
#include <vector>

#include "cache/events/MainData.h"

namespace qxa {

class CTSCache;

// "<pits>" with the elements and "</pits>"; empty when no announced security
// the cache holds has a board (no message is sent then).
std::string WritePitsMessage(const CTSCache& cache, const std::vector<CNewSecurity>& announced);

}  // namespace qxa
