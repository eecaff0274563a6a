// Files from the server through the exported functions: the file blocks of a
// poll no longer end the session, and with no folder configured for them the
// library writes nothing and says why in its log.
#include <filesystem>

#include "Session.h"
#include "testserver/EventEncoders.h"

using namespace e2e;

TEST_F(SessionTest, FileBlocksKeepTheSessionAndWriteNothingUnconfigured) {
    ConnectReady();
    testserver::OfferedFile hostile;
    hostile.kind = 2;
    hostile.id = 1;
    hostile.name = "../escape.sh";
    hostile.data = {'#', '!'};
    server.Files().Offer(hostile);
    testserver::OfferedFile key;
    key.kind = 5;
    key.id = 2;
    key.name = "server.pub";
    key.data.assign(9000, 7);
    key.blockSize = 1000;
    server.Files().Offer(key);
    ASSERT_TRUE(server.Files().Push(1));
    ASSERT_TRUE(server.Files().Push(2));
    server.QueueMainReply(testserver::EncodeServerMessage({0, "ops", 45000, "after the files"}));
    ASSERT_GE(messages.WaitFor({"after the files"}), 0) << Dump();
    EXPECT_FALSE(server.Files().HasEventsDue());
    // The session goes on.
    server.QueueMainReply(testserver::EncodeServerMessage({0, "ops", 45001, "still here"}));
    ASSERT_GE(messages.WaitFor({"still here"}), 0) << Dump();
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape.sh"));
    EXPECT_FALSE(std::filesystem::exists("escape.sh"));
    EXPECT_FALSE(std::filesystem::exists("server.pub"));
    const std::string log = testsupport::ReadRaw(testsupport::DspLog(dir.path()));
    EXPECT_NE(log.find("File receiver: refused \"../escape.sh\" (kind 2): no folder for its kind"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Invalid Event ID"), std::string::npos) << log;
}
