// Files from the server through the exported functions: the file blocks of a
// poll no longer end the session, and with no folder configured for them the
// library writes nothing and says why in its log.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

namespace {

// The process's current directory for the time of a test: the answers to a
// key registration would be stored there.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::filesystem::path& to) : m_before(std::filesystem::current_path()) {
        std::filesystem::current_path(to);
    }
    ~CurrentDirectory() { std::filesystem::current_path(m_before); }

private:
    std::filesystem::path m_before;
};

std::string Text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Nothing through the exported functions starts a key registration: an
// answer the server sends anyway is refused, whatever its name, and the host's
// files in the current directory stay as they were.
TEST_F(SessionTest, KeyAnswersNobodyAskedForAreRefusedAndReplaceNothing) {
    const std::filesystem::path cwdPath = dir.path() / "cwd";
    std::filesystem::create_directory(cwdPath);
    CurrentDirectory cwd(cwdPath);
    for (const char* own : {".bashrc", "answer.p7b"}) std::ofstream(cwdPath / own) << "the host's own";
    ConnectReady();
    const struct {
        uint8_t kind;
        const char* name;
    } answers[] = {{3, ".bashrc"}, {4, "answer.p7b"}, {8, "fresh.p7b"}};
    uint32_t id = 1;
    for (const auto& a : answers) {
        testserver::OfferedFile answer;
        answer.kind = a.kind;
        answer.id = id;
        answer.name = a.name;
        answer.data.assign(300, 5);
        server.Files().Offer(answer);
        ASSERT_TRUE(server.Files().Push(id++));
    }
    server.QueueMainReply(testserver::EncodeServerMessage({0, "ops", 45000, "after the answers"}));
    ASSERT_GE(messages.WaitFor({"after the answers"}), 0) << Dump();
    server.QueueMainReply(testserver::EncodeServerMessage({0, "ops", 45001, "still here"}));
    ASSERT_GE(messages.WaitFor({"still here"}), 0) << Dump();
    EXPECT_EQ(Text(cwdPath / ".bashrc"), "the host's own");
    EXPECT_EQ(Text(cwdPath / "answer.p7b"), "the host's own");
    EXPECT_FALSE(std::filesystem::exists(cwdPath / "fresh.p7b"));
    EXPECT_FALSE(std::filesystem::exists(cwdPath / "fresh.p7b.part"));
    std::string log;
    for (const auto& a : answers) {
        const std::string line = "File receiver: refused \"" + std::string(a.name) + "\" (kind " +
                                 std::to_string(a.kind) + "): no key registration is pending";
        // The log's writer follows a moment later.
        EXPECT_TRUE(WaitFor([&] {
            log = testsupport::ReadRaw(testsupport::DspLog(dir.path()));
            return log.find(line) != std::string::npos;
        })) << line
            << "\n"
            << log;
    }
}
