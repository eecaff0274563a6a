#pragma once
// The united limits of one union, from its united portfolio: the union's
// figures and one forts_money line per member client, inside `positions`.
#include <string>
#include <string_view>
#include <vector>

#include "model/UnitedPortfolio.h"

namespace qxa {

// <positions><united_limits union="U"><open_equity>..</open_equity><equity>..</equity>
// <requirements>..</requirements><free>..</free><vm>..</vm><finres>..</finres><go>..</go>
// </united_limits><forts_money><client>C</client><union>U</union><current>..</current>
// <free>..</free></forts_money>...</positions>. vm and finres are those of the first
// money row of the derivatives market (0 without one); free is cover less the initial
// requirement; current and free of a member are left out when 0. Members are
// given in id order; one without a code is left out. Every code is escaped.
std::string UnitedLimitsMessage(const CUnitedPortfolio& portfolio, std::string_view unionCode,
                                const std::vector<std::string>& memberCodes);

}  // namespace qxa
