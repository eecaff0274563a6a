/*
 * Masks the text in place during one scan from left to right. MaskPasswords looks for a '<'
 * followed by a name, walks that tag's attributes and replaces the secret values, then replaces
 * the content of a password element up to the position PasswordContentEnd gives. Each replacement
 * can change the text's length, so positions behind it are set anew before the scan goes on.
 */
#include "api/PasswordMask.h"

#include <array>
#include <string_view>

namespace qxa {

namespace {

constexpr std::string_view kPasswordElement = "password";
constexpr std::string_view kPasswordEndTag = "</password";
constexpr std::array<std::string_view, 4> kSecretAttributes = {"password", "oldpass", "newpass", "pin"};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameStart(char c) {
    // Plain char may be signed, and then bytes from 0x80 up would compare as negative. They count
    // as name characters, so a non-ASCII letter does not end a name.
    const unsigned char u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || u >= 0x80;
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The end tag of a password element's content. CDATA sections and comments are
// passed over whole: a password may hold "</password>" inside a CDATA section.
// Without an end tag the content runs to the end of the text.
size_t PasswordContentEnd(const std::string& text, size_t from) {
    static constexpr std::string_view kSkipped[][2] = {{"<![CDATA[", "]]>"}, {"<!--", "-->"}};
    size_t p = from;
    while ((p = text.find('<', p)) != std::string::npos) {
        const std::string_view rest = std::string_view(text).substr(p);
        if (rest.starts_with(kPasswordEndTag)) return p;
        bool skipped = false;
        for (const auto& section : kSkipped) {
            if (!rest.starts_with(section[0])) continue;
            const size_t close = text.find(section[1], p + section[0].size());
            // An unclosed section swallows the rest, so all of it counts as content and is masked.
            if (close == std::string::npos) return text.size();
            p = close + section[1].size();
            skipped = true;
            break;
        }
        if (!skipped) ++p;
    }
    return text.size();
}

bool IsSecretAttribute(std::string_view name) {
    for (std::string_view s : kSecretAttributes)
        if (name == s) return true;
    return false;
}

}  // namespace

void MaskPasswords(std::string& text) {
    size_t i = 0;
    while ((i = text.find('<', i)) != std::string::npos) {
        const size_t nameStart = i + 1;
        // End tags, comments and declarations fail this test, as '/', '!' and '?' start no name.
        // The scan then goes on just behind the '<'.
        if (nameStart >= text.size() || !IsNameStart(text[nameStart])) {
            i = nameStart;
            continue;
        }
        size_t q = nameStart;
        while (q < text.size() && IsNameChar(text[q])) ++q;
        const bool isPasswordElement = std::string_view(text).substr(nameStart, q - nameStart) == kPasswordElement;

        // The attributes, up to the end of the start tag or the start of another tag.
        bool tagClosed = false, selfClosing = false;
        while (q < text.size()) {
            while (q < text.size() && IsSpace(text[q])) ++q;
            // q stays on the '<', so the outer loop takes it up as the start of the next tag.
            if (q >= text.size() || text[q] == '<') break;
            if (text[q] == '>') {
                tagClosed = true;
                ++q;
                break;
            }
            if (text[q] == '/') {
                if (q + 1 < text.size() && text[q + 1] == '>') {
                    tagClosed = selfClosing = true;
                    q += 2;
                    break;
                }
                ++q;
                continue;
            }
            const size_t attrStart = q;
            while (q < text.size() && !IsSpace(text[q]) && text[q] != '=' && text[q] != '>' && text[q] != '/' &&
                   text[q] != '<')
                ++q;
            if (q == attrStart) {  // a stray quote or similar
                ++q;
                continue;
            }
            const std::string attr = text.substr(attrStart, q - attrStart);
            while (q < text.size() && IsSpace(text[q])) ++q;
            // A name without '=' has no value to mask; q already stands on whatever follows it.
            if (q >= text.size() || text[q] != '=') continue;
            ++q;
            while (q < text.size() && IsSpace(text[q])) ++q;
            if (q >= text.size()) break;

            const bool quoted = text[q] == '"' || text[q] == '\'';
            const size_t valueStart = quoted ? q + 1 : q;
            size_t valueEnd;
            if (quoted) {
                valueEnd = text.find(text[q], valueStart);
                // Without a closing quote the value runs to the end of the text, so a cut-off
                // secret is masked whole.
                if (valueEnd == std::string::npos) valueEnd = text.size();
            } else {
                valueEnd = valueStart;
                while (valueEnd < text.size() && !IsSpace(text[valueEnd]) && text[valueEnd] != '>' &&
                       text[valueEnd] != '<')
                    ++valueEnd;
            }
            if (IsSecretAttribute(attr)) {
                text.replace(valueStart, valueEnd - valueStart, "*");
                // The end must follow the shorter text. In <a pin="1234"/> the value spans 8 to
                // 12; after the replacement the closing quote is at 9, and q continues at 10.
                valueEnd = valueStart + 1;
            }
            // Steps over the closing quote. If it is missing, q can end one past the text's size,
            // which the loop conditions and find both tolerate.
            q = quoted ? valueEnd + 1 : valueEnd;
        }

        if (isPasswordElement && tagClosed && !selfClosing) {
            const size_t contentEnd = PasswordContentEnd(text, q);
            // In <password>abc</password> q is 10 and contentEnd 13, so "*" replaces three
            // characters and q moves to 11, the start of the end tag. Empty content becomes "*" as
            // well.
            text.replace(q, contentEnd - q, "*");
            q += 1;
        }
        i = q > i ? q : i + 1;
    }
}

}  // namespace qxa
