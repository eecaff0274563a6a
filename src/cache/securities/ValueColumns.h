#pragma once
// The column positions the market data reads by parameter id.
#include <cstdint>

namespace qxa {

// -1 where the server sent no such column.
struct CValueColumns {
    int32_t bid = -1;            // id 6
    int32_t offer = -1;          // id 7
    int32_t bidQuantity = -1;    // id 4
    int32_t offerQuantity = -1;  // id 5
    int32_t volatility = -1;     // id 24
    int32_t underlying = -1;     // id 35
    int32_t buyDeposit = -1;     // id 54
    int32_t sellDeposit = -1;    // id 55
};

}  // namespace qxa
