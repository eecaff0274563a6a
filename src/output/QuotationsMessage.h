#pragma once
// The `quotations` message: the parameter columns a poll changed, one
// `quotation` per security and board with at least one shown value:
//   <quotations><quotation secid="N"><board>B</board><seccode>S</seccode>
//   [<point_cost>C</point_cost>\n] [<bgo_buy>D</bgo_buy>\n] [<accruedintvalue>A</accruedintvalue>]
//   <last>..</last><bid>..</bid>...</quotation>...</quotations>
// Each column is shown under the tag of its parameter id (QuotationTags.h): prices
// with the security's decimals, other values with their own, the time as a time
// text, status letters as characters ("undefined" for none). A value of
// 0x80000000 is no value and is not written. point_cost and bgo_buy come with the
// first quotation of a security after its quotations subscription started (which
// clears the security's start mark in the cache), else with a change of the
// security's parameters in the same poll; accruedintvalue with every quotation of
// a bond.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cache/events/MainData.h"
#include "output/QuotationTags.h"

namespace qxa {

class CTSCache;

// The whole message, or empty when no column is written (nothing is sent).
// Securities the cache does not hold are logged and passed over. Throws
// ErrIncorrectTagIndex for a value outside the session's column list.
std::string WriteQuotationsMessage(const std::map<uint16_t, CSymbolMap>& marketData,
                                   const std::vector<CSecParamChange>& params, CTSCache& cache, bool utcTime);

}  // namespace qxa
