#pragma once
// The side of an order or a trade as its letters give it.
#include <string_view>

namespace qxa {

// False for a buy ("B...") or a sell ("S...") and, when `allowX0` is set, for
// the text "X0" exactly; true for anything else. The asset checks apply only
// orders and trades that are not cross-side to a client's assets.
constexpr bool IsCrossSide(std::string_view side, bool allowX0) {
    if (!side.empty() && (side[0] == 'B' || side[0] == 'S')) return false;
    if (allowX0 && side == "X0") return false;
    return true;
}

}  // namespace qxa
