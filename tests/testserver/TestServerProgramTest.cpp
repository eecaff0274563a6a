// The test server as a program: it takes its users on the command line, says
// once where it listens, logs those users in and stops on SIGTERM.
#include <gtest/gtest.h>

#include <string>

#include "testserver/Program.h"
#include "testserver/RawClient.h"

namespace {

using testprogram::Program;

TEST(TestServerProgram, LogsInTheUsersOfItsCommandLine) {
    Program p({"--port", "0", "--user", "alice:secret", "--user", "bob:a:b"});
    const std::string line = p.Line();
    const std::string prefix = "testserver listening on 127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const auto port = static_cast<uint16_t>(std::stoi(line.substr(prefix.size())));
    {
        rawclient::Client c(port);
        EXPECT_EQ(rawclient::LogIn(c, "alice", "secret").result, 0);
    }
    {
        rawclient::Client c(port);
        EXPECT_EQ(rawclient::LogIn(c, "bob", "a:b").result, 0);  // the password keeps its colon
    }
    {
        rawclient::Client c(port);
        EXPECT_EQ(rawclient::LogIn(c, "alice", "wrong").result, 2);
    }
    EXPECT_EQ(p.Terminate(), 0);
}

TEST(TestServerProgram, RefusesABadUser) {
    for (const char* user : {"nocolon", ":empty", "a-login-too-long:x"}) {
        Program p({"--port", "0", "--user", user});
        EXPECT_EQ(p.Wait(), 2) << user;
    }
}

}  // namespace
