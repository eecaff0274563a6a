#pragma once
// The securities of a set of markets, for an automation host.
#include <cstdint>
#include <string>
#include <vector>

#include "model/SecurityData.h"

namespace qxa {

class CTSClient;

namespace automation {

// With the session established and its reference data loaded: 0 with the
// securities whose market bit is in `marketMask` (bits as MarketToBit gives
// them). -2007 with its text before that, -2009 with its text while the
// session is being aborted.
int32_t GetSecuritiesByMarkets(CTSClient& session, uint32_t marketMask, std::string& error,
                               std::vector<CSecurityBase>& result);

}  // namespace automation

}  // namespace qxa
