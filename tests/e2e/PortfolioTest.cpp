// The portfolio commands through a whole connection.
#include <gtest/gtest.h>

#include <string>

#include "Session.h"

namespace e2e {

using PortfolioTest = SessionTest;

TEST_F(PortfolioTest, TheFixedPortfolioElementsAreSent) {
    ConnectReady();
    for (const auto& [command, element] :
         {std::pair<const char*, const char*>{"<command id=\"get_portfolio\"/>", "<portfolio_tplus/>"},
          std::pair<const char*, const char*>{"<command id=\"get_united_portfolio\"><client>C001</client></command>",
                                              "<united_portfolio/>"}}) {
        const size_t from = messages.Count();
        EXPECT_EQ(Send(command), kSuccess) << command;
        EXPECT_GE(messages.WaitFor({element}, from), 0) << command;
    }
}

}  // namespace e2e
