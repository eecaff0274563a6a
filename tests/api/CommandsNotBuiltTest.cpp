// README.md lists the commands not built yet: the list is the command table's
// rows without a handler, so that it cannot go stale.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "api/CommandRegistry.h"

namespace {

// The backquoted ids of the list that follows "These commands are not built yet".
std::set<std::string> ReadmeList() {
    std::ifstream in(QXA_SOURCE_DIR "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const size_t start = all.find("These commands are not built yet.");
    if (start == std::string::npos) return {};
    const size_t end = all.find("\n\n", all.find("\n- ", start));
    const std::string list = all.substr(start, end - start);
    std::set<std::string> ids;
    const std::regex each("`([a-z_0-9]+)`");
    const size_t items = list.find("\n- ");
    const std::string bullets = items == std::string::npos ? std::string() : list.substr(items);
    for (std::sregex_iterator it(bullets.begin(), bullets.end(), each), stop; it != stop; ++it) ids.insert((*it)[1]);
    return ids;
}

TEST(CommandsNotBuilt, TheReadmeListsExactlyTheRowsWithoutAHandler) {
    const std::vector<std::string> rows = qxa::CommandsNotBuilt();
    const std::set<std::string> table(rows.begin(), rows.end());
    EXPECT_EQ(ReadmeList(), table);
}

}  // namespace
