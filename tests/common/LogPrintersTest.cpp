// XML as the logs print it: the JSON shapes, the password hidden in both forms.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/LogPrinters.h"

using namespace qxa;

namespace {

struct JsonCase {
    // Parsed as a whole document, so one case may hold several root elements or a prolog.
    const char* xml;
    // Compared as an exact string: attribute order and the absence of blanks count too.
    const char* json;
};

class JsonOfXml : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonOfXml, IsWrittenAsTheLogReadsIt) {
    Xml2JsonFormatter formatter;
    EXPECT_EQ(formatter.FormatText(GetParam().xml), GetParam().json) << GetParam().xml;
}

// Attributes come first, then content. A text alone is the element's value, but beside attributes
// it needs a key and gets "&&": b="1" c="2" with text x ends in "&&":"x". Secret names match in
// any letter case, as PassWord and Password show, and their values become three stars whether
// element or attribute. The XML declaration and comments leave no trace.
INSTANTIATE_TEST_SUITE_P(
    Shapes, JsonOfXml,
    ::testing::Values(JsonCase{"<a b=\"c\"/>", R"({"a":{"b":"c"}})"},  // attributes, no content
                      JsonCase{"<a>x</a>", R"({"a":"x"})"},            // only a text
                      JsonCase{"<a/>", R"({"a"})"},                    // neither
                      JsonCase{"<a b=\"1\" c=\"2\">x</a>", R"({"a":{"b":"1","c":"2","&&":"x"}})"},
                      JsonCase{"<a><b>1</b><c d=\"e\"/></a>", R"({"a":{"b":"1","c":{"d":"e"}}})"},
                      JsonCase{"<command id=\"connect\"><login>u</login><PassWord>secret</PassWord></command>",
                               R"({"command":{"id":"connect","login":"u","PassWord":"***"}})"},
                      JsonCase{"<a><b c=\"d\">x</b></a>", R"({"a":{"b":{"c":"d","&&":"x"}}})"},  // nested
                      JsonCase{"<proxy Password=\"p\" login=\"u\"/><pin>1234</pin>",
                               R"({"proxy":{"Password":"***","login":"u"},"pin":"***"})"},
                      JsonCase{"<?xml version=\"1.0\"?><!-- note --><a>x</a>", R"({"a":"x"})"}));

// A plain TEST can share this suite name because the parameterised cases run under
// Shapes/JsonOfXml.
TEST(JsonOfXml, TextThatIsNotXmlThrowsTheParsersDescription) {
    Xml2JsonFormatter formatter;
    try {
        formatter.FormatText("<a><b></a>");
        // Without this, a call that throws nothing would pass the test.
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        // The expected text comes from parsing the same input again, so the test doesn't depend on
        // the parser's wording.
        TiXmlDocument document;
        document.Parse("<a><b></a>");
        EXPECT_STREQ(e.what(), document.ErrorDesc());
    }
}

// FormatNode gives a bare "name":value member; the outer braces appear only in FormatText's
// result.
TEST(JsonOfXml, ANodeIsWrittenWithoutTheDocumentsBraces) {
    TiXmlElement element("a");
    element.SetAttribute("b", "c");
    Xml2JsonFormatter formatter;
    EXPECT_EQ(formatter.FormatNode(element), R"("a":{"b":"c"})");
}

TEST(XmlForLog, APasswordElementIsPrintedEmpty) {
    TiXmlDocument document;
    // The element has an attribute, a text and a child, so the checks can tell whether each kind
    // of content is dropped.
    document.Parse("<command id=\"connect\"><PASSWORD kind=\"x\">secret<b/></PASSWORD><login>u</login></command>");
    // Stops here on a failed parse, since a partly read document could satisfy the "not found"
    // checks by accident.
    ASSERT_FALSE(document.Error());
    const std::string printed = PrintXmlForLog(document);
    EXPECT_EQ(printed.find("secret"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("kind"), std::string::npos) << printed;
    EXPECT_NE(printed.find("<PASSWORD />"), std::string::npos) << printed;
    // The sibling after the hidden element must still be printed.
    EXPECT_NE(printed.find("<login>u</login>"), std::string::npos) << printed;
    EXPECT_NE(printed.find("</command>"), std::string::npos) << printed;
}

// Here the attribute's name stays and its value becomes one star, not the three of the JSON form;
// the nested pin shows that depth doesn't matter.
TEST(XmlForLog, ASecretAttributeIsPrintedAsAStar) {
    TiXmlDocument document;
    document.Parse(
        "<command id=\"connect\"><proxy type=\"socks5\" PASSWORD=\"secret\"><x pin=\"1\"/></proxy></command>");
    ASSERT_FALSE(document.Error());
    // The full comparison also fixes the four-blank indent and the final line break.
    EXPECT_EQ(PrintXmlForLog(document),
              "<command id=\"connect\">\n    <proxy type=\"socks5\" PASSWORD=\"*\">\n        <x pin=\"*\" />\n"
              "    </proxy>\n</command>\n");
}

}  // namespace
