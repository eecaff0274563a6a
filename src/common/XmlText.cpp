#include "common/XmlText.h"

#include <algorithm>
#include <cstdint>

#include "common/Log.h"
#include "common/XmlScan.h"

namespace qxa {

const char* const kXmlTooDeepText = "Error document too deeply nested.";
const char* const kXmlTooManyAttributesText = "Error element has too many attributes.";
const char* const kXmlTextTooLongText = "Error name, value or text too long.";

namespace {

// The bounds of the parser's costs, checked on the parser's own reading of the text.
class BoundsCheck : public XmlScanHandler {
public:
    BoundsCheck(size_t maxDepth, size_t maxWork, size_t maxAttributes, size_t maxText)
        : m_maxDepth(maxDepth), m_maxWork(maxWork), m_maxAttributes(maxAttributes), m_maxText(maxText) {}

    // The parser looks its document up from each node it makes, through every level
    // above the node: the work of a text is the sum of its nodes' depths.
    bool OnNode(size_t depth) override {
        m_work += depth;
        return m_work <= m_maxWork || Refuse(kXmlTooDeepText);
    }
    bool OnElement(std::string_view name, size_t depth) override {
        if (depth > m_maxDepth) return Refuse(kXmlTooDeepText);
        return name.size() <= m_maxText || Refuse(kXmlTextTooLongText);
    }
    bool OnAttribute(std::string_view name, XmlRange value, XmlValueKind, size_t count) override {
        if (count > m_maxAttributes) return Refuse(kXmlTooManyAttributesText);
        return (name.size() <= m_maxText && value.size() <= m_maxText) || Refuse(kXmlTextTooLongText);
    }
    bool OnText(XmlRange value, XmlValueKind, size_t) override {
        return value.size() <= m_maxText || Refuse(kXmlTextTooLongText);
    }

    const char* refusal = nullptr;

private:
    bool Refuse(const char* text) {
        refusal = text;
        return false;
    }
    size_t m_maxDepth, m_maxWork, m_maxAttributes, m_maxText;
    size_t m_work = 0;
};

}  // namespace

// Each nested element and each attribute takes at least one byte of the text, so a text
// no longer than the smallest count bound stays within every bound: its depth, its
// attributes per element and each of its texts are at most its length, and the sum of
// its nodes' depths at most the square of it.
constexpr size_t kAlwaysWithinBounds = std::min(kMaxXmlNesting, kMaxXmlAttributes);
static_assert(kAlwaysWithinBounds <= kMaxXmlTextSize &&
              kAlwaysWithinBounds * kAlwaysWithinBounds <= kMaxXmlNestingWork);

// Most commands are a few elements: their '<' and '=' are counted at memchr's pace
// instead of scanning them as the parser would. Every node but a text begins with
// '<', and texts lie between them: a text with n of them has at most 2n + 1 nodes,
// none deeper than n + 1, so that its elements nest at most n deep and its work is
// at most (2n + 1)(n + 1). An attribute's value follows its '=': no element has more
// attributes than the text has '='. And no name, value or text is longer than the text.
constexpr size_t kFewMarkups = kMaxXmlNesting;
static_assert((2 * kFewMarkups + 1) * (kFewMarkups + 1) <= kMaxXmlNestingWork);

bool FewMarkups(std::string_view text) {
    if (text.size() > kMaxXmlTextSize) return false;
    // Both counted in one pass the compiler can widen.
    size_t markups = 0, equals = 0;
    for (const char c : text) {
        markups += c == '<';
        equals += c == '=';
    }
    return markups <= kFewMarkups && equals <= kMaxXmlAttributes;
}

const char* XmlBoundsRefusal(std::string_view text) {
    if (text.size() <= kAlwaysWithinBounds || FewMarkups(text)) return nullptr;
    BoundsCheck check(kMaxXmlNesting, kMaxXmlNestingWork, kMaxXmlAttributes, kMaxXmlTextSize);
    ScanXml(text, check);
    return check.refusal;
}

bool NestsDeeperThan(std::string_view text, size_t limit) {
    BoundsCheck check(limit, SIZE_MAX, SIZE_MAX, SIZE_MAX);
    ScanXml(text, check);
    return check.refusal != nullptr;
}

std::string ParseCp1251Xml(TiXmlDocument& doc, std::string_view text) {
    if (const char* refusal = XmlBoundsRefusal(text)) {
        // Noted in the general log too: a refusal of ours, not the parser's.
        try {
            xclog::Log(xclog::error, std::string("XML text refused before parsing: ") + refusal);
        } catch (...) {
        }
        return refusal;
    }
    // No row and column for each node: nothing reads them, and they cost the parser
    // about a tenth of its work. An error's text does not name them.
    doc.SetTabSize(0);
    doc.Parse(text.data(), nullptr, TIXML_ENCODING_LEGACY);
    return doc.Error() ? std::string(doc.ErrorDesc()) : std::string();
}

}  // namespace qxa
