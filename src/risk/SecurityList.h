#pragma once
// The securities a portfolio command's list names: items "BOARD:CODE" joined
// by ',', each looked up by board and code and kept when its market is one the
// calculation values.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/SecurityData.h"

namespace qxa {

struct CacheStores;

using SecurityMarketTest = std::function<bool(const CSecurityData&)>;

// The list's securities in the order named (the list ends at a carriage
// return; blanks around items and fields do not count). False at the first
// item that is not exactly a board and a code, names no security of the cache
// or one `onMarket` refuses, or is longer than any item can be (511
// characters, 255 a field); that item, trimmed, is in `bad`.
bool ListedSecurities(const CacheStores& stores, std::string_view list, const SecurityMarketTest& onMarket,
                      std::vector<CSecurityData>& securities, std::string& bad);

}  // namespace qxa
