#pragma once
// What the client reads when a login fails: the trade client's result code turned
// into a text (Windows-1251).
#include <cstdint>
#include <string>
#include <string_view>

namespace qxa {

struct CConnectParams;

// 1 to 14 the server's refusals (14: the server's own text, which the login left in
// the parameters), 30010 and 30012 to 30031 the library's connection and proxy
// failures; any other code the text of an internal error.
std::string GetLoginErrorText(int32_t code, const CConnectParams& params);

// Appended to the text when the server's version is not compatible.
extern const std::string_view kIncompatibleVersionSuffix;

}  // namespace qxa
