#include "common/XmlEscape.h"

#include <array>

namespace qxa {

namespace {

// The C0 controls XML 1.0 allows are TAB, LF and CR. The texts are Windows-1251,
// which has no C1 controls, and its one unassigned byte becomes '?' on the way to
// the client's UTF-8.
bool IsForbiddenInXml(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
}

void AppendEscaped(std::string& out, char c) {
    switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // As references: a parser keeps them in an attribute, where it would turn
        // the raw characters into blanks, so an attribute and an element that carry
        // one code read alike.
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += IsForbiddenInXml(c) ? '?' : c; break;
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

bool NeedsXmlEscape(std::string_view input) {
    for (char c : input) {
        if (c == '&' || c == '"' || c == '\'' || c == '<' || c == '>' || static_cast<unsigned char>(c) < 0x20)
            return true;
    }
    return false;
}

std::string XmlEscapeKeepEntities(std::string_view input) {
    static constexpr std::array<std::string_view, 5> entities = {"&lt;", "&gt;", "&amp;", "&quot;", "&apos;"};
    std::string out;
    out.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '&') {
            bool kept = false;
            for (std::string_view e : entities) {
                if (input.substr(i, e.size()) == e) {
                    out += e;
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

}  // namespace qxa
