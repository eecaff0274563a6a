#pragma once
// One security's subscription change in the older single-item form: the
// changes are added to the board's counts as they are.
#include <cstdint>

namespace qxa {

struct CSubscribeItem {
    uint16_t secid = 0;
    int32_t quotations = 0;
    int32_t quotes = 0;
    int32_t allTrades = 0;
    uint16_t board = 65280;  // the security's primary board
};

}  // namespace qxa
