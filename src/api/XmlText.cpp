/*
 * Builds escaped copies of text one byte at a time through AppendEscaped, so every variant
 * replaces the same five characters.
 */
#include "api/XmlText.h"

#include <array>

namespace {

void AppendEscaped(std::string& out, char c) {
    switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
    }
}

}  // namespace

void XmlEscape(const char* input, std::string& output) {
    output.clear();
    if (!input) return;
    for (const char* p = input; *p; ++p) AppendEscaped(output, *p);
}

std::string XmlEscape(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (char c : input) AppendEscaped(out, c);
    return out;
}

// Running it twice changes nothing more: "a&lt;b & c" becomes "a&lt;b &amp; c", and a second pass
// keeps both references.
std::string XmlEscapeKeepEntities(std::string_view input) {
    static constexpr std::array<std::string_view, 5> entities = {"&lt;", "&gt;", "&amp;", "&quot;", "&apos;"};
    std::string out;
    out.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '&') {
            bool kept = false;
            for (std::string_view e : entities) {
                // Near the end of the input substr gives a shorter piece, which matches no entity,
                // so a cut "&am" becomes "&amp;am".
                if (input.substr(i, e.size()) == e) {
                    out += e;
                    // One less than the length, because the loop's own ++i steps over the last
                    // character.
                    i += e.size() - 1;
                    kept = true;
                    break;
                }
            }
            if (kept) continue;
        }
        AppendEscaped(out, input[i]);
    }
    return out;
}
