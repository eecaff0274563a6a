// The session's trade log writes what its entries carry (the server's names, codes
// and texts among them) with every control byte escaped, and its own lines as lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "tradeclient/LoadTestServer.h"

using namespace qxa;
using namespace tstest;

namespace {

TEST(TradeLogText, AnEntryCannotDriveATerminalOrStartALine) {
    LoadServer s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    {
        CWriteGuard guard(h.client->GetLock());
        h.client->LogLine() << "Got VENUE 7 \x1b[31mX\x07:Y\x7f\n10:00:00.000 {1} forged";
        h.client->DumpTrace();
    }
    h.client->Close(0, nullptr);
    const std::string log = h.LogText();
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    EXPECT_EQ(log.find('\x07'), std::string::npos);
    EXPECT_EQ(log.find('\x7f'), std::string::npos);
    const auto texts = Texts(log);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Got VENUE 7 \\x1b[31mX\\x07:Y\\x7f\\n10:00:00.000 {1} forged"),
              texts.end())
        << log;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "forged"), 0);
    // The stream trace keeps its lines.
    EXPECT_NE(log.find("\nRQ: "), std::string::npos) << log;
}

}  // namespace
