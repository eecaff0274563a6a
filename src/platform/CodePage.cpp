#include "platform/CodePage.h"

#include "platform/Cp1251Table.h"

namespace qxa {

namespace platform {

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const long cp = DecodeUtf8(utf8.data(), utf8.size(), i);
        const int b = cp < 0 ? -1 : Cp1251FromCodePoint(static_cast<char32_t>(cp));
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() * 2);
    for (const char c : cp1251) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) { out.push_back(c); continue; }
        const char16_t cp = kCp1251High[b - 0x80];
        if (cp == 0) { out.push_back('?'); continue; }
        if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        }
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return out;
}

}  // namespace platform

}  // namespace qxa
