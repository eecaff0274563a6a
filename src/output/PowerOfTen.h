#pragma once
// The power-of-ten scale of the message writers: a mantissa with d decimals is
// mantissa / PowerOfTen(d). The exact table covers every count of decimals a
// price may carry; other exponents fall back to the general power.
#include "common/FixedText.h"

namespace qxa {

inline double PowerOfTen(int n) { return Pow10(n); }

}  // namespace qxa
