#pragma once
// Comparison of C strings that ignores the case of ASCII letters, as the C
// library's locale-independent functions do: <0, 0 or >0.
#include <cstddef>

namespace qxa {

namespace platform {

int CompareNoCase(const char* a, const char* b);
// At most the first `count` characters.
int CompareNoCase(const char* a, const char* b, std::size_t count);

}  // namespace platform

}  // namespace qxa
