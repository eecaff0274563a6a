#pragma once
// The sec_info_upd message: a change of a security's deposits, point cost or
// price limits, one message (kind 0) per change of a batch.
//   <sec_info_upd><secid>N</secid><seccode>..</seccode><market>N</market>
//   [<buy_deposit>|<bgo_c>] [<sell_deposit>|<bgo_nc>] [<bgo_buy>] [<point_cost>]
//   [<minprice>] [<maxprice>]</sec_info_upd>
#include <string>
#include <vector>

#include "cache/events/MainData.h"

namespace qxa {

class CTSCache;
class IOutputHost;

// The message of one change. Throws std::runtime_error for a mask of 0 ("SecParam
// mask is null."), a security the cache does not know ("Can not find symbol by id
// (N)") and a deposit of a kind that has none ("Wrong sectype (K, S1)", "..S2)",
// "..,S3)"). Deposits show two decimals ("0.00" for none), the point cost six
// significant digits, the price limits the decimals of the primary board.
std::string WriteSecInfoUpdateXml(const CSecParamChange& change, const CTSCache& cache);

// One message per change in order; a change that fails is logged under `name` and
// passed over, and the changes after it are still sent.
void SendSecInfoUpdates(IOutputHost& host, const std::vector<CSecParamChange>& changes, const CTSCache& cache,
                        std::string_view name, uint32_t line);

}  // namespace qxa
