/*
 * Checks two ways of escaping text for XML: one escapes every ampersand, the other leaves existing
 * entity references alone.
 */
#include <gtest/gtest.h>

#include "api/XmlText.h"

namespace {

TEST(XmlEscape, ReplacesTheFiveMarkupCharacters) {
    std::string out = "old";
    // The output is replaced, not appended to, and a byte outside ASCII passes unchanged.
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

}  // namespace
