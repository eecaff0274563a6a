#pragma once
// Texts a server could send that would break a message written carelessly, and how
// a reader reads back what the output made of them.
#include <string>
#include <vector>

#include <tinyxml.h>

namespace qxa::test {

// Each at most 16 bytes, so it fits every field it is put through whole; the
// short ones also fit the four characters of a book line's source.
inline const std::vector<std::string>& HostileTexts() {
    static const std::vector<std::string> texts = {
        "<b>bold</b>",
        "a & b; &amp;",
        "\"dq\" 'sq'",
        "]]>",
        "x]]>y]]>z",
        "]]]]>>",
        "]",
        "ends]]",
        "<![CDATA[a]]>",
        "</text><e/>",
        "ctl\x01\x02\x1f"
        "end",
        "\x0b\x0c\x7f",
        "tab\tline\nnext",
        "\xcf\xf0\xe8\xe2\xe5\xf2",
        "&#0;&#x1;",
        "<&>'",
        "</q>",
        // Closes the element and the message around it.
        "</orders><x/>",
        "\"\x01&",
        // Attribute values: a careless writer would end the value and add markup.
        "\" remove=\"true",
        "x\"/><y a=\"",
        "",
    };
    return texts;
}

// What a reader of the message gets back: a control character XML forbids has become '?'.
inline std::string ReadBack(const std::string& text) {
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        out += u < 0x20 && c != '\t' && c != '\n' && c != '\r' ? '?' : c;
    }
    return out;
}

// No byte XML 1.0 forbids anywhere in the message.
inline bool HasForbiddenControl(const std::string& xml) {
    for (char c : xml) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
    }
    return false;
}

// The text of all of an element's text and CDATA children, in order.
inline std::string TextOf(const TiXmlElement* element) {
    std::string out;
    if (!element) return out;
    for (const TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        if (const TiXmlText* text = child->ToText()) out += text->Value();
    }
    return out;
}

// Parses the message as the client would, whitespace kept; null with the error in
// `error` when it does not parse.
inline const TiXmlElement* ParseMessage(TiXmlDocument& doc, const std::string& xml, std::string& error) {
    TiXmlBase::SetCondenseWhiteSpace(false);
    doc.Parse(xml.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (doc.Error()) {
        error = doc.ErrorDesc();
        return nullptr;
    }
    return doc.RootElement();
}

}  // namespace qxa::test
