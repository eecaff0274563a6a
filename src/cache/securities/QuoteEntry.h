#pragma once
#include <cstdint>

namespace qxa {

// One price level of the quote table. In an update a quantity of -2 or less
// leaves its side unchanged; 0 or -1 removes it.
struct CQuoteEntry {
    uint32_t price = 0;
    uint32_t yield = 0;
    int32_t buy = 0;
    int32_t sell = 0;
    friend bool operator==(const CQuoteEntry&, const CQuoteEntry&) = default;
};

}  // namespace qxa
