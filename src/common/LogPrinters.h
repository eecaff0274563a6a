#pragma once
// Text of XML for the logs: as JSON (names and values as they are, a password
// element's content as "***") and as XML with every password element emptied.
// Elements and attributes of the other secrets' names (common/PasswordMask.h) are
// hidden alike: a secret attribute's value reads "***" in JSON and "*" in XML.
#include <string>
#include <vector>

#include <tinyxml.h>

namespace qxa {

class XmlFormatter {
public:
    virtual ~XmlFormatter() = default;
    virtual std::string FormatNode(const TiXmlNode& node) = 0;
    // Throws std::invalid_argument with the parser's description when the text is
    // not well-formed.
    virtual std::string FormatText(const std::string& xml) = 0;
};

class Xml2JsonFormatter : public XmlFormatter {
public:
    std::string FormatNode(const TiXmlNode& node) override;
    std::string FormatText(const std::string& xml) override;
};

// Collects the JSON of the nodes it visits. Nothing is escaped: this is text for
// a log, not JSON for a parser.
class JsonLogPrinter : public TiXmlVisitor {
public:
    bool VisitEnter(const TiXmlDocument& document) override;
    bool VisitExit(const TiXmlDocument& document) override;
    bool VisitEnter(const TiXmlElement& element, const TiXmlAttribute* firstAttribute) override;
    bool VisitExit(const TiXmlElement& element) override;
    bool Visit(const TiXmlText& text) override;

    const std::string& Str() const { return m_out; }

private:
    std::string m_out;
};

// TinyXML's printer, but a password element (any case) is printed empty and
// without attributes.
class XmlLogPrinter : public TiXmlPrinter {
public:
    bool VisitEnter(const TiXmlElement& element, const TiXmlAttribute* firstAttribute) override;
    bool VisitExit(const TiXmlElement& element) override;

private:
    bool m_inPassword = false;
    // Elements printed as a masked copy: their own end is not printed again.
    std::vector<const TiXmlElement*> m_passedOver;
    std::vector<const TiXmlNode*> m_copies;  // being printed
};

std::string PrintXmlForLog(const TiXmlNode& node);

}  // namespace qxa
