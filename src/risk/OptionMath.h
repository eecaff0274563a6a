#pragma once
// Option pricing helpers of the margin figures.
#include <cstdint>

namespace qxa {

// N(x), from a table of the upper tail at steps of 0.005 up to 6.
double NormalCdf(double x);
// The table entry i: 1 - N(0.005 * i) to 8 significant digits, i = 0..1200.
double NormalTailEntry(int i);
// Black's 1976 value with a zero rate: call or put on S with strike K,
// volatility v in units of 0.0001 and T years; rounded, halves away from zero.
int32_t BlackOptionValue(uint8_t call, int32_t S, int32_t K, int32_t v, double T);
// The 21-character option symbol: a six-character root, YYMMDD, "C" or "P", eight strike digits.
bool IsOccOptionSymbol(const char* text);
bool IsOccPut(const char* text);
bool IsOccCall(const char* text);

}  // namespace qxa
