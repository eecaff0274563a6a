/*
 * Makes control bytes visible as backslash escapes and copies all other bytes unchanged.
 */
#include "common/ControlEscape.h"

namespace qxa {

bool IsControlByte(char c) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control bytes
    // without the cast.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

bool HoldsControlByte(std::string_view text) {
    for (const char c : text)
        if (IsControlByte(c)) return true;
    return false;
}

void AppendControlEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : text) {
        if (!IsControlByte(c)) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            // Two hex digits, high half first: 0x1F becomes \x1f.
            const auto u = static_cast<unsigned char>(c);
            const char escaped[] = {'\\', 'x', kHex[u >> 4], kHex[u & 0xF]};
            out.append(escaped, sizeof escaped);
        }
    }
}

}  // namespace qxa
