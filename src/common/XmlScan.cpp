/*
 * Walks an XML text once and reports its nodes, elements, attributes and texts to a handler, as
 * positions in the text and without building a tree. ScanXml cuts the text and starts a Scanner,
 * whose Document loop reads one top-level node after another; Node picks the reader by the opening
 * characters, and Element follows the nesting with its own stack. Each helper takes a position and
 * returns the next one, or kNull where it gives up. DecodeXmlValue later turns a reported range
 * into a string with the same character reader the scan used.
 */
#include "common/XmlScan.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace qxa {

namespace {

// The parser's null pointer: it has stopped.
constexpr size_t kNull = std::string_view::npos;

// The parser's character classes, in the C locale that the library never changes.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
// Bytes from 127 up count as letters, so names in Cyrillic are accepted. The cast matters where
// char is signed and such bytes would be negative.
bool IsAlpha(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 127 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return IsAlpha(c) || c == '_'; }
bool IsNameChar(char c) { return IsAlpha(c) || IsDigit(c) || c == '_' || c == '-' || c == '.' || c == ':'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct Entity {
    std::string_view text;
    char value;
};
// The ";" belongs to the match, so "&lt" without it is an unknown '&'.
constexpr Entity kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};

// The parser's reading of one character at p: the next position (kNull where it
// gives up), the character and whether it is kept (an unknown '&' is dropped).
// Numeric references take everything up to the next ';' and read the digits back
// from there, so "&#x" ... "x41;" is one character however much lies between.
size_t ReadChar(std::string_view t, size_t p, char& value, bool& kept) {
    kept = true;
    value = t[p];
    if (t[p] != '&') return p + 1;
    const size_t n = t.size();
    // A "&#" that ends the text does not get in here; its '&' is dropped below like an unknown
    // one.
    if (p + 2 < n && t[p + 1] == '#') {
        const bool hex = t[p + 2] == 'x';
        if (hex && p + 3 >= n) return kNull;
        const size_t semi = t.find(';', hex ? p + 3 : p + 2);
        if (semi == std::string_view::npos) return kNull;
        unsigned long ucs = 0;
        unsigned long mult = 1;
        // Reads the digits from the ";" back to the nearest 'x' or '#', the weight growing by the
        // base at each step: "&#x41;" gives 1 + 4 * 16 = 65, "&#65;" gives 5 + 6 * 10 = 65.
        // Something else among the digits makes the reader give up.
        for (size_t q = semi - 1; t[q] != (hex ? 'x' : '#'); --q) {
            const char c = t[q];
            unsigned long digit;
            if (IsDigit(c))
                digit = static_cast<unsigned long>(c - '0');
            else if (hex && c >= 'a' && c <= 'f')
                digit = static_cast<unsigned long>(c - 'a' + 10);
            else if (hex && c >= 'A' && c <= 'F')
                digit = static_cast<unsigned long>(c - 'A' + 10);
            else
                return kNull;
            ucs += mult * digit;
            mult *= hex ? 16 : 10;
        }
        value = static_cast<char>(ucs);
        return semi + 1;
    }
    for (const Entity& e : kEntities) {
        if (t.substr(p, e.text.size()) == e.text) {
            value = e.value;
            return p + e.text.size();
        }
    }
    // Only the '&' is lost and reading goes on behind it: "&nbsp;" reads as "nbsp;".
    kept = false;
    return p + 1;
}

// One pass over one text; the flags and stacks are not reset, so each scan needs its own object.
// The text must outlive it, since names are kept as views.
class Scanner {
public:
    Scanner(std::string_view text, XmlScanHandler& handler) : t(text), n(text.size()), h(handler) {}

    XmlScanResult Document() {
        XmlScanResult result;
        if (n == 0) {
            result.error = true;
            return result;
        }
        bool anyNode = false;
        size_t p = SkipSpace(0);
        for (;;) {
            if (p == kNull || p >= n) {
                result.end = n;
                break;
            }
            // Text behind the last node ends the scan without an error: "<a/> x" gives end 5.
            if (t[p] != '<') {  // the parser reads nothing more
                result.end = p;
                break;
            }
            anyNode = true;
            const size_t start = p;
            p = Node(p, 0);
            if (m_stopped || m_error || p == kNull) {
                // A declaration or CDATA section the parser gives up on ends the
                // document there, without an error.
                result.end = start;
                break;
            }
            p = SkipSpace(p);
        }
        result.stopped = m_stopped;
        // A text without a node, such as one of blanks alone, is an error as well.
        result.error = m_error || (!anyNode && !m_stopped);
        return result;
    }

private:
    // Fail and Stop both return kNull, so a reader can return them directly; the flag tells a
    // malformed text from a handler that wants no more.
    size_t Fail() {
        m_error = true;
        return kNull;
    }
    size_t Stop() {
        m_stopped = true;
        return kNull;
    }
    // The parser's SkipWhiteSpace: null at the end of the text.
    size_t SkipSpace(size_t p) const {
        // Blanks that run to the end give n, while a start at the end gives kNull, so callers have
        // to test for both.
        if (p == kNull || p >= n) return kNull;
        while (p < n && IsSpace(t[p])) ++p;
        return p;
    }
    bool At(size_t p, std::string_view s) const { return p != kNull && p < n && t.substr(p, s.size()) == s; }
    // Only the text is lowered, so s has to be given in lower case.
    bool AtNoCase(size_t p, std::string_view s) const {
        if (p == kNull || p >= n || n - p < s.size()) return false;
        for (size_t k = 0; k < s.size(); ++k)
            if (Lower(t[p + k]) != s[k]) return false;
        return true;
    }
    size_t ReadName(size_t p) const {
        if (p == kNull || p >= n || !IsNameStart(t[p])) return kNull;
        while (p < n && IsNameChar(t[p])) ++p;
        return p;
    }
    // Up to the quote that closes a value: the position of that quote, or null.
    size_t QuotedEnd(size_t p, char quote) const {
        // References are stepped over whole, so the middle quote in "&#x"x41;" does not close the
        // value.
        char c;
        bool kept;
        while (p != kNull && p < n && t[p] != quote) p = ReadChar(t, p, c, kept);
        return p != kNull && p < n ? p : kNull;
    }
    // name = value; value and kind receive the value as the parser reads it.
    size_t Attribute(size_t p, XmlRange& name, XmlRange& value, XmlValueKind& kind) const {
        // The ranges leave out the quotes: a="1" at 0 gives the name 0..1, the value 3..4 and the
        // next position 5. A value that ends the text gives kNull, because the tag around it still
        // has to close.
        p = SkipSpace(p);
        if (p == kNull || p >= n) return kNull;
        name.begin = p;
        p = ReadName(p);
        if (p == kNull || p >= n) return kNull;
        name.end = p;
        p = SkipSpace(p);
        if (p == kNull || p >= n || t[p] != '=') return kNull;
        p = SkipSpace(p + 1);
        if (p == kNull || p >= n) return kNull;
        if (t[p] == '"' || t[p] == '\'') {
            kind = XmlValueKind::kQuoted;
            value.begin = p + 1;
            const size_t close = QuotedEnd(p + 1, t[p]);
            if (close == kNull || close + 1 >= n) return kNull;
            value.end = close;
            return close + 1;
        }
        kind = XmlValueKind::kUnquoted;
        value.begin = p;
        // Ends at a blank, '/' or '>' and may be empty, as in "a=>". A quote inside gives up the
        // attribute.
        for (; p < n && !IsSpace(t[p]) && t[p] != '/' && t[p] != '>'; ++p)
            if (t[p] == '"' || t[p] == '\'') return kNull;
        value.end = p;
        return p;
    }
    size_t Declaration(size_t p) const {
        // Steps over "<?xml". The three known attributes are read in full only to pass them, so a
        // '>' inside their quotes does not end the declaration; other words, the final '?' among
        // them, are skipped.
        p += 5;
        while (p != kNull && p < n) {
            if (t[p] == '>') return p + 1;
            p = SkipSpace(p);
            if (AtNoCase(p, "version") || AtNoCase(p, "encoding") || AtNoCase(p, "standalone")) {
                XmlRange name, value;
                XmlValueKind kind;
                p = Attribute(p, name, value, kind);
            } else {
                while (p != kNull && p < n && t[p] != '>' && !IsSpace(t[p])) ++p;
            }
        }
        return kNull;
    }
    size_t SkipPast(size_t from, std::string_view end) const {
        // Without the closing mark the rest of the text is taken and n returned, not kNull. An
        // unclosed comment is therefore no error on the document level, but inside an element the
        // missing end tag is.
        const size_t e = t.find(end, from);
        return e == std::string_view::npos ? n : e + end.size();
    }

    // One node that starts with '<' at p, on the level of an element of the given
    // depth (0: the document). An element is read with all it holds, without recursion.
    size_t Node(size_t p, size_t depth) {
        // The order of the tests matters: comments and CDATA also begin with "<!" and would
        // otherwise end at the first '>'.
        if (!h.OnNode(depth + 1)) return Stop();
        if (AtNoCase(p, "<?xml")) return Declaration(p);
        if (At(p, "<!--")) return SkipPast(p + 4, "-->");
        if (At(p, "<![CDATA[")) {
            const size_t close = t.find("]]>", p + 9);
            // A section with nothing behind it is given up: the document ends there, whereas an
            // open element turns this into an error.
            if (close == std::string_view::npos || close + 3 >= n) return kNull;
            if (!h.OnText({p + 9, close}, XmlValueKind::kCData, depth)) return Stop();
            return close + 3;
        }
        if (At(p, "<!") || p + 1 >= n || !IsNameStart(t[p + 1])) return SkipPast(p + 1, ">");
        return Element(p);
    }

    // An element whose end tag is still to come; content is the position just behind its start
    // tag, where the range for OnElementEnd begins.
    struct Open {
        XmlRange name;
        size_t content;
    };

    // Loops over start tags and content until the stack is back at the height it had on entry, so
    // deep nesting costs heap and not call stack. For "<a>x</a>" the handler gets OnNode(1),
    // OnElement("a", 1), OnNode(2), OnText(3..4, 1) and OnElementEnd(3..4, 1), and the result is
    // 8.
    size_t Element(size_t p) {
        const size_t base = m_open.size();
        bool startTag = true;
        for (;;) {
            // The level of the next child, one more than the number of open elements. It is taken
            // anew on each pass because the stack changes.
            const size_t depth = m_open.size() + 1;
            if (startTag) {
                startTag = false;
                p = SkipSpace(p + 1);
                XmlRange name{p, ReadName(p)};
                // The parser holds the element (and has descended into it) even
                // when its name cannot be read.
                const std::string_view nameText = name.end == kNull ? std::string_view() : t.substr(p, name.size());
                // Comes before the attributes are read, so the handler may hear of an element
                // whose tag then turns out malformed.
                if (!h.OnElement(nameText, depth)) return Stop();
                if (name.end == kNull || name.end >= n) return Fail();
                p = name.end;
                // One list serves all elements, since a start tag is read to its end before a
                // child's begins.
                m_names.clear();
                m_nameSet.clear();
                bool empty = false;
                for (;;) {
                    p = SkipSpace(p);
                    if (p == kNull || p >= n) return Fail();
                    if (t[p] == '/') {
                        if (p + 1 >= n || t[p + 1] != '>') return Fail();
                        p += 2;
                        empty = true;
                        break;
                    }
                    if (t[p] == '>') {
                        ++p;
                        break;
                    }
                    XmlRange attrName, value;
                    XmlValueKind kind;
                    p = Attribute(p, attrName, value, kind);
                    if (p == kNull || p >= n) return Fail();
                    // A repeated name fails before the handler sees the attribute. The name is
                    // already counted when OnAttribute is called, so its last argument starts at
                    // 1.
                    if (!AddName(t.substr(attrName.begin, attrName.size()))) return Fail();
                    if (!h.OnAttribute(t.substr(attrName.begin, attrName.size()), value, kind, m_names.size()))
                        return Stop();
                }
                if (empty) {
                    // An element without content never enters the stack; its range is empty and
                    // lies behind the "/>".
                    if (!h.OnElementEnd({p, p}, depth, true)) return Stop();
                    if (m_open.size() == base) return p;
                } else {
                    m_open.push_back({name, p});
                }
                continue;
            }
            // The content of the innermost open element.
            const size_t q = SkipSpace(p);
            // The text ended while an element was still open.
            if (q == kNull || q >= n) return Fail();
            if (t[q] != '<') {
                if (!h.OnNode(depth)) return Stop();
                // The range starts at the first character that is not blank, so blanks alone
                // between tags are not reported; trailing ones stay in it. References are read
                // whole, so a '<' within a numeric one does not end the text.
                size_t r = q;
                char c;
                bool kept;
                while (r != kNull && r < n && t[r] != '<') r = IsSpace(t[r]) ? r + 1 : ReadChar(t, r, c, kept);
                if (r == kNull || r + 1 >= n) return Fail();
                if (!h.OnText({q, r}, XmlValueKind::kText, depth - 1)) return Stop();
                p = r;
                continue;
            }
            if (At(q, "</")) {
                // A copy, because the entry is popped before its content position is used.
                const Open open = m_open.back();
                const std::string_view name = t.substr(open.name.begin, open.name.size());
                // Compares only as many characters as the open name has. For an open "a", "</ab>"
                // passes here and fails below, where 'b' stands in place of '>'; "</a >" is
                // accepted.
                if (t.substr(q + 2, name.size()) != name) return Fail();
                size_t r = SkipSpace(q + 2 + name.size());
                if (r == kNull || r >= n || t[r] != '>') return Fail();
                m_open.pop_back();
                // depth was taken before the pop, so depth - 1 is the level of the element that
                // closes.
                if (!h.OnElementEnd({open.content, q}, depth - 1, false)) return Stop();
                p = r + 1;
                if (m_open.size() == base) return p;
                continue;
            }
            if (!AtNoCase(q, "<?xml") && !At(q, "<!") && q + 1 < n && IsNameStart(t[q + 1])) {
                if (!h.OnNode(depth)) return Stop();
                p = q;
                startTag = true;
                continue;
            }
            // Elements were taken above, so Node does not come back into Element from here. It
            // adds the 1 again when it reports the node.
            p = Node(q, depth - 1);
            // Tested first, because a stop returns kNull too and must not be counted as an error.
            if (m_stopped) return kNull;
            if (p == kNull) return Fail();
        }
    }

    // false for a name the element already has.
    bool AddName(std::string_view name) {
        // Up to 16 names are compared one by one. The 17th moves the list into the set once, and
        // from then on the set decides, so a tag with very many attributes does not take quadratic
        // time.
        constexpr size_t kListed = 16;
        if (m_names.size() < kListed) {
            if (std::find(m_names.begin(), m_names.end(), name) != m_names.end()) return false;
        } else {
            if (m_nameSet.empty()) m_nameSet.insert(m_names.begin(), m_names.end());
            if (!m_nameSet.insert(name).second) return false;
        }
        m_names.push_back(name);
        return true;
    }

    std::string_view t;
    size_t n;
    XmlScanHandler& h;
    bool m_error = false;
    bool m_stopped = false;
    std::vector<Open> m_open;
    std::vector<std::string_view> m_names;
    std::unordered_set<std::string_view> m_nameSet;
};

}  // namespace

XmlScanResult ScanXml(std::string_view text, XmlScanHandler& handler) {
    // The cut only shortens the text, so the reported positions hold in the caller's text too.
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    return Scanner(text, handler).Document();
}

std::string DecodeXmlValue(std::string_view text, XmlRange range, XmlValueKind kind) {
    // These kinds are copied as they stand: an unquoted "&lt;" remains four characters.
    if (kind == XmlValueKind::kUnquoted || kind == XmlValueKind::kCData)
        return std::string(text.substr(range.begin, range.size()));
    std::string out;
    // Remembers a run of blanks in element text and writes it as one space before the next
    // character, so a run at the end is dropped: "a", three blanks, "b" and a blank give "a b".
    // Quoted values keep their blanks, and so does a blank written as "&#32;", since the test
    // looks at the raw character.
    bool blank = false;
    char c;
    bool kept;
    for (size_t p = range.begin; p < range.end && p != kNull;) {
        if (kind == XmlValueKind::kText && IsSpace(text[p])) {
            blank = true;
            ++p;
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        p = ReadChar(text, p, c, kept);
        if (kept) out += c;
    }
    return out;
}

}  // namespace qxa
