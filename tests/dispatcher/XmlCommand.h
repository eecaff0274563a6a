#pragma once
// A parsed command element for the tests of the command readers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <tinyxml.h>

namespace dsptest {

class XmlCommand {
public:
    explicit XmlCommand(const std::string& text) {
        m_doc.Parse(text.c_str());
        EXPECT_FALSE(m_doc.Error()) << text;
    }
    // <command id="..."> with the given children.
    static XmlCommand Command(const std::string& id, const std::string& children) {
        return XmlCommand("<command id=\"" + id + "\">" + children + "</command>");
    }
    const TiXmlElement& Element() const {
        static const TiXmlElement empty("command");
        return m_doc.RootElement() ? *m_doc.RootElement() : empty;
    }

private:
    TiXmlDocument m_doc;
};

}  // namespace dsptest
