// get_portfolio_mct through a whole connection: the market file's clients are
// none of the mct kind, so each is refused as the calculation refuses it, and
// a command without a client is refused before it.
#include <gtest/gtest.h>

#include <string>

#include "Session.h"

namespace e2e {

using PortfolioMctTest = SessionTest;

TEST_F(PortfolioMctTest, ClientsNotOfTheMctKindAndAMissingClientAreRefused) {
    ConnectReady();
    for (const char* client : {"C001", "C003", "NONE"}) {
        const std::string answer = Send(std::string("<command id=\"get_portfolio_mct\" client=\"") + client + "\"/>");
        EXPECT_NE(answer.find("<result success=\"false\"><message>"), std::string::npos) << answer;
        EXPECT_NE(answer.find("szClient"), std::string::npos) << answer;
    }
    EXPECT_EQ(Send("<command id=\"get_portfolio_mct\"/>"),
              "<result success=\"false\"><message>Attribute client not found</message></result>");
    // A refused command sends nothing: the answers above came after the handler returned.
    for (const std::string& m : messages.All()) EXPECT_EQ(m.find("<portfolio_mct"), std::string::npos) << m;
}

}  // namespace e2e
