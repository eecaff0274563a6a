// README.md says which commands are not built yet: the command table's rows
// without a handler, so that it cannot go stale. Its section says either that
// every command is built, or lists the rows left without one.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "api/CommandRegistry.h"

namespace {

constexpr const char* kHeading = "### What the library does not do yet";
constexpr const char* kAllBuilt = "Every command of the command table is built";
constexpr const char* kListIntro = "These commands are not built yet.";

std::string Readme() {
    std::ifstream in(QXA_SOURCE_DIR "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The section's first paragraph, or a bullet list that follows it.
std::string SectionStart(const std::string& readme) {
    const size_t heading = readme.find(kHeading);
    if (heading == std::string::npos) return {};
    const size_t start = readme.find_first_not_of('\n', heading + std::string(kHeading).size());
    if (start == std::string::npos) return {};
    size_t end = readme.find("\n\n", start);
    if (end != std::string::npos && readme.compare(end + 2, 2, "- ") == 0) end = readme.find("\n\n", end + 2);
    return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The backquoted ids of the bullets that follow the list's opening sentence.
std::set<std::string> ListedIds(const std::string& section) {
    std::set<std::string> ids;
    const size_t intro = section.find(kListIntro);
    if (intro == std::string::npos) return ids;
    const size_t items = section.find("\n- ", intro);
    if (items == std::string::npos) return ids;
    const std::string bullets = section.substr(items);
    const std::regex each("\n- `([a-z_0-9]+)`");
    for (std::sregex_iterator it(bullets.begin(), bullets.end(), each), stop; it != stop; ++it) ids.insert((*it)[1]);
    return ids;
}

TEST(CommandsNotBuilt, TheReadmeSaysWhatTheTableHoldsWithoutAHandler) {
    const std::vector<std::string> rows = qxa::CommandsNotBuilt();
    const std::set<std::string> table(rows.begin(), rows.end());
    const std::string section = SectionStart(Readme());
    ASSERT_FALSE(section.empty()) << "README.md has no \"" << kHeading << "\" section";
    if (table.empty()) {
        EXPECT_EQ(section.rfind(kAllBuilt, 0), 0u) << section;
        EXPECT_EQ(section.find(kListIntro), std::string::npos) << section;
    } else {
        EXPECT_EQ(section.find(kAllBuilt), std::string::npos) << section;
        EXPECT_NE(section.find(kListIntro), std::string::npos) << section;
        EXPECT_EQ(ListedIds(section), table);
    }
}

// The reading of the section itself, on texts of both forms.
TEST(CommandsNotBuilt, TheSectionIsReadInBothForms) {
    const std::string built = std::string("x\n\n") + kHeading + "\n\n" + kAllBuilt + ": a test\nsays so.\n\nMore.\n";
    EXPECT_EQ(SectionStart(built), std::string(kAllBuilt) + ": a test\nsays so.");
    EXPECT_TRUE(ListedIds(SectionStart(built)).empty());
    const std::string listed =
        std::string(kHeading) + "\n\n" + kListIntro + "\n\n- `get_a` (why)\n- `get_b`\n\nMore `get_c`.\n";
    EXPECT_EQ(ListedIds(SectionStart(listed)), (std::set<std::string>{"get_a", "get_b"}));
    EXPECT_TRUE(SectionStart("no such heading").empty());
}

}  // namespace
