// Files from the test server, end to end: pushed as event 97 in the polls,
// read, handed to the file receiver the login was given and stored in their
// folders; a file that stops half way, an update file continued, hostile names
// and sizes refused while the session goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FakeCertificateClient.h"
#include "Harness.h"
#include "common/Log.h"
#include "platform/FileFacts.h"
#include "support/LogFiles.h"
#include "testserver/MarketFile.h"
#include "tradeclient/files/Downloader.h"
#include "tradeclient/poll/MainRequest.h"

using namespace tstest;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Content(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes Range(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 13);
    return b;
}

class CurrentDirectory {
public:
    explicit CurrentDirectory(const fs::path& to) : m_before(fs::current_path()) { fs::current_path(to); }
    ~CurrentDirectory() { fs::current_path(m_before); }

private:
    fs::path m_before;
};

// A session whose receiver has its folders, and a key registration pending.
struct FileSession {
    Server s;
    Harness h;
    testsupport::TempDir files{"qxa_files"};
    FakeCertificateClient certClient;
    CDownloader downloader{h.record};

    FileSession() {
        for (const char* sub : {"updates", "programs", "keys", "cwd"}) fs::create_directory(files.path() / sub);
        h.record.fileDirectories = {Under("updates").string(), Under("programs").string(), Under("keys").string()};
        h.record.certClient = &certClient;
        CConnectParams p = h.Settings(s.Port());
        p.downloader = &downloader;
        if (h.client->ConnectAndLogin(p) != 0) throw std::runtime_error("login failed");
        if (MainRequest(*h.client) < 0 || !h.client->IsSnapshotAccepted()) throw std::runtime_error("no snapshot");
    }
    fs::path Under(const char* sub) const { return files.path() / sub; }
    testserver::FileService& Files() { return s.server.Files(); }

    // Polls until the server has sent every block it had due.
    bool PollAll() {
        for (int i = 0; i < 200 && Files().HasEventsDue(); ++i)
            // -1 asks for the next poll at once; a failure ends the session.
            if (MainRequest(*h.client) < 0 && !h.client->IsSessionEstablished()) return false;
        return !Files().HasEventsDue() && h.client->IsSessionEstablished();
    }
    size_t FilesEverywhere() const {
        size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(files.path()))
            if (e.is_regular_file()) ++n;
        return n;
    }
};

testserver::OfferedFile File(uint8_t kind, uint32_t id, const std::string& name, Bytes data, uint32_t block = 4096) {
    testserver::OfferedFile f;
    f.kind = kind;
    f.id = id;
    f.name = name;
    f.time = 1600000000 + id;
    f.data = std::move(data);
    f.blockSize = block;
    return f;
}

}  // namespace

TEST(FileTransfer, EachKindArrivesWholeInItsFolder) {
    FileSession t;
    CurrentDirectory cwd(t.Under("cwd"));
    const char* folders[] = {"",     "updates", "programs", "cwd",  "cwd",  "keys",
                             "keys", "keys",    "cwd",      "keys", "keys", "keys"};
    for (uint8_t kind = 1; kind <= 11; ++kind) {
        // Larger than a block and than one reply for some kinds.
        t.Files().Offer(File(kind, kind, "kind" + std::to_string(kind) + ".dat", Range(kind * 9000u, kind), 30000));
        ASSERT_TRUE(t.Files().Push(kind));
    }
    ASSERT_TRUE(t.PollAll());
    for (uint8_t kind = 1; kind <= 11; ++kind) {
        SCOPED_TRACE(unsigned{kind});
        const fs::path stored = t.Under(folders[kind]) / ("kind" + std::to_string(kind) + ".dat");
        EXPECT_EQ(Content(stored), Range(kind * 9000u, kind));
        if (kind == 1) {
            int64_t size = 0;
            uint32_t time = 0;
            ASSERT_TRUE(platform::GetFileSizeAndTime(stored.c_str(), size, time));
            EXPECT_EQ(time, 1600000001u);
        }
    }
    EXPECT_EQ(t.FilesEverywhere(), 11u);
    EXPECT_TRUE(t.downloader.IsIdle());
}

TEST(FileTransfer, AnUpdateFileThatStoppedIsContinued) {
    FileSession t;
    const Bytes whole = Range(10000, 5);
    testserver::OfferedFile f = File(1, 7, "client.upd", whole, 1000);
    f.stopAfter = 4000;
    t.Files().Offer(f);
    ASSERT_TRUE(t.Files().Push(7));
    ASSERT_TRUE(t.PollAll());
    const fs::path stored = t.Under("updates") / "client.upd";
    const fs::path part = stored.string() + ".part";
    // Half a file never stands under its name.
    EXPECT_FALSE(fs::exists(stored));
    EXPECT_EQ(Content(part), Bytes(whole.begin(), whole.begin() + 4000));
    // The session ends with the file unfinished: the copy stays, with the server's time.
    t.downloader.Close(false);
    int64_t size = 0;
    uint32_t time = 0;
    ASSERT_TRUE(platform::GetFileSizeAndTime(part.c_str(), size, time));
    EXPECT_EQ(size, 4000);
    EXPECT_EQ(time, f.time);
    // Marked so that a fresh start would show: the server goes on from byte 4000.
    {
        std::fstream out(part, std::ios::in | std::ios::out | std::ios::binary);
        out.write("MARK", 4);
    }
    ASSERT_TRUE(platform::SetFileWriteTime(part.c_str(), f.time));
    ASSERT_TRUE(t.Files().Push(7));
    ASSERT_TRUE(t.PollAll());
    Bytes expected = whole;
    std::copy_n("MARK", 4, expected.begin());
    EXPECT_EQ(Content(stored), expected);
    EXPECT_FALSE(fs::exists(part));
}

TEST(FileTransfer, AFileThatStopsHalfWayLeavesNothing) {
    FileSession t;
    testserver::OfferedFile f = File(2, 3, "tool.bin", Range(9000, 1), 1000);
    f.stopAfter = 5000;
    t.Files().Offer(f);
    ASSERT_TRUE(t.Files().Push(3));
    ASSERT_TRUE(t.PollAll());
    EXPECT_FALSE(fs::exists(t.Under("programs") / "tool.bin"));
    // The next file ends the unfinished one; it is not kept.
    t.Files().Offer(File(2, 4, "next.bin", Range(100, 2)));
    ASSERT_TRUE(t.Files().Push(4));
    ASSERT_TRUE(t.PollAll());
    EXPECT_EQ(Content(t.Under("programs") / "next.bin"), Range(100, 2));
    EXPECT_EQ(t.FilesEverywhere(), 1u);
}

TEST(FileTransfer, HostileNamesAndSizesAreRefusedAndTheSessionGoesOn) {
    FileSession t;
    // Beside the folders, where an escaping name would land.
    const fs::path outside = t.files.path() / "escape.txt";
    uint32_t id = 1;
    for (const std::string& name : {std::string("../escape.txt"), outside.string(), std::string("sub/escape.txt"),
                                    std::string("..\\escape.txt"), std::string("C:escape.txt"), std::string("..")}) {
        t.Files().Offer(File(2, id, name, Range(50, 3)));
        ASSERT_TRUE(t.Files().Push(id++));
    }
    // More bytes than announced, and an announced size beyond every bound.
    testserver::OfferedFile more = File(2, id, "more.bin", Range(5000, 4), 1000);
    more.announcedSize = 2500;
    t.Files().Offer(more);
    ASSERT_TRUE(t.Files().Push(id++));
    testserver::OfferedFile huge = File(5, id, "huge.key", Range(10, 4));
    huge.announcedSize = 0xFFFFFFF0u;
    t.Files().Offer(huge);
    ASSERT_TRUE(t.Files().Push(id++));
    // A sound file after them all still arrives.
    t.Files().Offer(File(7, id, "counterparties.txt", Range(300, 6)));
    ASSERT_TRUE(t.Files().Push(id));
    ASSERT_TRUE(t.PollAll());
    EXPECT_TRUE(t.h.client->IsSessionEstablished());
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_EQ(Content(t.Under("keys") / "counterparties.txt"), Range(300, 6));
    EXPECT_EQ(t.FilesEverywhere(), 1u);
    // The session still answers.
    EXPECT_GE(MainRequest(*t.h.client), 0);
}

// Key registration answers the server sends into the host's current
// directory: none is taken without a pending registration, under a hidden
// name, over a file there or through a link; each refusal is logged, the
// host's files stay as they were and the session goes on.
TEST(FileTransfer, KeyAnswersNeverReplaceTheHostsFiles) {
    testsupport::TempDir logs{"qxa_files_log"};
    xclog::InitLogSinks(logs.str(), 3);
    FileSession t;
    const fs::path cwdPath = t.Under("cwd");
    CurrentDirectory cwd(cwdPath);
    const Bytes mine = Range(40, 77);
    for (const char* own : {".bashrc", "profile.txt"})
        std::ofstream(cwdPath / own, std::ios::binary)
            .write(reinterpret_cast<const char*>(mine.data()), static_cast<std::streamsize>(mine.size()));
    std::ofstream(t.files.path() / "target", std::ios::binary)
        .write(reinterpret_cast<const char*>(mine.data()), static_cast<std::streamsize>(mine.size()));
    fs::create_symlink(t.files.path() / "target", cwdPath / "linked.p7b");

    // No registration pending: even a fresh name is refused.
    t.certClient.pending = false;
    t.Files().Offer(File(3, 1, "unasked.p7b", Range(500, 1)));
    ASSERT_TRUE(t.Files().Push(1));
    ASSERT_TRUE(t.PollAll());
    t.certClient.pending = true;
    uint32_t id = 2;
    for (const char* name : {".bashrc", "profile.txt", "linked.p7b"}) {
        t.Files().Offer(File(4, id, name, Range(500, 2)));
        ASSERT_TRUE(t.Files().Push(id++));
    }
    // A sound answer after them all is taken.
    t.Files().Offer(File(8, id, "answer.p7b", Range(700, 3), 300));
    ASSERT_TRUE(t.Files().Push(id));
    ASSERT_TRUE(t.PollAll());
    EXPECT_TRUE(t.h.client->IsSessionEstablished());
    EXPECT_GE(MainRequest(*t.h.client), 0);
    xclog::FlushLogs();
    const std::string log = testsupport::ReadRaw(testsupport::DspLog(logs.path()));
    xclog::RemoveAllSinks();

    for (const char* line : {"File receiver: refused \"unasked.p7b\" (kind 3): no key registration is pending",
                             "File receiver: refused \".bashrc\" (kind 4): its name starts with \".\"",
                             "File receiver: refused \"profile.txt\" (kind 4): \"./profile.txt\" is there already",
                             "File receiver: refused \"linked.p7b\" (kind 4): a link stands at \"./linked.p7b\""})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(Content(cwdPath / ".bashrc"), mine);
    EXPECT_EQ(Content(cwdPath / "profile.txt"), mine);
    EXPECT_EQ(Content(t.files.path() / "target"), mine);
    EXPECT_TRUE(fs::is_symlink(cwdPath / "linked.p7b"));
    EXPECT_FALSE(fs::exists(cwdPath / "unasked.p7b"));
    ASSERT_EQ(t.certClient.answers.size(), 1u);
    EXPECT_EQ(t.certClient.answers[0], Range(700, 3));
    EXPECT_EQ(Content(cwdPath / "answer.p7b"), Range(700, 3));
}
