#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/XmlText.h"
#include "support/TreeDepth.h"

using namespace qxa;
using testsupport::TreeDepth;

namespace {

struct NestingCase {
    const char* open;   // opens one element, in a form the parser accepts
    const char* close;  // closes it
};

// Each form hides an end tag, a "/>" or a start tag where only the parser's own
// reading tells whether it is one.
TEST(XmlNesting, CountsAsDeepAsTheParserGoes) {
    const NestingCase cases[] = {
        {"<a>", "</a>"},
        {"<a x=\"</a>\">", "</a>"},
        {"<a x='/>' y=\"'\">", "</a >"},
        {"<a x=1 y=2>", "</a>"},
        {"<a\n x = \"1\"\t>", "</a>"},
        {"<a><!-- </a> -->", "</a>"},
        {"<a><![CDATA[</a>]]>", "</a>"},
        {"<a><?xml version=\"</a>\"?>", "</a>"},
        {"<a><!x \">", "</a>"},
        {"<a><!DOCTYPE x [<!ENTITY e \"v\">]>", "</a>"},
        {"<a x=\"/\"><b/>", "</a>"},
        {"<a>text > more &#60;/a&#62;", "</a>"},
        {"<_a:b.c-d>", "</_a:b.c-d>"},
        {"<\xE0\xE1>", "</\xE0\xE1>"},
        // A numeric reference runs to the next ';' and takes a quote with it.
        {"<a x=\"&#x\" x41;\">", "</a>"},
        {"<a x='&#1'#65;'>", "</a>"},
        {"<a>&#x<b>x;", "</a>"},
        {"<a x=\"&amp;&quot;&\">", "</a>"},
        {"<a><?XML version='1' ?>", "</a>"},
        {"<a><!-- -- -->", "</a>"},
        {"<a></a ><a>", "</a>"},
    };
    constexpr size_t kDepth = 40;
    for (const NestingCase& c : cases) {
        std::string text;
        for (size_t i = 0; i < kDepth; ++i) text += c.open;
        for (size_t i = 0; i < kDepth; ++i) text += c.close;
        TiXmlDocument doc;
        ASSERT_EQ(ParseCp1251Xml(doc, text), "") << c.open;
        const size_t depth = TreeDepth(doc);
        ASSERT_GE(depth, kDepth) << c.open;
        EXPECT_TRUE(NestsDeeperThan(text, depth - 1)) << c.open;
        EXPECT_FALSE(NestsDeeperThan(text, depth)) << c.open;
    }
}

TEST(XmlNesting, TooDeepIsRefusedBeforeParsing) {
    std::string atLimit, beyond = "<x>";
    for (size_t i = 0; i < kMaxXmlNesting; ++i) atLimit += "<a>";
    beyond += atLimit;
    TiXmlDocument doc;
    // Not closed: the parser's own error, since the nesting itself is allowed.
    const std::string error = ParseCp1251Xml(doc, atLimit);
    EXPECT_NE(error, "");
    EXPECT_NE(error, kXmlTooDeepText);
    TiXmlDocument deep;
    EXPECT_EQ(ParseCp1251Xml(deep, beyond), kXmlTooDeepText);
    EXPECT_EQ(deep.FirstChild(), nullptr);
    // Far too deep for any stack; answered at once.
    TiXmlDocument huge;
    std::string hugeText;
    for (int i = 0; i < 1'000'000; ++i) hugeText += "<a>";
    EXPECT_EQ(ParseCp1251Xml(huge, hugeText), kXmlTooDeepText);
    // Siblings are no nesting.
    std::string flat = "<r>";
    for (int i = 0; i < 10000; ++i) flat += "<a x=\"1\"><b/></a>";
    flat += "</r>";
    TiXmlDocument wide;
    EXPECT_EQ(ParseCp1251Xml(wide, flat), "");
}

TEST(XmlNesting, AUtf8DeclarationDoesNotChangeHowLettersAreRead) {
    // Windows-1251 letters before a quote and before a '<'.
    TiXmlDocument doc;
    ASSERT_EQ(
        ParseCp1251Xml(doc, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><command id=\"\xE6\"><n>\xE6</n></command>"),
        "");
    const TiXmlElement* command = doc.FirstChildElement("command");
    ASSERT_NE(command, nullptr);
    EXPECT_STREQ(command->Attribute("id"), "\xE6");
    EXPECT_STREQ(command->FirstChildElement("n")->GetText(), "\xE6");
}

}  // namespace

namespace {

struct BoundCase {
    const char* what;
    std::string text;
    const char* refusal;  // nullptr: within every bound
};

std::string Times(const std::string& piece, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += piece;
    return out;
}

std::string Attributes(size_t count) {
    std::string out = "<a";
    for (size_t i = 0; i < count; ++i) out += " n" + std::to_string(i) + "='1'";
    return out + "/>";
}

TEST(XmlBounds, AreCountedOnTheParsersReading) {
    const std::string longText(kMaxXmlTextSize + 1, 'x');
    const std::string atLimitText(kMaxXmlTextSize, 'x');
    const BoundCase cases[] = {
        {"attributes at the limit", Attributes(kMaxXmlAttributes), nullptr},
        {"one attribute more", Attributes(kMaxXmlAttributes + 1), kXmlTooManyAttributesText},
        // Inside a quoted value or a comment they are no attributes.
        {"quoted", "<a v='" + Times(" n=1", 1000) + "'/>", nullptr},
        {"commented", "<a><!-- <b" + Times(" n=1", 1000) + " --></a>", nullptr},
        {"text at the limit", "<a>" + atLimitText + "</a>", nullptr},
        {"text beyond", "<a>" + longText + "</a>", kXmlTextTooLongText},
        {"CDATA beyond", "<a><![CDATA[" + longText + "]]></a>", kXmlTextTooLongText},
        {"value beyond", "<a v=\"" + longText + "\"/>", kXmlTextTooLongText},
        {"unquoted value beyond", "<a v=" + longText + "/>", kXmlTextTooLongText},
        {"name beyond", "<a" + longText + "/>", kXmlTextTooLongText},
        // A long comment is no text the parser keeps apart.
        {"comment", "<a><!--" + longText + "--></a>", nullptr},
        // Every node costs the parser its depth: wide and deep together are refused.
        {"wide and deep", Times("<a>", 90) + Times("<b/>", 400000) + Times("</a>", 90), kXmlTooDeepText},
        {"wide and shallow", "<a>" + Times("<b/>", 400000) + "</a>", nullptr},
        {"entity-hidden depth", "<a x=\"&#x\" x41;\">" + Times("<a>", 200), kXmlTooDeepText},
    };
    for (const BoundCase& c : cases) {
        const char* refusal = XmlBoundsRefusal(c.text);
        if (c.refusal) {
            EXPECT_STREQ(refusal, c.refusal) << c.what;
            TiXmlDocument doc;
            EXPECT_EQ(ParseCp1251Xml(doc, c.text), c.refusal) << c.what;
            EXPECT_EQ(doc.FirstChild(), nullptr) << c.what;
        } else {
            EXPECT_EQ(refusal, nullptr) << c.what;
        }
    }
}

}  // namespace
