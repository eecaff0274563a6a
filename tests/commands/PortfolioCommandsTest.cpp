// get_portfolio and get_united_portfolio: one fixed element each, whatever the
// command holds.
#include "commands/PortfolioCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeContext.h"

using namespace qxa;

TEST(PortfolioCommands, EachSendsItsFixedElementAndReadsNothing) {
    struct Case {
        bool (*handler)(CommandContext&, TiXmlElement&, std::string&);
        const char* sent;
    };
    for (const Case& c : {Case{&GetPortfolioCommand, "send <portfolio_tplus/>"},
                          Case{&GetUnitedPortfolioCommand, "send <united_portfolio/>"}}) {
        // A new context for each handler, so its calls hold only what that handler sent.
        cmdtest::FakeContext context;
        TiXmlElement command("command");
        // The client is given both as an attribute with markup characters and as a child; neither
        // may show up in the sent element.
        command.SetAttribute("client", "<C1>");
        TiXmlElement child("client");
        command.InsertEndChild(child);
        std::string output = "untouched";
        EXPECT_TRUE(c.handler(context, command, output));
        EXPECT_EQ(output, "untouched");
        // Comparing the whole list also rules out a second call.
        EXPECT_EQ(context.calls, std::vector<std::string>{c.sent});
    }
}
