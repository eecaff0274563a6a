#pragma once
// A lexical scan of XML text that reads it exactly as the parser (TinyXML 2.6, single-byte
// encoding) does, without recursion: where the parser sees an element, an attribute value
// or a text, the scan reports the same bytes, and it stops where the parser stops. The
// guards that run before the parser (nesting, attributes, text sizes) and the masking of
// secrets in logged text rely on it agreeing with the parser byte for byte.
#include <cstddef>
#include <string>
#include <string_view>

namespace qxa {

// A range of bytes in the scanned text, [begin, end).
struct XmlRange {
    size_t begin = 0;
    size_t end = 0;
    size_t size() const { return end - begin; }
};

// How the parser turns a range into the value it stores.
enum class XmlValueKind {
    kQuoted,    // a quoted attribute value: entities are decoded
    kUnquoted,  // an attribute value without quotes: taken as it is
    kText,      // element text: entities decoded, blanks trimmed and condensed
    kCData,     // a CDATA section's content: taken as it is
};

// What the scan reports, in the order of the text. Returning false stops the scan.
class XmlScanHandler {
public:
    virtual ~XmlScanHandler() = default;
    // Every node the parser makes (element, text, CDATA, comment, declaration, other
    // markup), before what is reported of it below; depth: 1 at the top level.
    virtual bool OnNode(size_t /*depth*/) { return true; }
    // depth: 1 for an element at the top level.
    virtual bool OnElement(std::string_view /*name*/, size_t /*depth*/) { return true; }
    // count: the number of the attribute in its element, from 1.
    virtual bool OnAttribute(std::string_view /*name*/, XmlRange /*value*/, XmlValueKind /*kind*/, size_t /*count*/) {
        return true;
    }
    // Text or CDATA content directly inside the element of that depth.
    virtual bool OnText(XmlRange /*value*/, XmlValueKind /*kind*/, size_t /*depth*/) { return true; }
    // An element's end: content is what lay between its start tag and its end tag;
    // empty, just past the tag, for an element closed in its start tag ("<a/>").
    virtual bool OnElementEnd(XmlRange /*content*/, size_t /*depth*/, bool /*selfClosed*/) { return true; }
};

struct XmlScanResult {
    bool stopped = false;  // a handler returned false
    bool error = false;    // the parser reports an error for this text
    // Where the parser stops reading: the text beyond it is not part of the document.
    size_t end = 0;
};

// Scans the text up to its first NUL (the parser reads no further).
XmlScanResult ScanXml(std::string_view text, XmlScanHandler& handler);

// The value the parser stores for a range the scan reported.
std::string DecodeXmlValue(std::string_view text, XmlRange range, XmlValueKind kind);

}  // namespace qxa
