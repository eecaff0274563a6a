#include "platform/CodePage.h"

#include <cstring>

#include "platform/Cp1251Table.h"
#include "platform/Cp866Table.h"

namespace qxa {

namespace platform {

namespace {

// The length of the text's first run of ASCII bytes, which both code pages write
// alike; eight bytes at a time.
std::size_t AsciiPrefix(std::string_view text) noexcept {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word & 0x8080808080808080ull) break;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}

}  // namespace

bool IsAscii(std::string_view text) noexcept { return AsciiPrefix(text) == text.size(); }

std::string Utf8ToCp1251(std::string_view utf8) {
    std::size_t i = AsciiPrefix(utf8);
    if (i == utf8.size()) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    out.append(utf8.data(), i);
    while (i < utf8.size()) {
        const long cp = DecodeUtf8(utf8.data(), utf8.size(), i);
        const int b = cp < 0 ? -1 : Cp1251FromCodePoint(static_cast<char32_t>(cp));
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
    const std::size_t ascii = AsciiPrefix(cp1251);
    if (ascii == cp1251.size()) return std::string(cp1251);
    std::string out;
    out.reserve(ascii + (cp1251.size() - ascii) * 2);
    out.append(cp1251.data(), ascii);
    for (const char c : cp1251.substr(ascii)) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
            continue;
        }
        const char16_t cp = kCp1251High[b - 0x80];
        if (cp == 0) {
            out.push_back('?');
            continue;
        }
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

std::string Cp1251ToOem(std::string_view cp1251) {
    std::string out(cp1251);
    for (char& c : out) c = static_cast<char>(kCp1251ToCp866[static_cast<unsigned char>(c)]);
    return out;
}

std::u16string Cp1251ToUtf16(std::string_view cp1251) {
    std::u16string out;
    out.reserve(cp1251.size());
    for (const char c : cp1251) {
        const auto b = static_cast<unsigned char>(c);
        const char16_t cp = b < 0x80 ? char16_t{b} : kCp1251High[b - 0x80];
        out.push_back(cp == 0 ? u'?' : cp);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = '?';
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace platform

}  // namespace qxa
