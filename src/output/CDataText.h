#pragma once
// Text from the server placed into a CDATA section of a message.
#include <string>
#include <string_view>

namespace qxa {

// Appends "<![CDATA[" text "]]>". The text ends at its first zero byte; a "]]>"
// inside it closes the section after "]]" and opens a new one before ">", so the
// reader gets the text back whole; a control character XML 1.0 forbids (below
// 0x20 but TAB, LF and CR) becomes '?', as in escaped text.
void AppendCData(std::string& out, std::string_view text);

}  // namespace qxa
