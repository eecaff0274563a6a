#pragma once
// Escaping of text placed into XML for the client.
#include <cstddef>
#include <string>
#include <string_view>

#include <tinyxml.h>

#include "common/XmlEscape.h"

namespace qxa {

// Parses Windows-1251 text (every text from the client is converted before it is
// parsed). Returns the parser's description of the error, empty on success.
// - The parser is told that the text is single-byte: a declaration such as
//   encoding="UTF-8" would otherwise make it read Windows-1251 letters as UTF-8 and
//   refuse a well-formed command.
// - The parser descends once per nested element on the caller's stack: text nested
//   deeper than kMaxXmlNesting is refused before it is parsed.
constexpr size_t kMaxXmlNesting = 100;
extern const char* const kXmlTooDeepText;
std::string ParseCp1251Xml(TiXmlDocument& doc, const std::string& text);

// Whether the parser would reach more than `limit` nested elements in the text. Reads
// the text the way the parser does (comments, CDATA sections, declarations, quoted
// and unquoted attribute values), without recursion; once the parser would stop with
// an error, nothing further counts.
bool NestsDeeperThan(std::string_view text, size_t limit);

}  // namespace qxa
