#pragma once
// Prices and quantities an automation host gives as floating-point values,
// turned into the protocol's integer mantissas: scaled to six decimals (or the
// board's, when more) and rounded half away from zero, then brought to the
// decimals asked for, which must lose no significant digit.
#include <cstdint>
#include <string>

#include "model/SecurityData.h"

namespace qxa::automation {

// True with the mantissa in `out`. Refused with the text of its code, naming
// `argument`, in `error`: 24 for more fractional digits than `decimals`, 8
// outside 0 to 2147483647 (and for more decimals than the scale tables hold),
// 25 off a `step` above 1.
bool ValueToMantissa(double value, uint32_t& out, uint8_t decimals, uint32_t step, std::string& error,
                     const char* argument);

// The same in the decimals of the security's board (its default decimals when
// the board is not its own); below 0 only on a board that admits signed prices.
// With `stepCheck` the mantissa must lie on the board's fixed step, or on the
// step for that price when the board has none: 26 for a price-dependent step,
// 25 otherwise. The mantissa is signed: a board may admit negative prices.
bool PriceToMantissa(double value, int32_t& out, const CSecurityData& security, uint16_t board, std::string& error,
                     const char* argument, bool stepCheck);

}  // namespace qxa::automation
