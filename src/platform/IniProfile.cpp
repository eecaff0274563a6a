#include "platform/IniProfile.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace qxa {

namespace platform {

namespace {

constexpr uint32_t kOwnBufferSize = 256;
// Profile lines are short: of a longer one the first kLineMax characters are
// kept and the rest is read past, so a line never takes more memory than that.
constexpr std::size_t kLineMax = 65536;

// The next line without its LF; false at the end of the file.
bool ReadLine(std::istream& in, std::string& line) {
    line.clear();
    bool any = false;
    for (char c = 0; in.get(c);) {
        any = true;
        if (c == '\n') return true;
        if (line.size() < kLineMax) line.push_back(c);
    }
    return any;
}

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool SameNoCase(std::string_view a, const char* b) {
    return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

std::optional<std::string> Lookup(const char* section, const char* key, const char* file) {
    if (!section || !key || !file || !*file) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    bool inSection = false;
    std::string line;
    while (ReadLine(in, line)) {
        const std::string_view text = Trim(line);
        if (text.empty() || text.front() == ';') continue;
        if (text.front() == '[') {
            const std::size_t close = text.find(']');
            inSection = close != std::string_view::npos && SameNoCase(Trim(text.substr(1, close - 1)), section);
            continue;
        }
        const std::size_t eq = text.find('=');
        if (!inSection || eq == std::string_view::npos || !SameNoCase(Trim(text.substr(0, eq)), key)) continue;
        std::string_view value = Trim(text.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::nullopt;
}

}  // namespace

uint32_t IniReadInt(const char* section, const char* key, const char* file, uint32_t fallback) {
    const std::optional<std::string> value = Lookup(section, key, file);
    if (!value) return fallback;
    uint64_t number = 0;
    for (const char c : *value) {
        if (c < '0' || c > '9') break;
        number = number * 10 + uint64_t(c - '0');
        if (number > UINT32_MAX) return UINT32_MAX;
    }
    return static_cast<uint32_t>(number);
}

const char* IniReadText(const char* section, const char* key, const char* file, char* buffer, uint32_t size) {
    thread_local char own[kOwnBufferSize];
    if (!buffer || size == 0) {
        buffer = own;
        size = kOwnBufferSize;
    }
    const std::string value = Lookup(section, key, file).value_or(std::string());
    const std::size_t n = std::min<std::size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return buffer;
}

}  // namespace platform

}  // namespace qxa
