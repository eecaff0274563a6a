#include "common/XmlText.h"

#include <array>
#include <cstring>

namespace qxa {

const char* const kXmlTooDeepText = "Error document too deeply nested.";

namespace {

// The parser's character classes, in the C locale that the library never changes.
bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsXmlAlpha(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 127 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}
bool IsXmlNameStart(char c) { return IsXmlAlpha(c) || c == '_'; }
bool IsXmlNameChar(char c) {
    return IsXmlAlpha(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ':';
}

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (size_t k = 0; k < prefix.size(); ++k) {
        char c = text[at + k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[k]) return false;
    }
    return true;
}

class NestingScan {
public:
    explicit NestingScan(std::string_view text) : t(text) {}

    bool DeeperThan(size_t limit) {
        size_t depth = 0;
        while ((p = t.find('<', p)) != std::string_view::npos) {
            if (StartsWithNoCase(t, p, "<?xml")) {
                if (!Declaration()) return false;
            } else if (t.substr(p).starts_with("<!--")) {
                SkipPast(p + 4, "-->");
            } else if (t.substr(p).starts_with("<![CDATA[")) {
                SkipPast(p + 9, "]]>");
            } else if (t.substr(p).starts_with("</")) {
                if (depth > 0) --depth;
                SkipPast(p + 2, ">");
            } else if (p + 1 < t.size() && IsXmlNameStart(t[p + 1])) {
                bool opened = false;
                if (!StartTag(opened)) return false;
                // An empty element is one level deeper too, though it holds nothing.
                if (depth + 1 > limit) return true;
                if (opened) ++depth;
            } else {
                SkipPast(p + 1, ">");  // "<!DOCTYPE …" and the like: up to the next '>'
            }
        }
        return false;
    }

private:
    void SkipSpace() {
        while (p < t.size() && IsXmlSpace(t[p])) ++p;
    }
    void SkipPast(size_t from, std::string_view end) {
        const size_t e = t.find(end, from);
        p = e == std::string_view::npos ? t.size() : e + end.size();
    }
    // name = "value", name = 'value' or name = value; false where the parser stops.
    bool Attribute() {
        if (p >= t.size() || !IsXmlNameStart(t[p])) return false;
        while (p < t.size() && IsXmlNameChar(t[p])) ++p;
        SkipSpace();
        if (p >= t.size() || t[p] != '=') return false;
        ++p;
        SkipSpace();
        if (p >= t.size()) return false;
        if (t[p] == '"' || t[p] == '\'') {
            const size_t close = t.find(t[p], p + 1);
            if (close == std::string_view::npos) return false;
            p = close + 1;
            return true;
        }
        for (; p < t.size() && !IsXmlSpace(t[p]) && t[p] != '/' && t[p] != '>'; ++p)
            if (t[p] == '"' || t[p] == '\'') return false;
        return true;
    }
    // An element's start tag; opened: it ends with ">" (not "/>").
    bool StartTag(bool& opened) {
        ++p;
        while (p < t.size() && IsXmlNameChar(t[p])) ++p;
        for (;;) {
            SkipSpace();
            if (p >= t.size()) return false;
            if (t[p] == '/') {
                if (p + 1 >= t.size() || t[p + 1] != '>') return false;
                p += 2;
                return true;
            }
            if (t[p] == '>') {
                ++p;
                opened = true;
                return true;
            }
            if (!Attribute()) return false;
        }
    }
    // "<?xml …>": only its version, encoding and standalone values are read as
    // attributes; anything else is passed over up to a blank or '>'.
    bool Declaration() {
        p += 5;
        while (p < t.size()) {
            if (t[p] == '>') {
                ++p;
                return true;
            }
            SkipSpace();
            if (StartsWithNoCase(t, p, "version") || StartsWithNoCase(t, p, "encoding") ||
                StartsWithNoCase(t, p, "standalone")) {
                if (!Attribute()) return false;
            } else {
                while (p < t.size() && t[p] != '>' && !IsXmlSpace(t[p])) ++p;
            }
        }
        return false;
    }

    std::string_view t;
    size_t p = 0;
};

}  // namespace

bool NestsDeeperThan(std::string_view text, size_t limit) { return NestingScan(text).DeeperThan(limit); }

std::string ParseCp1251Xml(TiXmlDocument& doc, const std::string& text) {
    // The parser reads up to the first NUL.
    const std::string_view parsed(text.c_str(), std::strlen(text.c_str()));
    if (NestsDeeperThan(parsed, kMaxXmlNesting)) return kXmlTooDeepText;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    return doc.Error() ? std::string(doc.ErrorDesc()) : std::string();
}

}  // namespace qxa
