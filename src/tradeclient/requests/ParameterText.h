#pragma once
// The text of an error-table code with the name of the parameter it refuses,
// in the session's language, as the automation interface writes it into a
// caller's buffer.
#include <cstdint>
#include <string>

namespace qxa {

inline constexpr uint32_t kTextUnknownParameter = 8;  // a client or a trader that is not known
inline constexpr uint32_t kTextUnknownSecurity = 10;  // a board or a security that is not known

std::string ParameterErrorText(uint32_t code, const char* parameter);
// A code whose text names two parameters.
std::string ParameterErrorText(uint32_t code, const char* first, const char* second);

}  // namespace qxa
