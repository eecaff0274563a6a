/*
 * Stateless helpers that answer by a switch, a fixed table or a range test; input out of range
 * gets a fallback answer, not an error.
 */
#include "cache/CacheFunctions.h"

#include <array>

#include "cache/ReferenceLists.h"

namespace qxa {

bool IsMarketOfKindA(uint8_t market) {
    switch (market) {
        case 0:
        case 1:
        case 4:
        case 7:
        case 14:
        case 15: return true;
        default: return false;
    }
}

void SetOrClearBits(uint32_t& mask, uint32_t bits, bool set) {
    if (set)
        mask |= bits;
    else
        mask &= ~bits;
}

double Pow10Table(int32_t n) {
    static constexpr std::array<double, 10> kUp = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    static constexpr std::array<double, 10> kDown = {1.0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};
    // The exponent is the table index: 3 gives 1000 from kUp, and -2 gives 0.01 from kDown[2].
    if (n >= 0 && n <= 9) return kUp[n];
    if (n < 0 && n >= -9) return kDown[-n];
    return 1.0;
}

bool IsYSettleCode(const char* code, uint32_t& value) {
    const int32_t parsed = ParseSettleCode(code);
    // On false, value keeps what the caller had in it.
    if (parsed < 2 || parsed > 5) return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

}  // namespace qxa
