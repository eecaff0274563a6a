// The `<risk-templates>` section of the market file: the sample holds a real
// template for every template its categories name, template files are found
// beside the market file, every attribute lands in its field, and a bad
// section is refused with its line and fault.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include <pugixml.hpp>

#include "support/TempDir.h"
#include "testserver/MarketFile.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

// The tests load or parse market text and compare the risk template model with what the text says.
// The first reads the sample file from the source tree; the others use a fixture that gives each
// test a fresh directory holding a.xml and b.xml. Those two documents differ in their name
// attribute, so the text in a field shows which file it was read from. Accepted sections go
// through both LoadMarketFile and ParseMarket, and refused ones run from a table that also checks
// that the caller's model is not touched.
TEST(RiskTemplatesFile, SampleHoldsATemplateForEveryCategory) {
    MarketModel m;
    std::string error;
    ASSERT_TRUE(LoadMarketFile(QXA_SOURCE_DIR "/testserver/market.xml", m, error)) << error;
    std::set<int> held;
    for (const TemplateDocument& d : m.riskTemplates.templates) {
        held.insert(d.id);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(d.text.c_str())) << d.file;
        const pugi::xml_node root = doc.child("template");
        EXPECT_FALSE(std::string(root.attribute("name").value()).empty()) << d.file;
        // A missing child is a null node in pugixml, so the chain may go on from it and simply
        // ends up false.
        EXPECT_TRUE(root.child("market-defaults").child("market")) << d.file;
        EXPECT_EQ(d.damage, TemplateDamage::None);
    }
    std::set<int> named;
    for (const auto& c : m.accounts.clientCategories) named.insert(c.templateId);
    for (const auto& c : m.accounts.unionCategories) named.insert(c.templateId);
    // Equality checks both directions: held {1, 2} against named {1, 2, 3} fails for the missing
    // template, and the reverse fails for a template that no category uses.
    EXPECT_EQ(held, named);
    // The sample announces nothing by itself.
    EXPECT_TRUE(m.riskTemplates.changes.empty());
    EXPECT_EQ(m.riskTemplates.pieceSize, kDefaultTemplatePiece);
}

class RiskTemplatesFileDir : public ::testing::Test {
protected:
    void SetUp() override {
        Write("a.xml", "<template name=\"A\"/>");
        Write("b.xml", "<template name=\"B\"/>");
    }
    void Write(const std::string& name, const std::string& content) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a test loads it; binary mode keeps the bytes as given.
        std::ofstream(m_dir.str() + "/" + name, std::ios::binary) << content;
    }
    static std::string Market(const std::string& section) { return "<test-market>" + section + "</test-market>"; }
    testsupport::TempDir m_dir;
};

TEST_F(RiskTemplatesFileDir, FilesAreFoundBesideTheMarketFileAndEveryAttributeLands) {
    // The <change> stands before the template it names, which shows that the reference does not
    // depend on the order of the elements. Template 4 takes lengths that cannot fit its text,
    // since they are only announced and not checked against it.
    Write("market.xml", Market(R"(<risk-templates piece-size="400">
  <change template="2" file="b.xml" after-polls="3" kind="9" damage="data"/>
  <template id="1" file="a.xml"/>
  <template id="2" file="a.xml" kind="4" damage="kind"/>
  <template id="3" file="b.xml" damage="overrun"/>
  <template id="4" file="b.xml" text-length="-1" compressed-length="2147483647"/>
</risk-templates>)"));
    MarketModel m;
    std::string error;
    ASSERT_TRUE(LoadMarketFile(m_dir.str() + "/market.xml", m, error)) << error;
    const RiskTemplatesModel& t = m.riskTemplates;
    EXPECT_EQ(t.pieceSize, 400u);
    ASSERT_EQ(t.templates.size(), 4u);
    EXPECT_EQ(t.templates[0].id, 1);
    EXPECT_EQ(t.templates[0].file, "a.xml");
    EXPECT_EQ(t.templates[0].text, "<template name=\"A\"/>");
    EXPECT_EQ(t.templates[0].kind, 0);
    EXPECT_EQ(t.templates[0].damage, TemplateDamage::None);
    // A length that is not given stays unset instead of becoming a number, because even -1 is a
    // value the file may ask for.
    EXPECT_FALSE(t.templates[0].textLength);
    EXPECT_FALSE(t.templates[0].compressedLength);
    EXPECT_EQ(t.templates[1].kind, 4);
    EXPECT_EQ(t.templates[1].damage, TemplateDamage::Kind);
    EXPECT_EQ(t.templates[2].damage, TemplateDamage::Overrun);
    EXPECT_EQ(t.templates[3].textLength, -1);
    EXPECT_EQ(t.templates[3].compressedLength, 2147483647);
    ASSERT_EQ(t.changes.size(), 1u);
    EXPECT_EQ(t.changes[0].document.id, 2);
    // The change carries its own text, kind and damage: template 2 starts from a.xml with kind 4,
    // and its change brings b.xml with kind 9.
    EXPECT_EQ(t.changes[0].document.text, "<template name=\"B\"/>");
    EXPECT_EQ(t.changes[0].document.kind, 9);
    EXPECT_EQ(t.changes[0].document.damage, TemplateDamage::Data);
    EXPECT_EQ(t.changes[0].afterPolls, 3u);

    // A text parsed alone finds its files under the directory it is given.
    MarketModel again;
    ASSERT_TRUE(ParseMarket(Market(R"(<risk-templates><template id="1" file="a.xml"/></risk-templates>)"), again, error,
                            m_dir.str()))
        << error;
    ASSERT_EQ(again.riskTemplates.templates.size(), 1u);
    EXPECT_EQ(again.riskTemplates.templates[0].text, "<template name=\"A\"/>");
}

TEST_F(RiskTemplatesFileDir, BadSectionsAreRefusedWithTheirLineAndFault) {
    // This file is well-formed and readable, so the case that uses it gets as far as the check of
    // the root element.
    Write("other.xml", "<risk/>");
    // Each row pairs a section with a piece of the expected error. The number rows sit just
    // outside their ranges: 0 and 65001 for 1 to 65000, 0 and 255 for 1 to 254, and 2147483648,
    // one more than a signed 32-bit value can hold. The row with compressed-length and overrun is
    // refused because both would set the same announced length.
    const struct {
        const char* section;
        const char* error;
    } cases[] = {
        {R"(<risk-templates size="1"/>)", "line 1: <risk-templates>: unknown attribute 'size'"},
        {R"(<risk-templates piece-size="0"/>)", "attribute 'piece-size': '0' is not a number from 1 to 65000"},
        {R"(<risk-templates piece-size="65001"/>)", "is not a number from 1 to 65000"},
        {R"(<risk-templates><rule id="1"/></risk-templates>)", "unexpected element (<template> or <change> expected)"},
        {R"(<risk-templates><template id="0" file="a.xml"/></risk-templates>)", "is not a number from 1 to 254"},
        {R"(<risk-templates><template id="255" file="a.xml"/></risk-templates>)", "is not a number from 1 to 254"},
        {R"(<risk-templates><template file="a.xml"/></risk-templates>)", "attribute 'id' is required"},
        {R"(<risk-templates><template id="1"/></risk-templates>)", "attribute 'file' is required"},
        {R"(<risk-templates><template id="1" file="a.xml"/><template id="1" file="b.xml"/></risk-templates>)",
         "repeats template id 1"},
        {R"(<risk-templates><template id="1" file="a.xml" size="1"/></risk-templates>)", "unknown attribute 'size'"},
        {R"(<risk-templates><template id="1" file="absent.xml"/></risk-templates>)",
         "attribute 'file': '"},  // the path, then "cannot be read"
        {R"(<risk-templates><template id="1" file="other.xml"/></risk-templates>)",
         "the root element must be <template>"},
        {R"(<risk-templates><template id="1" file="a.xml" damage="some"/></risk-templates>)",
         "attribute 'damage': 'some' is not data, kind or overrun"},
        {R"(<risk-templates><template id="1" file="a.xml" damage="overrun" compressed-length="5"/></risk-templates>)",
         "attribute 'compressed-length' and damage 'overrun' both set the compressed length"},
        {R"(<risk-templates><template id="1" file="a.xml" text-length="2147483648"/></risk-templates>)",
         "is not a number from -2147483648 to 2147483647"},
        {R"(<risk-templates><template id="1" file="a.xml"/><change template="2" file="b.xml" after-polls="1"/></risk-templates>)",
         "attribute 'template' names no template 2"},
        {R"(<risk-templates><template id="1" file="a.xml"/><change template="1" file="b.xml"/></risk-templates>)",
         "attribute 'after-polls' is required"},
        {R"(<risk-templates><template id="1" file="a.xml"/><change template="1" file="b.xml" after-polls="0"/></risk-templates>)",
         "is not a number from 1 to 1000000"},
        {R"(<risk-templates/><risk-templates/>)", "appears twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        MarketModel m;
        // A mark set before the parse: filling or resetting the caller's model before the fault is
        // found would overwrite it.
        m.riskTemplates.pieceSize = 7;
        std::string error;
        // The directory is passed so that a.xml and b.xml are found, which leaves the intended
        // fault as the one reported; absent.xml fails because it was never written.
        EXPECT_FALSE(ParseMarket(Market(c.section), m, error, m_dir.str()));
        // The piece may stand anywhere in the message, since the line, the element or a path can
        // come before it.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(m.riskTemplates.pieceSize, 7u);  // left alone
    }
}

}  // namespace
