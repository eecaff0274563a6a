#pragma once
// Escaping of text placed into XML for the client: an answer, a message, an error.
#include <string>
#include <string_view>

namespace qxa {

// & " ' < > become &amp; &quot; &apos; &lt; &gt;; TAB, LF and CR become the character
// references &#9; &#10; &#13;, which a parser keeps in attributes as in elements; any
// other control character (XML 1.0 forbids them) becomes '?', so that a strict reader
// takes the answer whatever the text held; every other byte is copied. The output is
// cleared first; a NULL input leaves it empty.
void XmlEscape(const char* input, std::string& output);
std::string XmlEscape(std::string_view input);
// Whether XmlEscape would change the text: most texts are copied as they are.
bool NeedsXmlEscape(std::string_view input);

// Like XmlEscape, but an entity reference already in the text (&lt; &gt; &amp; &quot;
// &apos;) is kept, so the library's own texts that show a tag name as "&lt;init&gt;"
// read as written while outside text (a path, a library's error) cannot add markup.
std::string XmlEscapeKeepEntities(std::string_view input);

}  // namespace qxa
