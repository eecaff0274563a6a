#pragma once
// Parsing of the client's XML text, with the bounds that keep the parser safe.
#include <cstddef>
#include <string>
#include <string_view>

#include <tinyxml.h>

#include "common/XmlEscape.h"

namespace qxa {

// Parses Windows-1251 text (every text from the client is converted before it is
// parsed). Returns the parser's description of the error, or one of our refusal
// texts below, empty on success.
// - The parser is told that the text is single-byte: a declaration such as
//   encoding="UTF-8" would otherwise make it read Windows-1251 letters as UTF-8 and
//   refuse a well-formed command.
// - Before the parser runs, the text is read the way the parser reads it (see
//   XmlScan.h) and refused when the parser would go beyond a bound: it descends once
//   per nested element on the caller's stack, checks each new attribute against all
//   earlier ones of its element, and copies every name, value and text.
// The parser also walks up every level above each node it makes, so the sum of the
// depths of all nodes is bounded as well (a subscription of 100,000 securities comes
// to under 2 million); both are refused with kXmlTooDeepText.
constexpr size_t kMaxXmlNesting = 100;
constexpr size_t kMaxXmlNestingWork = size_t{1} << 25;
constexpr size_t kMaxXmlAttributes = 64;         // per element
constexpr size_t kMaxXmlTextSize = 1024 * 1024;  // one name, attribute value or text, in bytes
extern const char* const kXmlTooDeepText;
extern const char* const kXmlTooManyAttributesText;
extern const char* const kXmlTextTooLongText;
// The text is followed by a NUL (a C string, a std::string).
std::string ParseCp1251Xml(TiXmlDocument& doc, std::string_view terminatedText);

// The refusal text for the first bound the parser would pass in the text, nullptr
// when it stays within every bound.
const char* XmlBoundsRefusal(std::string_view text);

// Whether the parser would reach more than `limit` nested elements in the text.
bool NestsDeeperThan(std::string_view text, size_t limit);

}  // namespace qxa
