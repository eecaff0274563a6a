#pragma once
// Small functions of the cache's stores: no lock, no state.
#include <cstdint>

namespace qxa {

// Markets whose securities follow the first kind of trading rules: 0, 1, 4, 7, 14, 15.
bool IsMarketOfKindA(uint8_t market);
// ORs the bits into the mask when `set`, clears them otherwise.
void SetOrClearBits(uint32_t& mask, uint32_t bits, bool set);
// 10 to the power n for n from -9 to 9; 1.0 for any other n.
double Pow10Table(int32_t n);
// True for the 'Y' settlement codes (Y0, Y1, Y2, other Y...), with their value 2 to 5.
bool IsYSettleCode(const char* code, uint32_t& value);

}  // namespace qxa
