#include "common/LogPrinters.h"

#include <memory>
#include <stdexcept>

#include "common/PasswordMask.h"

namespace qxa {

namespace {

// A password element, and every other element or attribute of a secret's name (an
// old or new password, a PIN), is hidden: these texts are for logs.
bool IsPasswordElement(const TiXmlElement& element) { return IsSecretName(element.ValueStr()); }

bool HasSecretAttribute(const TiXmlElement& element) {
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
        if (IsSecretName(a->NameTStr())) return true;
    return false;
}

bool OnlyChildIsText(const TiXmlElement& element) {
    const TiXmlNode* child = element.FirstChild();
    return child && !child->NextSibling() && child->ToText();
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string Xml2JsonFormatter::FormatNode(const TiXmlNode& node) {
    JsonLogPrinter printer;
    node.Accept(&printer);
    return printer.Str();
}

std::string Xml2JsonFormatter::FormatText(const std::string& xml) {
    TiXmlDocument document;
    document.Parse(xml.c_str());
    if (document.Error()) throw std::invalid_argument(document.ErrorDesc());
    return FormatNode(document);
}

bool JsonLogPrinter::VisitEnter(const TiXmlDocument&) {
    m_out += "{";
    return true;
}

bool JsonLogPrinter::VisitExit(const TiXmlDocument&) {
    m_out += "}";
    return true;
}

bool JsonLogPrinter::VisitEnter(const TiXmlElement& element, const TiXmlAttribute* firstAttribute) {
    m_out += Quoted(element.ValueStr());
    if (firstAttribute)
        m_out += ":{";
    else if (element.FirstChild())
        m_out += OnlyChildIsText(element) ? ":" : ":{";
    if (IsPasswordElement(element)) {
        m_out += Quoted("***");
        return false;
    }
    for (const TiXmlAttribute* a = firstAttribute; a; a = a->Next())
        m_out += Quoted(a->NameTStr()) + ":" + Quoted(IsSecretName(a->NameTStr()) ? "***" : a->ValueStr()) + ",";
    return true;
}

bool JsonLogPrinter::VisitExit(const TiXmlElement& element) {
    if (!m_out.empty() && m_out.back() == ',') m_out.pop_back();
    if (element.FirstAttribute() || (element.FirstChild() && !OnlyChildIsText(element))) m_out += "}";
    if (element.NextSibling()) m_out += ",";
    return true;
}

bool JsonLogPrinter::Visit(const TiXmlText& text) {
    const TiXmlElement* parent = text.Parent() ? text.Parent()->ToElement() : nullptr;
    if (parent && parent->FirstAttribute()) m_out += Quoted("&&") + ":";
    m_out += Quoted(text.ValueStr());
    return true;
}

bool XmlLogPrinter::VisitEnter(const TiXmlElement& element, const TiXmlAttribute* firstAttribute) {
    const bool isCopy = !m_copies.empty() && m_copies.back() == &element;
    if (!isCopy && !IsPasswordElement(element) && HasSecretAttribute(element)) {
        // Printed as a copy whose secret attributes read "*"; the element itself is
        // then passed over, its end included.
        const std::unique_ptr<TiXmlNode> copy(element.Clone());
        for (TiXmlAttribute* a = copy->ToElement()->FirstAttribute(); a; a = a->Next())
            if (IsSecretName(a->NameTStr())) a->SetValue("*");
        m_passedOver.push_back(&element);
        m_copies.push_back(copy.get());
        copy->Accept(this);
        m_copies.pop_back();
        return false;
    }
    if (!IsPasswordElement(element)) return TiXmlPrinter::VisitEnter(element, firstAttribute);
    m_inPassword = true;
    const TiXmlElement empty(element.ValueStr());
    TiXmlPrinter::VisitEnter(empty, nullptr);
    TiXmlPrinter::VisitExit(empty);
    return false;
}

bool XmlLogPrinter::VisitExit(const TiXmlElement& element) {
    if (!m_passedOver.empty() && m_passedOver.back() == &element) {
        m_passedOver.pop_back();
        return true;
    }
    if (m_inPassword) {
        m_inPassword = false;
        return true;
    }
    return TiXmlPrinter::VisitExit(element);
}

std::string PrintXmlForLog(const TiXmlNode& node) {
    XmlLogPrinter printer;
    node.Accept(&printer);
    return printer.Str();
}

}  // namespace qxa
