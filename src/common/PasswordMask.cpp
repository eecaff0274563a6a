#include "common/PasswordMask.h"

#include <algorithm>
#include <array>
#include <vector>

#include <tinyxml.h>

#include "common/XmlScan.h"
#include "common/XmlText.h"

namespace qxa {

namespace {

// HoldsSecretName picks among them by their first letters.
constexpr std::array<std::string_view, 4> kSecretNames = {"password", "oldpass", "newpass", "pin"};

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    });
}

// One secret: its value as the parser stores it, and where the text holds it.
struct Secret {
    std::string value;
    XmlRange range;
    bool masked = true;  // false for a secret's element closed in its start tag
    bool operator==(const Secret& o) const { return value == o.value; }
};

// The secrets of the text in the order of the text: an element's own secret (the
// texts of an element of a secret's name, joined) before those of its attributes.
class SecretScan : public XmlScanHandler {
public:
    explicit SecretScan(std::string_view text) : m_text(text) {}

    bool OnElement(std::string_view name, size_t depth) override {
        m_open.resize(depth - 1);
        if (IsSecretName(name)) {
            m_open.push_back(secrets.size());
            secrets.push_back({});
        } else {
            m_open.push_back(kNone);
        }
        return true;
    }
    bool OnAttribute(std::string_view name, XmlRange value, XmlValueKind kind, size_t) override {
        if (IsSecretName(name)) secrets.push_back({DecodeXmlValue(m_text, value, kind), value});
        return true;
    }
    bool OnText(XmlRange value, XmlValueKind kind, size_t depth) override {
        if (depth == 0 || depth > m_open.size() || m_open[depth - 1] == kNone) return true;
        std::string decoded = DecodeXmlValue(m_text, value, kind);
        // The parser drops a text that is blank, but keeps every CDATA section.
        if (kind == XmlValueKind::kCData || !IsBlank(decoded)) secrets[m_open[depth - 1]].value += decoded;
        return true;
    }
    bool OnElementEnd(XmlRange content, size_t depth, bool selfClosed) override {
        if (depth <= m_open.size() && m_open[depth - 1] != kNone) {
            Secret& s = secrets[m_open[depth - 1]];
            s.range = content;
            s.masked = !selfClosed;
        }
        m_open.resize(depth - 1);
        return true;
    }

    std::vector<Secret> secrets;

private:
    static constexpr size_t kNone = SIZE_MAX;
    std::string_view m_text;
    std::vector<size_t> m_open;  // per open element: its secret, or kNone
};

// The same secrets as the parser's tree holds them, in the same order, walked along
// the tree's own links.
std::vector<Secret> TreeSecrets(const TiXmlNode& document) {
    std::vector<Secret> secrets;
    for (const TiXmlNode* node = document.FirstChild(); node;) {
        if (const TiXmlElement* e = node->ToElement()) {
            if (IsSecretName(e->ValueStr())) {
                Secret s;
                for (const TiXmlNode* c = e->FirstChild(); c; c = c->NextSibling())
                    if (c->ToText()) s.value += c->ValueStr();
                secrets.push_back(std::move(s));
            }
            for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
                if (IsSecretName(a->NameTStr())) secrets.push_back({a->ValueStr(), {}});
        }
        if (node->FirstChild()) {
            node = node->FirstChild();
            continue;
        }
        while (node != &document && !node->NextSibling()) node = node->Parent();
        node = node == &document ? nullptr : node->NextSibling();
    }
    return secrets;
}

// The bytes a name may hold, as the parser reads names.
constexpr std::array<bool, 256> kNameChars = [] {
    std::array<bool, 256> table{};
    for (int u = 0; u < 256; ++u)
        table[static_cast<size_t>(u)] = u >= 127 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                                        (u >= '0' && u <= '9') || u == '_' || u == '-' || u == '.' || u == ':';
    return table;
}();

bool IsNameChar(char c) { return kNameChars[static_cast<unsigned char>(c)]; }

// For HoldsSecretName's scan: a byte no name holds, one a name holds, or the first
// letter of a secret's name (p, o or n in either case, every one a name's byte).
constexpr uint8_t kNotName = 0;
constexpr uint8_t kInName = 1;
constexpr uint8_t kSecretFirst = 2;
constexpr std::array<uint8_t, 256> kSecretScanKinds = [] {
    std::array<uint8_t, 256> table{};
    for (size_t u = 0; u < 256; ++u) table[u] = kNameChars[u] ? kInName : kNotName;
    for (const char c : {'p', 'P', 'o', 'O', 'n', 'N'}) table[static_cast<unsigned char>(c)] = kSecretFirst;
    return table;
}();

// A secret's name at `at`, in any case, as a name of its own: what the parser would
// read as that element's or attribute's name.
bool SecretNameAt(std::string_view text, size_t at, std::string_view lowerName) {
    if (text.size() - at < lowerName.size()) return false;
    if (at > 0 && IsNameChar(text[at - 1])) return false;
    for (size_t k = 0; k < lowerName.size(); ++k) {
        if (LowerAscii(text[at + k]) != lowerName[k]) return false;
    }
    const size_t after = at + lowerName.size();
    return after == text.size() || !IsNameChar(text[after]);
}

}  // namespace

static_assert(std::all_of(kSecretNames.begin(), kSecretNames.end(),
                          [](std::string_view name) { return name.find('p') != std::string_view::npos; }));

bool HoldsSecretName(std::string_view text) {
    // Every secret's name holds a p: most commands are passed at memchr's pace.
    if (text.find('p') == std::string_view::npos && text.find('P') == std::string_view::npos) return false;
    // A secret's name begins where a name begins, after a byte no name holds; every one
    // begins with p, o or n, and the letter tells which to compare. One table look-up
    // a byte says both whether it is a name's and whether a secret's name may begin there.
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    bool inName = false;
    for (const char* p = begin; p != end; ++p) {
        const uint8_t kind = kSecretScanKinds[static_cast<unsigned char>(*p)];
        if (kind == kSecretFirst && !inName) {
            const size_t i = static_cast<size_t>(p - begin);
            switch (*p | 0x20) {
                case 'p':
                    if (SecretNameAt(text, i, kSecretNames[0]) || SecretNameAt(text, i, kSecretNames[3])) return true;
                    break;
                case 'o':
                    if (SecretNameAt(text, i, kSecretNames[1])) return true;
                    break;
                default:
                    if (SecretNameAt(text, i, kSecretNames[2])) return true;
                    break;
            }
        }
        inName = kind != kNotName;
    }
    return false;
}

std::string MaskUnparsedText(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        for (std::string_view name : kSecretNames) {
            if (SecretNameAt(text, i, name)) return std::string(text.substr(0, i + name.size())) + "*";
        }
    }
    return std::string(text);
}

// A host may spell the name as it likes, and the log must not hold the secret
// whichever spelling it chose.
bool IsSecretName(std::string_view name) {
    return std::any_of(kSecretNames.begin(), kSecretNames.end(), [name](std::string_view secret) {
        return name.size() == secret.size() &&
               std::equal(name.begin(), name.end(), secret.begin(), [](char a, char b) { return LowerAscii(a) == b; });
    });
}

std::string MaskParsedText(std::string_view text, const TiXmlNode& document) {
    SecretScan scan(text);
    const XmlScanResult read = ScanXml(text, scan);
    if (read.error || read.stopped || scan.secrets != TreeSecrets(document)) return MaskUnparsedText(text);

    std::vector<XmlRange> ranges;
    for (const Secret& s : scan.secrets)
        if (s.masked) ranges.push_back(s.range);
    std::sort(ranges.begin(), ranges.end(), [](XmlRange a, XmlRange b) { return a.begin < b.begin; });
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    for (XmlRange r : ranges) {
        if (r.begin < at) continue;  // inside a secret's element already hidden
        out.append(text.substr(at, r.begin - at)).append("*");
        at = r.end;
    }
    out.append(text.substr(at, read.end - at));
    out += MaskUnparsedText(text.substr(read.end));
    return out;
}

void MaskPasswords(std::string& text) {
    if (XmlBoundsRefusal(text)) {
        text = MaskUnparsedText(text);
        return;
    }
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    text = doc.Error() ? MaskUnparsedText(text) : MaskParsedText(text, doc);
}

}  // namespace qxa
