#pragma once
// Doubles in the C library's "%.*g" form ("%g" is six digits; a stream's
// default output is the same), written without printf or a stream: both cost
// far more than the digits, and some of these texts are made for every value
// read from the server.
#include <string>

namespace qxa {

inline constexpr int kMaxSignificant = 17;  // enough to tell any two doubles apart

// `significant` digits (1 to kMaxSignificant) as "%.*g" writes them in the "C"
// locale, whatever the process's locale: "0.1", "1e+16", "-0", "nan", "-inf".
void AppendGeneralText(std::string& out, double value, int significant);
std::string GeneralText(double value, int significant = 6);

}  // namespace qxa
