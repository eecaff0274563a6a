// The file receiver: each kind in its folder, the temporary name until a file
// is whole, resumption of an update file, and what it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FakeCertificateClient.h"
#include "common/Log.h"
#include "model/ConnectionData.h"
#include "support/LogFiles.h"
#include "support/TempDir.h"
#include "tradeclient/files/Downloader.h"

using namespace qxa;
using tstest::FakeCertificateClient;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Content(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes Range(size_t n, uint8_t seed = 0) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

// The process's current directory for the time of a test (the answers to a
// key registration are stored there).
class CurrentDirectory {
public:
    explicit CurrentDirectory(const fs::path& to) : m_before(fs::current_path()) { fs::current_path(to); }
    ~CurrentDirectory() { fs::current_path(m_before); }

private:
    fs::path m_before;
};

// The library's log for the time of a test, read back.
class LogRecorder {
public:
    LogRecorder() { xclog::InitLogSinks(m_dir.str(), 3); }
    ~LogRecorder() { xclog::RemoveAllSinks(); }
    std::string Text() const { return testsupport::ReadRaw(testsupport::DspLog(m_dir.path())); }
    bool Has(const std::string& text) const { return Text().find(text) != std::string::npos; }

private:
    testsupport::TempDir m_dir{"qxa_downloader_log"};
};

// Receives files; a registration is pending for its certificate-request client.
struct Receiver {
    testsupport::TempDir dir{"qxa_downloader"};
    CConnectionData record;
    FakeCertificateClient certClient;
    std::unique_ptr<CDownloader> receiver;

    Receiver() {
        for (const char* sub : {"updates", "programs", "keys", "cwd"}) fs::create_directory(dir.path() / sub);
        record.fileDirectories = {(dir.path() / "updates").string(), (dir.path() / "programs").string(),
                                  (dir.path() / "keys").string() + "/"};
        record.certClient = &certClient;
        receiver = std::make_unique<CDownloader>(record);
    }
    fs::path Under(const char* sub) const { return dir.path() / sub; }

    // Announces and opens a file; then its bytes in pieces of at most `piece`, the last marked.
    bool Open(uint32_t kind, const std::string& name, int32_t size, uint32_t time = 1700000000) {
        receiver->SetIncoming(name, size, time);
        return receiver->Open(CDownloader::kReceiving, kind);
    }
    uint32_t Send(const Bytes& bytes, bool last, size_t piece = 1000) {
        uint32_t answer = 1;
        size_t at = 0;
        do {
            const size_t n = std::min(piece, bytes.size() - at);
            const bool end = last && at + n == bytes.size();
            answer = receiver->OnData(static_cast<uint32_t>(n) | (end ? CDownloader::kLastPiece : 0u),
                                      Bytes(bytes.begin() + long(at), bytes.begin() + long(at + n)));
            at += n;
            if (answer == 0) return 0;
        } while (at < bytes.size());
        return answer;
    }
    size_t FilesUnder(const fs::path& p) const {
        size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(p))
            if (e.is_regular_file()) ++n;
        return n;
    }
};

}  // namespace

TEST(Downloader, EachKindArrivesWholeInItsFolder) {
    struct Case {
        uint32_t kind;
        const char* folder;
    };
    const Case cases[] = {{1, "updates"}, {2, "programs"}, {3, "cwd"},  {4, "cwd"},   {5, "keys"}, {6, "keys"},
                          {7, "keys"},    {8, "cwd"},      {9, "keys"}, {10, "keys"}, {11, "keys"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Receiver r;
        CurrentDirectory cwd(r.Under("cwd"));
        const Bytes bytes = Range(2500, static_cast<uint8_t>(c.kind));
        const std::string name = "file" + std::to_string(c.kind) + ".bin";
        ASSERT_TRUE(r.Open(c.kind, name, 2500, 1600000000));
        EXPECT_EQ(r.receiver->Kind(), c.kind);
        EXPECT_EQ(r.Send(bytes, true), 1u);
        EXPECT_TRUE(r.receiver->IsIdle());
        const fs::path stored = r.Under(c.folder) / name;
        EXPECT_EQ(Content(stored), bytes);
        EXPECT_FALSE(fs::exists(stored.string() + ".part"));
        EXPECT_EQ(r.FilesUnder(r.dir.path()), 1u);
        if (c.kind == 1) {
            struct stat st {};
            ASSERT_EQ(stat(stored.c_str(), &st), 0);
            EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
        }
    }
}

TEST(Downloader, AFileStandsUnderItsNameOnlyWhenWhole) {
    Receiver r;
    const fs::path stored = r.Under("programs") / "tool.bin";
    ASSERT_TRUE(r.Open(2, "tool.bin", 3000));
    EXPECT_EQ(r.Send(Range(1500), false), 1u);
    EXPECT_FALSE(fs::exists(stored));
    EXPECT_TRUE(fs::exists(stored.string() + ".part"));
    // The connection ends half way: nothing is left of it.
    r.receiver->Close(false);
    EXPECT_EQ(r.FilesUnder(r.dir.path()), 0u);
    // A last block before the announced size: not whole either.
    ASSERT_TRUE(r.Open(2, "tool.bin", 3000));
    EXPECT_EQ(r.Send(Range(1500), true), 0u);
    EXPECT_EQ(r.FilesUnder(r.dir.path()), 0u);
}

TEST(Downloader, AReceivedProgramIsStoredAndNeverStarted) {
    Receiver r;
    const fs::path marker = r.dir.path() / "ran";
    const std::string script = "#!/bin/sh\ntouch '" + marker.string() + "'\n";
    const Bytes bytes(script.begin(), script.end());
    ASSERT_TRUE(r.Open(2, "setup.sh", static_cast<int32_t>(bytes.size())));
    EXPECT_EQ(r.Send(bytes, true), 1u);
    EXPECT_EQ(r.receiver->Apply(0, 2, ""), 0u);
    const fs::path stored = r.Under("programs") / "setup.sh";
    EXPECT_EQ(Content(stored), bytes);
    struct stat st {};
    ASSERT_EQ(stat(stored.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0u);
    EXPECT_FALSE(fs::exists(marker));
}

TEST(Downloader, NamesThatLeaveTheirFolderAreRefused) {
    const char* names[] = {"../escape", "/tmp/escape", "sub/escape", "sub\\escape", "C:escape",
                           "..",        ".",           "",           "tab\tname"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Receiver r;
        EXPECT_FALSE(r.Open(2, name, 10));
        EXPECT_FALSE(r.receiver->IsReceiving());
        // Its bytes are refused, nothing is written anywhere.
        EXPECT_EQ(r.Send(Range(10), true), 0u);
        EXPECT_EQ(r.FilesUnder(r.dir.path()), 0u);
        EXPECT_FALSE(fs::exists(r.dir.path() / "escape"));
        EXPECT_TRUE(r.receiver->IsIdle());
    }
}

TEST(Downloader, SizesBeyondTheAnnouncementEndTheTransfer) {
    Receiver r;
    // Announced sizes out of bounds, and kinds without a folder.
    EXPECT_FALSE(r.Open(2, "big.bin", -1));
    EXPECT_FALSE(r.Open(2, "big.bin", CDownloader::kMaxFileSize + 1));
    EXPECT_FALSE(r.Open(0, "none.bin", 1));
    EXPECT_FALSE(r.Open(12, "none.bin", 1));
    r.record.fileDirectories[1].clear();
    EXPECT_FALSE(r.Open(2, "nofolder.bin", 1));
    r.record.fileDirectories[1] = r.Under("programs").string();
    // More bytes than announced: the transfer ends, nothing is kept.
    ASSERT_TRUE(r.Open(2, "more.bin", 100));
    EXPECT_EQ(r.Send(Range(60), false), 1u);
    EXPECT_EQ(r.Send(Range(60), false), 0u);
    EXPECT_FALSE(r.receiver->IsReceiving());
    EXPECT_EQ(r.Send(Range(10), true), 0u);
    // An update file that overflows is not kept to be continued either.
    ASSERT_TRUE(r.Open(1, "upd.bin", 10));
    EXPECT_EQ(r.Send(Range(11), false, 11), 0u);
    EXPECT_EQ(r.FilesUnder(r.dir.path()), 0u);
    // A piece whose length does not match its bytes is refused.
    ASSERT_TRUE(r.Open(2, "odd.bin", 10));
    EXPECT_EQ(r.receiver->OnData(5, Range(4)), 0u);
}

TEST(Downloader, AnUpdateFileContinuesWhereItStopped) {
    Receiver r;
    const Bytes whole = Range(5000, 3);
    const Bytes head(whole.begin(), whole.begin() + 2000), tail(whole.begin() + 2000, whole.end());
    const fs::path stored = r.Under("updates") / "client.upd";
    ASSERT_TRUE(r.Open(1, "client.upd", 5000, 1650000000));
    EXPECT_EQ(r.Send(head, false), 1u);
    r.receiver->Close(false);
    // Kept half, under the temporary name, with the server's time stamp.
    EXPECT_FALSE(fs::exists(stored));
    EXPECT_EQ(Content(stored.string() + ".part"), head);

    // The same file again (same time): the copy is kept and continued.
    ASSERT_TRUE(r.Open(1, "client.upd", 5000, 1650000000));
    EXPECT_EQ(r.receiver->LocalSize(), 2000u);
    EXPECT_TRUE(r.receiver->StartAt(2000));
    EXPECT_EQ(r.Send(tail, true), 1u);
    EXPECT_EQ(Content(stored), whole);
    EXPECT_FALSE(fs::exists(stored.string() + ".part"));
    EXPECT_EQ(r.receiver->Apply(0, 1, ""), 0u);
    EXPECT_TRUE(r.receiver->UpdateReady());
    EXPECT_EQ(r.receiver->UpdatePath(), stored.string());
}

TEST(Downloader, AKeptCopyOfAnotherVersionStartsAgain) {
    Receiver r;
    const fs::path part = r.Under("updates") / "client.upd.part";
    ASSERT_TRUE(r.Open(1, "client.upd", 5000, 1650000000));
    EXPECT_EQ(r.Send(Range(2000), false), 1u);
    r.receiver->Close(false);
    // Another time stamp: the copy is cut.
    ASSERT_TRUE(r.Open(1, "client.upd", 5000, 1650000999));
    EXPECT_EQ(r.receiver->LocalSize(), 0u);
    EXPECT_EQ(fs::file_size(part), 0u);
    r.receiver->Close(false);
    // A copy larger than the file is cut too.
    std::ofstream(part, std::ios::binary) << std::string(100, 'x');
    ASSERT_TRUE(r.Open(1, "client.upd", 50, 1650000999));
    EXPECT_EQ(r.receiver->LocalSize(), 0u);
    r.receiver->Close(false);
    // An offset that is not where the kept copy ends ends the transfer; 0 starts afresh.
    ASSERT_TRUE(r.Open(1, "client.upd", 5000, 1650000000));
    EXPECT_EQ(r.Send(Range(2000), false), 1u);
    r.receiver->Close(false);
    ASSERT_TRUE(r.Open(1, "client.upd", 5000, 1650000000));
    EXPECT_FALSE(r.receiver->StartAt(1000));
    EXPECT_FALSE(r.receiver->IsReceiving());
    ASSERT_TRUE(r.Open(1, "client.upd", 5000, 1650000000));
    EXPECT_TRUE(r.receiver->StartAt(0));
    EXPECT_EQ(r.receiver->TotalWritten(), 0u);
    EXPECT_EQ(r.Send(Range(5000), true), 1u);
    EXPECT_EQ(Content(r.Under("updates") / "client.upd"), Range(5000));
}

TEST(Downloader, AnEmptyKeyOrCounterpartyListLeavesNoFile) {
    for (const uint32_t kind : {5u, 7u, 11u}) {
        SCOPED_TRACE(kind);
        Receiver r;
        ASSERT_TRUE(r.Open(kind, "list.txt", 0));
        EXPECT_EQ(r.receiver->OnData(CDownloader::kLastPiece, {}), 1u);
        EXPECT_EQ(r.FilesUnder(r.dir.path()), 0u);
    }
}

TEST(Downloader, AKeyRegistrationAnswerIsHandedOverWhole) {
    struct Case {
        uint32_t kind;
        uint32_t flag;
    };
    for (const Case& c : {Case{3, 0}, Case{4, 1}, Case{8, 1}}) {
        SCOPED_TRACE(c.kind);
        Receiver r;
        CurrentDirectory cwd(r.Under("cwd"));
        FakeCertificateClient& client = r.certClient;
        const Bytes answer = Range(3000, 9);
        ASSERT_TRUE(r.Open(c.kind, "answer.p7b", 3000));
        EXPECT_EQ(r.Send(answer, true, 700), 1u);
        ASSERT_EQ(client.answers.size(), 1u);
        EXPECT_EQ(client.answers[0], answer);
        EXPECT_EQ(client.flags[0], c.flag);
    }
    // An answer that ends before its announced size is not handed over, nor kept.
    {
        Receiver r;
        CurrentDirectory cwd(r.Under("cwd"));
        FakeCertificateClient& client = r.certClient;
        ASSERT_TRUE(r.Open(3, "answer.p7b", 3000));
        EXPECT_EQ(r.Send(Range(1500), true), 0u);
        EXPECT_TRUE(client.answers.empty());
        EXPECT_EQ(r.FilesUnder(r.dir.path()), 0u);
    }
}

// A key registration's answer lands in the host's current directory: it is
// taken only for a pending registration, never over or through what is
// there, never under a hidden name; and the receiver goes on after each refusal.
TEST(Downloader, AKeyAnswerIsRefusedUnlessItComesNewForAPendingRegistration) {
    struct Case {
        const char* what;
        const char* name;
        const char* refusal;
    };
    const Case cases[] = {
        {"no client", "answer.p7b", "no key registration is pending"},
        {"none pending", "answer.p7b", "no key registration is pending"},
        {"hidden", ".bashrc", "its name starts with \".\""},
        {"existing", "notes.txt", "\"./notes.txt\" is there already"},
        {"link", "link.p7b", "a link stands at \"./link.p7b\""},
        {"dangling link", "gone.p7b", "a link stands at \"./gone.p7b\""},
        {"existing part", "half.p7b", "\"./half.p7b.part\" is there already"},
        {"too large", "big.p7b", "its announced size is out of bounds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogRecorder log;
        Receiver r;
        const fs::path cwdPath = r.Under("cwd");
        CurrentDirectory cwd(cwdPath);
        const std::string mine = "the host's own";
        for (const char* own : {".bashrc", "notes.txt", "half.p7b.part"}) std::ofstream(cwdPath / own) << mine;
        std::ofstream(r.dir.path() / "target") << mine;
        fs::create_symlink(r.dir.path() / "target", cwdPath / "link.p7b");
        fs::create_symlink(r.dir.path() / "nowhere", cwdPath / "gone.p7b");
        if (std::string(c.what) == "no client") r.record.certClient = nullptr;
        if (std::string(c.what) == "none pending") r.certClient.pending = false;
        const int32_t size = std::string(c.what) == "too large" ? CDownloader::kMaxKeyAnswerSize + 1 : 10;

        EXPECT_FALSE(r.Open(3, c.name, size));
        EXPECT_EQ(r.Send(Range(10), true), 0u);
        EXPECT_TRUE(r.certClient.answers.empty());
        EXPECT_TRUE(log.Has("File receiver: refused \"" + std::string(c.name) + "\" (kind 3): " + c.refusal))
            << log.Text();
        for (const char* own : {".bashrc", "notes.txt", "half.p7b.part"}) {
            std::ifstream in(cwdPath / own);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), mine) << own;
        }
        std::ifstream target(r.dir.path() / "target");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), mine);
        EXPECT_TRUE(fs::is_symlink(cwdPath / "link.p7b"));
        EXPECT_FALSE(fs::exists(r.dir.path() / "nowhere"));
        if (std::string(c.name) != "half.p7b") {
            EXPECT_FALSE(fs::exists(cwdPath / (std::string(c.name) + ".part")));
        }
        // The receiver goes on: a sound answer for a pending registration is taken.
        r.record.certClient = &r.certClient;
        r.certClient.pending = true;
        r.certClient.answers.clear();
        EXPECT_TRUE(r.Open(4, "fresh.p7b", 10));
        EXPECT_EQ(r.Send(Range(10), true), 1u);
        EXPECT_EQ(r.certClient.answers, std::vector<Bytes>{Range(10)});
        EXPECT_EQ(Content(cwdPath / "fresh.p7b"), Range(10));
    }
}

// A file that appears under the answer's name while the answer arrives stays as it is.
TEST(Downloader, AKeyAnswerNeverTakesTheNameOfAFileMadeMeanwhile) {
    Receiver r;
    CurrentDirectory cwd(r.Under("cwd"));
    ASSERT_TRUE(r.Open(3, "answer.p7b", 20));
    EXPECT_EQ(r.Send(Range(10), false), 1u);
    std::ofstream(r.Under("cwd") / "answer.p7b") << "mine";
    // The answer still goes to the registration, from memory.
    EXPECT_EQ(r.Send(Range(10), true), 1u);
    EXPECT_EQ(r.certClient.answers.size(), 1u);
    std::ifstream in(r.Under("cwd") / "answer.p7b");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
    EXPECT_FALSE(fs::exists(r.Under("cwd") / "answer.p7b.part"));
}

// Hidden names are refused for every kind, in the folders made for them too.
TEST(Downloader, HiddenNamesAreRefusedForEveryKind) {
    Receiver r;
    CurrentDirectory cwd(r.Under("cwd"));
    for (uint32_t kind = 1; kind <= 11; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(r.Open(kind, ".profile", 10));
        EXPECT_FALSE(r.Open(kind, ".hidden.part", 10));
    }
    EXPECT_EQ(r.FilesUnder(r.dir.path()), 0u);
}

// What an answer held is released when it ends, however it ends.
TEST(Downloader, AKeyAnswerHoldsNoMemoryOnceItEnds) {
    Receiver r;
    CurrentDirectory cwd(r.Under("cwd"));
    const Bytes answer = Range(200000, 4);
    ASSERT_TRUE(r.Open(3, "whole.p7b", static_cast<int32_t>(answer.size())));
    EXPECT_EQ(r.Send(answer, true, 30000), 1u);
    ASSERT_EQ(r.certClient.answers.size(), 1u);
    EXPECT_EQ(r.receiver->HeldBytes(), 0u);
    // Bytes beyond the announcement end it.
    ASSERT_TRUE(r.Open(4, "over.p7b", 100000));
    EXPECT_EQ(r.Send(Range(150000), false, 30000), 0u);
    EXPECT_EQ(r.receiver->HeldBytes(), 0u);
    // The session ends half way.
    ASSERT_TRUE(r.Open(8, "half.p7b", 200000));
    EXPECT_EQ(r.Send(Range(100000), false, 30000), 1u);
    EXPECT_GT(r.receiver->HeldBytes(), 0u);
    r.receiver->EndSession();
    EXPECT_EQ(r.receiver->HeldBytes(), 0u);
    EXPECT_EQ(r.certClient.answers.size(), 1u);
    EXPECT_EQ(r.FilesUnder(r.Under("cwd")), 1u);
}

TEST(Downloader, ASessionStoresABoundedNumberOfFiles) {
    LogRecorder log;
    Receiver r;
    for (uint32_t i = 0; i < CDownloader::kMaxStoredFiles; ++i) {
        ASSERT_TRUE(r.Open(2, "f" + std::to_string(i), 1)) << i;
        ASSERT_EQ(r.Send(Range(1), true), 1u);
    }
    // Every kind is refused once the places are taken.
    EXPECT_FALSE(r.Open(1, "upd.bin", 10));
    EXPECT_FALSE(r.Open(2, "one-more", 1));
    EXPECT_TRUE(log.Has("File receiver: refused \"one-more\" (kind 2): the session has stored " +
                        std::to_string(CDownloader::kMaxStoredFiles) + " files already"))
        << log.Text();
    EXPECT_EQ(r.FilesUnder(r.dir.path()), CDownloader::kMaxStoredFiles);
    // The next session stores its own.
    r.receiver->EndSession();
    ASSERT_TRUE(r.Open(2, "one-more", 1));
    EXPECT_EQ(r.Send(Range(1), true), 1u);
    // An update file that stopped half way takes a place as well.
    for (uint32_t i = 1; i < CDownloader::kMaxStoredFiles; ++i) {
        ASSERT_TRUE(r.Open(1, "u" + std::to_string(i), 10)) << i;
        ASSERT_EQ(r.Send(Range(5), false), 1u);
        r.receiver->Close(false);
    }
    EXPECT_FALSE(r.Open(2, "last", 1));
}

TEST(Downloader, PendingKinds) {
    Receiver r;
    uint8_t kind = 99;
    EXPECT_FALSE(r.receiver->TakePending(kind));
    EXPECT_EQ(kind, 99);
    EXPECT_TRUE(r.receiver->AddPending(7));
    EXPECT_TRUE(r.receiver->AddPending(2));
    EXPECT_FALSE(r.receiver->AddPending(7));
    EXPECT_FALSE(r.receiver->IsIdle());
    ASSERT_TRUE(r.receiver->TakePending(kind));
    EXPECT_EQ(kind, 2);
    r.receiver->Close(true);
    EXPECT_TRUE(r.receiver->IsIdle());
    EXPECT_FALSE(r.receiver->TakePending(kind));
}

TEST(Downloader, ANewFileEndsTheOneUnfinished) {
    Receiver r;
    ASSERT_TRUE(r.Open(2, "first.bin", 100));
    EXPECT_EQ(r.Send(Range(50), false), 1u);
    ASSERT_TRUE(r.Open(2, "second.bin", 10));
    EXPECT_EQ(r.Send(Range(10), true), 1u);
    EXPECT_EQ(r.FilesUnder(r.dir.path()), 1u);
    EXPECT_TRUE(fs::exists(r.Under("programs") / "second.bin"));
}

TEST(Downloader, AFileErrorEndsTheTransferAndLeavesNothing) {
    Receiver r;
    // Where the temporary file would go stands a folder: the file cannot be
    // opened, the receiver stays idle and the folder is left alone.
    fs::create_directory(r.Under("programs") / "tool.bin.part");
    EXPECT_FALSE(r.Open(2, "tool.bin", 10));
    EXPECT_TRUE(r.receiver->IsIdle());
    EXPECT_FALSE(r.receiver->IsReceiving());
    EXPECT_TRUE(fs::is_directory(r.Under("programs") / "tool.bin.part"));
    EXPECT_EQ(r.Send(Range(10), true), 0u);
    // An error while a file arrives: the part written is removed, an update file's too.
    for (const uint32_t kind : {1u, 7u}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(r.Open(kind, "list.txt", 3000));
        EXPECT_EQ(r.Send(Range(1000), false), 1u);
        r.receiver->OnFileError(28);
        EXPECT_TRUE(r.receiver->IsIdle());
        EXPECT_EQ(r.Send(Range(10), true), 0u);
        EXPECT_EQ(r.FilesUnder(r.dir.path()), 0u);
    }
}
