// CDATA sections of server text: whatever the text holds, the section parses and
// reads back as the text.
#include <gtest/gtest.h>

#include <string>

#include "output/CDataText.h"
#include "output/HostileTexts.h"

using namespace qxa;

namespace {

std::string InElement(std::string_view text) {
    std::string out = "<t>";
    AppendCData(out, text);
    return out + "</t>";
}

}  // namespace

TEST(CDataText, WrittenForms) {
    struct Case {
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"", "<![CDATA[]]>"},
        {"plain", "<![CDATA[plain]]>"},
        {"<&>\"'", "<![CDATA[<&>\"']]>"},  // markup needs nothing inside the section
        {"]]>", "<![CDATA[]]]]><![CDATA[>]]>"},
        {"a]]>b]]>c", "<![CDATA[a]]]]><![CDATA[>b]]]]><![CDATA[>c]]>"},
        {"]>", "<![CDATA[]>]]>"},
        {"]]", "<![CDATA[]]]]>"},
        {"a\x01"
         "b",
         "<![CDATA[a?b]]>"},
        {std::string("ab\0cd", 5), "<![CDATA[ab]]>"},  // the text ends at its first zero
    };
    for (const Case& c : cases) {
        std::string out;
        AppendCData(out, c.text);
        EXPECT_EQ(out, c.written) << c.text;
    }
}

TEST(CDataText, EveryHostileTextParsesAndReadsBack) {
    for (const std::string& text : test::HostileTexts()) {
        SCOPED_TRACE(text);
        const std::string xml = InElement(text);
        EXPECT_FALSE(test::HasForbiddenControl(xml));
        TiXmlDocument doc;
        std::string error;
        const TiXmlElement* root = test::ParseMessage(doc, xml, error);
        ASSERT_NE(root, nullptr) << error << ": " << xml;
        EXPECT_EQ(test::TextOf(root), test::ReadBack(text));
    }
}
