#pragma once
// Conversions between the client's UTF-8 and the Windows-1251 the library works in.
// Invalid UTF-8 and characters Windows-1251 lacks become '?'. A NULL input gives "".
#include <string>
#include <string_view>

namespace qxa {

namespace platform {

// Whether every byte is ASCII, which both code pages write alike.
bool IsAscii(std::string_view text) noexcept;

std::string Utf8ToCp1251(std::string_view utf8);
std::string Cp1251ToUtf8(std::string_view cp1251);

// Windows-1251 to the OEM code page (866); characters 866 lacks become '?'.
std::string Cp1251ToOem(std::string_view cp1251);
// Windows-1251 to UTF-16.
std::u16string Cp1251ToUtf16(std::string_view cp1251);
// UTF-16 to UTF-8; an unpaired surrogate becomes '?'.
std::string Utf16ToUtf8(std::u16string_view utf16);

inline std::string Utf8ToCp1251(const char* utf8) {
    return utf8 ? Utf8ToCp1251(std::string_view(utf8)) : std::string();
}
inline std::string Cp1251ToUtf8(const char* cp1251) {
    return cp1251 ? Cp1251ToUtf8(std::string_view(cp1251)) : std::string();
}

}  // namespace platform

}  // namespace qxa
