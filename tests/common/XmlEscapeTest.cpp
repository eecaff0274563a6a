#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/XmlEscape.h"

using namespace qxa;

namespace {

TEST(XmlEscape, ReplacesTheFiveMarkupCharacters) {
    std::string out = "old";
    XmlEscape("a&b\"c'd<e>f\xE6", out);
    EXPECT_EQ(out, "a&amp;b&quot;c&apos;d&lt;e&gt;f\xE6");
    XmlEscape(nullptr, out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(XmlEscape(std::string_view("&lt;")), "&amp;lt;");
}

TEST(XmlEscape, KeepEntitiesLeavesReferencesAndEscapesTheRest) {
    EXPECT_EQ(XmlEscapeKeepEntities("не найден элемент &lt;init&gt;"), "не найден элемент &lt;init&gt;");
    EXPECT_EQ(XmlEscapeKeepEntities("/data/R&D/<x>"), "/data/R&amp;D/&lt;x&gt;");
    EXPECT_EQ(XmlEscapeKeepEntities("&amp;&quot;&apos;&"), "&amp;&quot;&apos;&amp;");
    EXPECT_EQ(XmlEscapeKeepEntities("&l"), "&amp;l");
}

struct ControlCase {
    std::string_view input;
    std::string_view escaped;  // by both functions
};

// XML 1.0 allows TAB, LF and CR of the C0 controls and every byte from 0x20 on;
// anything else would make the answer one that a strict reader refuses.
TEST(XmlEscape, ControlCharactersXmlForbidsBecomeQuestionMarks) {
    using namespace std::string_view_literals;
    const ControlCase cases[] = {
        {"Unknown parameter \"\x01\"", "Unknown parameter &quot;?&quot;"},
        {"/tmp/log\x1b[31m", "/tmp/log?[31m"},
        {"a\0b"sv, "a?b"},
        {"\x08\x0B\x0C\x0E\x1F", "?????"},
        {"tab\tlf\ncr\r", "tab&#9;lf&#10;cr&#13;"},
        {"\x7F \x98 \xFF \xE6", "\x7F \x98 \xFF \xE6"},  // Windows-1251 bytes, converted on the way out
    };
    for (const ControlCase& c : cases) {
        EXPECT_EQ(XmlEscape(c.input), c.escaped) << c.input;
        EXPECT_EQ(XmlEscapeKeepEntities(c.input), c.escaped) << c.input;
    }
    EXPECT_EQ(XmlEscapeKeepEntities("&lt;\x02&gt;"), "&lt;?&gt;");
    std::string out;
    XmlEscape("\x01x\x1b", out);
    EXPECT_EQ(out, "?x?");
}

// An XML parser turns a raw tab, line feed or carriage return into a blank
// inside an attribute, not inside an element: a server code that holds one
// would read as two codes. As references they read alike in both.
TEST(XmlEscape, TabLineFeedAndReturnAreReferencesSoAttributesKeepThem) {
    const std::string code = XmlEscape(std::string_view("C\t0\n1\r"));
    EXPECT_EQ(code, "C&#9;0&#10;1&#13;");
    EXPECT_TRUE(NeedsXmlEscape("a\tb"));
    EXPECT_FALSE(NeedsXmlEscape("ab"));
}

// No raw control character at all: XML forbids most, and a parser changes the
// other three inside attributes.
TEST(XmlEscape, NoByteXmlForbidsSurvives) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (const std::string& out : {XmlEscape(all), XmlEscapeKeepEntities(all)}) {
        for (const char c : out) {
            const unsigned char u = static_cast<unsigned char>(c);
            EXPECT_GE(u, 0x20) << int(u);
        }
    }
}

}  // namespace
