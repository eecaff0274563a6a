#pragma once
// Escaping of text placed into XML for the client.
#include <string>
#include <string_view>

// & " ' < > become &amp; &quot; &apos; &lt; &gt;; every other byte is copied. The
// output is cleared first; a NULL input leaves it empty.
void XmlEscape(const char* input, std::string& output);
std::string XmlEscape(std::string_view input);

// Like XmlEscape, but an entity reference already in the text (&lt; &gt; &amp; &quot;
// &apos;) is kept, so the library's own texts that show a tag name as "&lt;init&gt;"
// read as written while outside text (a path, a library's error) cannot add markup.
std::string XmlEscapeKeepEntities(std::string_view input);
