#pragma once
// The pieces the portfolio answers are written from: no white space anywhere,
// attributes in their start tag, every text escaped.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/FixedText.h"
#include "common/NumberText.h"
#include "common/XmlEscape.h"

namespace qxa::answer {

// <name>text</name>, the text as given (a number, or a text escaped already).
inline void Element(std::string& out, std::string_view name, std::string_view text) {
    out.append(1, '<').append(name).append(1, '>').append(text).append("</").append(name).append(1, '>');
}
inline void Escaped(std::string& out, std::string_view name, std::string_view text) {
    Element(out, name, XmlEscape(text));
}
inline void Fixed(std::string& out, std::string_view name, double value, int32_t decimals) {
    Element(out, name, DoubleToFixedString(value, decimals));
}
inline void General(std::string& out, std::string_view name, double value) { Element(out, name, GeneralText(value)); }
inline void Integer(std::string& out, std::string_view name, int64_t value) {
    Element(out, name, std::to_string(value));
}
// ` name="text"`, the text escaped.
inline void Attribute(std::string& out, std::string_view name, std::string_view text) {
    out.append(1, ' ').append(name).append("=\"").append(XmlEscape(text)).append(1, '"');
}

}  // namespace qxa::answer
