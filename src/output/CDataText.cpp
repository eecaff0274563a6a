/*
 * Copies the text in unbroken runs, stopping only where a byte must be replaced or the section
 * split.
 */
#include "output/CDataText.h"

namespace qxa {

namespace {

bool IsForbiddenInXml(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

}  // namespace

void AppendCData(std::string& out, std::string_view text) {
    if (const size_t zero = text.find('\0'); zero != std::string_view::npos) text = text.substr(0, zero);
    out.reserve(out.size() + text.size() + 12);
    out += "<![CDATA[";
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, or bytes from 0x80 up could be negative and count as control characters.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c > '>') continue;  // the common case: nothing to look at
        // For a]]>b the match is at index 3: a]] is copied, the section reopens, and copying
        // resumes at 4.
        const bool closes = c == '>' && i >= 2 && text[i - 1] == ']' && text[i - 2] == ']';
        if (!closes && !IsForbiddenInXml(c)) continue;
        out.append(text, from, i - from);
        out += closes ? "]]><![CDATA[>" : "?";
        from = i + 1;
    }
    out.append(text, from, text.size() - from);
    out += "]]>";
}

}  // namespace qxa
