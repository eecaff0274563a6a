/*
 * Checks paths, files, addresses, thread records, the arena and the error texts of the system
 * layer against the real system. The file tests work in a throw-away TempDir and compare the
 * outcome with what the standard library sees there, so a function is not judged by its own
 * siblings alone. Paths go in as Windows-1251 text with either slash and come out with forward
 * slashes, while the names on disk are UTF-8. The thread tests run in new threads, because a
 * record and a name belong to the thread that asks for them. Tests of rules with many cases are
 * tables walked by a loop, with the case's input printed on failure.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/SysLayer.h"
#include "platform/Cp1251Literal.h"
#include "platform/SocketError.h"
#include "platform/ThreadId.h"
#include "platform/ThreadName.h"

using namespace qxa;

namespace fs = std::filesystem;

namespace {

// A directory of its own for one test, removed with its contents when the test leaves its scope,
// also through a failed ASSERT.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so this must be an array that can be
        // changed and not a pointer to a literal.
        char pattern[] = "/tmp/syslayer-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made) m_path = made;
    }
    ~TempDir() {
        // With an error code remove_all reports a failed removal without throwing, which a
        // destructor must not do. An empty m_path means that no directory was made and nothing is
        // to be removed.
        std::error_code ec;
        if (!m_path.empty()) fs::remove_all(m_path, ec);
    }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The stream is a temporary, so the file is flushed and closed when the statement ends and the
// next call sees the whole text. Existing contents are replaced.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Copies the stream's buffer whole, line ends included. A missing file reads as an empty text.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---------------------------------------------------------------------------
// Paths

struct SplitCase {
    const char* path;
    // The expected directory has forward slashes, no doubled ones except at the very start, and no
    // slash at its end unless it is the root.
    const char* directory;
    const char* name;
};

// The last separator of either kind divides the path. "dir\" therefore has an empty name, and
// "name" alone lies in ".", so that the directory part is usable by itself. The double slash that
// begins a server path is kept.
TEST(SysPathTest, SplitPath) {
    const SplitCase cases[] = {
        {"C:/a//b/c.txt", "C:/a/b", "c.txt"},
        {"C:\\a\\\\b\\c.txt", "C:/a/b", "c.txt"},
        {"dir\\", "dir", ""},
        {"dir//", "dir", ""},
        {"name", ".", "name"},
        {"", ".", ""},
        {"/var/log/a.log", "/var/log", "a.log"},
        {"/a.log", "/", "a.log"},
        {"//server/share/f", "//server/share", "f"},
    };
    for (const auto& c : cases) {
        // Filled with "x" so that a case expecting an empty text fails if the function leaves the
        // buffer untouched.
        char directory[kSysPathSize] = "x";
        char name[kSysPathSize] = "x";
        ASSERT_TRUE(SysSplitPath(c.path, directory, name)) << c.path;
        EXPECT_STREQ(directory, c.directory) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
    }
    char name[kSysPathSize];
    // A caller that wants one part passes nullptr for the other.
    EXPECT_TRUE(SysSplitPath("a/b", nullptr, name));
    EXPECT_STREQ(name, "b");
}

TEST(SysPathTest, JoinAndFullPath) {
    char out[kSysPathSize];
    ASSERT_TRUE(SysJoinPath("a//b\\", "c.txt", out));
    EXPECT_STREQ(out, "a/b/c.txt");
    ASSERT_TRUE(SysJoinPath("/", "c.txt", out));
    EXPECT_STREQ(out, "/c.txt");
    // An empty directory stands for the current one, the reverse of splitting a bare name into "."
    // and the name.
    ASSERT_TRUE(SysJoinPath("", "c.txt", out));
    EXPECT_STREQ(out, "./c.txt");

    // With false the path is just tidied: separators are unified and the last one dropped, and it
    // stays relative.
    ASSERT_TRUE(SysFullPath("x\\\\y\\", out, false));
    EXPECT_STREQ(out, "x/y");
    // With true the path is also made absolute and its dots are worked out: "." goes, ".." takes
    // "b" away with it, and "/a/c/d" is left.
    ASSERT_TRUE(SysFullPath("/a/./b/../c//d", out, true));
    EXPECT_STREQ(out, "/a/c/d");
    ASSERT_TRUE(SysFullPath("rel/f", out, true));
    EXPECT_EQ(std::string(out), fs::current_path().string() + "/rel/f");
    // There is nothing above the root, so ".." stays there.
    ASSERT_TRUE(SysFullPath("/..", out, true));
    EXPECT_STREQ(out, "/");
}

// kSysMaxPath counts characters without the terminator: a text of exactly that length passes, one
// more is refused and not cut. A cut path would name some other file.
TEST(SysPathTest, LengthLimitIsEnforced) {
    char out[kSysPathSize];
    const std::string longest(kSysMaxPath, 'a');
    EXPECT_TRUE(SysFullPath(longest.c_str(), out, false));
    EXPECT_EQ(std::strlen(out), kSysMaxPath);
    const std::string tooLong(kSysMaxPath + 1, 'a');
    EXPECT_FALSE(SysFullPath(tooLong.c_str(), out, false));
    // Each part fits alone, but the joined length counts: kSysMaxPath - 1, one slash and two
    // letters make kSysMaxPath + 2.
    EXPECT_FALSE(SysJoinPath(std::string(kSysMaxPath - 1, 'd').c_str(), "nm", out));
    EXPECT_FALSE(SysSplitPath(tooLong.c_str(), out, nullptr));
}

TEST(SysPathTest, RelativeAndExistence) {
    EXPECT_FALSE(SysIsRelativePath("/etc"));
    EXPECT_FALSE(SysIsRelativePath("\\x"));
    // A drive letter is enough to make a path count as not relative, even with no slash after the
    // colon.
    EXPECT_FALSE(SysIsRelativePath("C:x"));
    EXPECT_TRUE(SysIsRelativePath("a/b"));
    EXPECT_TRUE(SysIsRelativePath(""));

    TempDir dir;
    const std::string file = dir / "f";
    WriteText(file, "x");
    EXPECT_TRUE(SysIsDirectory(dir.path().c_str()));
    EXPECT_FALSE(SysIsDirectory(file.c_str()));
    // The letter chooses what counts as existing: 'a' takes a file or a directory, 'f' a file, 'd'
    // a directory.
    EXPECT_TRUE(SysPathExists(file.c_str(), 'a'));
    EXPECT_TRUE(SysPathExists(file.c_str(), 'f'));
    EXPECT_FALSE(SysPathExists(file.c_str(), 'd'));
    EXPECT_TRUE(SysPathExists(dir.path().c_str(), 'd'));
    EXPECT_FALSE(SysPathExists(dir.path().c_str(), 'f'));
    EXPECT_FALSE(SysPathExists((dir / "none").c_str(), 'a'));
}

TEST(SysPathTest, MakeDirectories) {
    TempDir dir;
    // Both slashes separate here, so this names three levels. Passed to the file system as it
    // stands, the backslash would be an ordinary character in a single name.
    const std::string deep = dir / "a\\b//c";
    EXPECT_TRUE(SysMakeDirectories(deep.c_str()));
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    EXPECT_TRUE(SysMakeDirectories(deep.c_str()));  // all there already
    WriteText(dir / "file", "x");
    // A plain file stands where a directory is needed, so the rest of the path cannot be made.
    EXPECT_FALSE(SysMakeDirectories((dir / "file/sub").c_str()));
}

TEST(SysPathTest, TempPathAndTempFile) {
    char temp[kSysPathSize];
    ASSERT_TRUE(SysTempPath(temp, sizeof temp));
    EXPECT_TRUE(SysIsDirectory(temp));
    // Callers add their own slash, as the expected path below does.
    EXPECT_NE(temp[std::strlen(temp) - 1], '/');
    // Two bytes hold one character and the terminator. A path that does not fit is refused, not
    // cut.
    char tiny[2];
    EXPECT_FALSE(SysTempPath(tiny, sizeof tiny));

    char path[kSysPathSize];
    const SysFile file = SysCreateTempFile("syslayer-test/sub/", "t.tmp", path);
    ASSERT_NE(file, kSysInvalidFile);
    // The path is the temporary directory, the given prefix and the name with the process id
    // before it, which keeps two running processes out of each other's files. The missing
    // directories of the prefix are made on the way.
    const std::string expected = std::string(temp) + "/syslayer-test/sub/" + std::to_string(SysProcessId()) + "-t.tmp";
    EXPECT_EQ(std::string(path), expected);
    EXPECT_EQ(SysWriteFile(file, "abc", 3, false), 3);
    EXPECT_TRUE(SysCloseFile(file));
    // Made again, it is emptied.
    const SysFile again = SysCreateTempFile("syslayer-test/sub/", "t.tmp", nullptr);
    ASSERT_NE(again, kSysInvalidFile);
    SysFileInfoData info;
    ASSERT_TRUE(SysFileInfo(again, &info));
    EXPECT_EQ(info.size, 0u);
    SysCloseFile(again);
    std::error_code ec;
    fs::remove_all(std::string(temp) + "/syslayer-test", ec);

    // The prefix alone already uses up the permitted length, so nothing can be put around it.
    EXPECT_EQ(SysCreateTempFile(std::string(kSysMaxPath, 'x').c_str(), "n", nullptr), kSysInvalidFile);
}

// ---------------------------------------------------------------------------
// Files

TEST(SysFileTest, OpenWriteSeekReadTruncate) {
    TempDir dir;
    const std::string name = dir / "data.bin";
    // The first flag empties the file and the second positions at its end. With neither, a missing
    // file is made and an existing one is kept.
    SysFile f = SysOpenFile(name.c_str(), false, false);
    ASSERT_NE(f, kSysInvalidFile);
    EXPECT_EQ(SysWriteFile(f, "hello", 5, false), 5);
    // Moved to the start on purpose: an append that wrote at the current position would overwrite
    // "hello".
    EXPECT_EQ(SysSeekFile(f, 'b', 0), 0);
    // An appending write goes to the end wherever the position is.
    EXPECT_EQ(SysWriteFile(f, " world", 6, true), 6);
    EXPECT_EQ(SysSeekFile(f, 0, 0), 0);
    char buffer[32] = {};
    EXPECT_EQ(SysReadFile(f, buffer, sizeof buffer), 11);
    EXPECT_STREQ(buffer, "hello world");
    // The origin is a letter in either case or a number. The file has 11 bytes, so 5 before the
    // end is 6, one further from there is 7, and origin 2 is the end again, at 11.
    EXPECT_EQ(SysSeekFile(f, 'E', -5), 6);
    EXPECT_EQ(SysSeekFile(f, 'c', 1), 7);
    EXPECT_EQ(SysSeekFile(f, 2, 0), 11);
    // An unknown origin is an error and not taken for one of the others.
    EXPECT_EQ(SysSeekFile(f, 'x', 0), -1);
    EXPECT_EQ(SysTruncateFile(f, 4), 4);
    SysFileInfoData info;
    ASSERT_TRUE(SysFileInfo(f, &info));
    EXPECT_EQ(info.size, 4u);
    EXPECT_FALSE(info.isDirectory);
    EXPECT_TRUE(SysCloseFile(f));
    EXPECT_FALSE(SysCloseFile(kSysInvalidFile));

    f = SysOpenFile(name.c_str(), false, true);  // append: positioned at the end
    ASSERT_NE(f, kSysInvalidFile);
    // Seeking by 0 from the current position only asks where it is: at 4, the length left by the
    // truncation above.
    EXPECT_EQ(SysSeekFile(f, 'C', 0), 4);
    SysCloseFile(f);
    f = SysOpenFile(name.c_str(), true, false);  // truncate
    ASSERT_NE(f, kSysInvalidFile);
    EXPECT_EQ(SysSeekFile(f, 'E', 0), 0);
    SysCloseFile(f);

    EXPECT_EQ(SysOpenFileRead((dir / "missing").c_str()), kSysInvalidFile);
    f = SysOpenFileRead(name.c_str());
    ASSERT_NE(f, kSysInvalidFile);
    // The handle was opened for reading, so the write fails instead of changing the file.
    EXPECT_EQ(SysWriteFile(f, "x", 1, false), -1);
    SysCloseFile(f);
    EXPECT_TRUE(SysDeleteFile(name.c_str()));
    // The file is gone after the first call, and deleting a missing file counts as a failure.
    EXPECT_FALSE(SysDeleteFile(name.c_str()));
}

TEST(SysFileTest, FileTimeAndInfoByName) {
    TempDir dir;
    const std::string name = dir / "stamp";
    // 1700000000 s and 123456 microseconds. The uneven fraction would show a time rounded to
    // seconds or milliseconds.
    const int64_t micros = 1700000000123456;
    ASSERT_TRUE(SysSetFileTime(name.c_str(), micros));  // made when missing
    SysFileInfoData info;
    ASSERT_TRUE(SysFileInfoByName(name.c_str(), &info));
    EXPECT_EQ(info.lastWriteMicros, micros);
    EXPECT_EQ(info.size, 0u);
    ASSERT_TRUE(SysFileInfoByName(dir.path().c_str(), &info));
    EXPECT_TRUE(info.isDirectory);
    EXPECT_FALSE(SysFileInfoByName((dir / "none").c_str(), &info));
    // A missing file is made, but missing directories above it are not.
    EXPECT_FALSE(SysSetFileTime((dir / "no/such/dir").c_str(), micros));
}

TEST(SysFileTest, RenameReplacesButNotOntoItself) {
    TempDir dir;
    WriteText(dir / "a.txt", "A");
    WriteText(dir / "b.txt", "B");
    // Names that differ only in case count as the same file, so the call is refused and a.txt
    // stays, although this file system could hold both.
    EXPECT_FALSE(SysRenameFile((dir / "a.txt").c_str(), (dir / "A.TXT").c_str()));
    EXPECT_TRUE(fs::exists(dir / "a.txt"));
    // An existing target is replaced: b.txt then has the text of a.txt.
    EXPECT_TRUE(SysRenameFile((dir / "a.txt").c_str(), (dir / "b.txt").c_str()));
    EXPECT_FALSE(fs::exists(dir / "a.txt"));
    EXPECT_EQ(ReadText(dir / "b.txt"), "A");
    EXPECT_FALSE(SysRenameFile((dir / "none").c_str(), (dir / "c.txt").c_str()));
}

TEST(SysFileTest, RotateBackupFiles) {
    TempDir dir;
    WriteText(dir / "a.log", "current");
    WriteText(dir / "a.1.log", "first");
    WriteText(dir / "a.2.log", "second");
    // The generations have to move oldest first. "first" must be in a.2.log before "current" takes
    // the name a.1.log, or it would be overwritten. The number goes in front of the extension.
    EXPECT_EQ(RotateBackupFiles((dir / "a.log").c_str()), 1);
    EXPECT_FALSE(fs::exists(dir / "a.log"));
    EXPECT_EQ(ReadText(dir / "a.1.log"), "current");
    EXPECT_EQ(ReadText(dir / "a.2.log"), "first");

    // Missing generations are no failure; a name without extension numbers at the end.
    WriteText(dir / "plain", "p");
    EXPECT_EQ(RotateBackupFiles((dir / "plain").c_str()), 1);
    EXPECT_EQ(ReadText(dir / "plain.1"), "p");
    // With no file, or no name at all, there is nothing to move, and that is reported as success.
    EXPECT_EQ(RotateBackupFiles((dir / "absent.log").c_str()), 1);
    EXPECT_EQ(RotateBackupFiles(nullptr), 1);
}

// Paths are Windows-1251 text; the file system's names are UTF-8. A Cyrillic
// name given to these functions must be the same entry that the rest of the
// library, which converts, reaches by that name.
TEST(SysFileTest, Cp1251NamesMeetTheFileSystemAsUtf8) {
    using namespace platform::literals;
    TempDir dir;
    const std::string base = dir.path() + "/";  // ASCII, the same in both
    // Built in steps: clang 14 cannot compile the literal inside a concatenation.
    std::string logs = base;
    // The Cyrillic letters are one byte each here and two each in UTF-8. Without a conversion the
    // functions would make an entry with other bytes, which the checks through utf8Logs would not
    // find.
    logs.append(u8"Логи/ещё"_w1251);
    std::string file = logs + "/";
    file.append(u8"журнал.log"_w1251);
    // The same directory as logs, spelled for the standard library. It is the independent view
    // that the results are compared with.
    const fs::path utf8Logs = fs::path(base) / u8"Логи" / u8"ещё";
    const fs::path utf8File = utf8Logs / u8"журнал.log";

    ASSERT_TRUE(SysMakeDirectories(logs.c_str()));
    EXPECT_TRUE(fs::is_directory(utf8Logs));
    EXPECT_TRUE(SysIsDirectory(logs.c_str()));
    const SysFile f = SysOpenFile(file.c_str(), true, false);
    ASSERT_NE(f, kSysInvalidFile);
    EXPECT_EQ(SysWriteFile(f, "x", 1, true), 1);
    SysCloseFile(f);
    EXPECT_TRUE(fs::exists(utf8File));
    EXPECT_TRUE(SysPathExists(file.c_str(), 'f'));
    SysFileInfoData info;
    EXPECT_TRUE(SysFileInfoByName(file.c_str(), &info));
    EXPECT_TRUE(SysSetFileTime(file.c_str(), 1700000000000000));
    const SysFile r = SysOpenFileRead(file.c_str());
    EXPECT_NE(r, kSysInvalidFile);
    SysCloseFile(r);

    EXPECT_EQ(RotateBackupFiles(file.c_str()), 1);
    EXPECT_TRUE(fs::exists(utf8Logs / u8"журнал.1.log"));
    // The rotated name is built anew in Windows-1251, because it is passed back to a function that
    // expects that encoding.
    const std::string first = logs + "/" + std::string(u8"журнал.1.log"_w1251);
    EXPECT_TRUE(SysRenameFile(first.c_str(), file.c_str()));
    EXPECT_TRUE(fs::exists(utf8File));
    EXPECT_TRUE(SysDeleteFile(file.c_str()));
    EXPECT_FALSE(fs::exists(utf8File));

    // What the system hands back is Windows-1251 too.
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied, because setenv may invalidate the text that getenv pointed to. Later oldTmp just
    // tells whether the variable was set at all.
    const std::string savedTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", (fs::path(base) / u8"Логи").c_str(), 1);
    char temp[kSysPathSize];
    const bool gotTemp = SysTempPath(temp, sizeof temp);
    char path[kSysPathSize];
    const SysFile t = SysCreateTempFile("sub/", "t.tmp", path);
    // The variable is put back before the first ASSERT below. A failed ASSERT leaves the test at
    // once, and the tests after it would otherwise run with a temporary directory that is already
    // removed.
    if (oldTmp) {
        setenv("TMPDIR", savedTmp.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    ASSERT_TRUE(gotTemp);
    // The variable held UTF-8, and the function must hand the name back as Windows-1251, so that
    // it can be passed on to the other calls.
    EXPECT_EQ(std::string(temp), base + std::string(u8"Логи"_w1251));
    ASSERT_NE(t, kSysInvalidFile);
    SysCloseFile(t);
    EXPECT_EQ(std::string(path),
              base + std::string(u8"Логи"_w1251) + "/sub/" + std::to_string(SysProcessId()) + "-t.tmp");
    // The file itself must be on disk under the UTF-8 name, although the path returned above was
    // Windows-1251.
    EXPECT_TRUE(fs::exists(fs::path(base) / u8"Логи" / "sub" / (std::to_string(SysProcessId()) + "-t.tmp")));
}

// ---------------------------------------------------------------------------
// Addresses

std::string Text(const sockaddr_in& address) {
    char text[kSockAddrTextSize];
    // Turned into a std::string on return, before the local buffer goes away.
    return SockAddrToText(&address, text);
}

struct ResolveCase {
    const char* host;
    // A positive port is used as it is, and the text is then just a host. 0 means that the port is
    // looked for in the text, and a negative one that no port is wanted.
    int32_t port;
    const char* expected;  // nullptr: must fail
};

// With port 0 a text that is only a number is a port on any local address: "010" is octal 8, and
// "0x1F90" is 4096 + 3840 + 144 = 8080. After a colon a service name will do as well, so "http"
// gives 80.
TEST(ResolveAddressTest, HostAndPortRules) {
    const ResolveCase cases[] = {
        {"10.1.2.3:8080", 0, "10.1.2.3:8080"},
        {"8080", 0, "0.0.0.0:8080"},
        {"010", 0, "0.0.0.0:8"},        // leading zero: octal
        {"0x1F90", 0, "0.0.0.0:8080"},  // hexadecimal
        {"10.1.2.3", 443, "10.1.2.3:443"},
        {"localhost", 443, "127.0.0.1:443"},
        {nullptr, 80, "0.0.0.0:80"},
        {"10.1.2.3", -1, "10.1.2.3"},
        {"10.1.2.3:99", -1, nullptr},  // a negative port takes the text whole
        {"10.1.2.3", 0, "10.1.2.3"},   // no ":" means no port
        {"0", 0, "0.0.0.0"},           // the number 0 is a host text
        {":8081", 0, "0.0.0.0:8081"},
        {"10.1.2.3:http", 0, "10.1.2.3:80"},
        {nullptr, 0, nullptr},
        {"70000", 0, nullptr},  // no such port: refused, not cut to 16 bits
        {"10.1.2.3:70000", 0, nullptr},
        {"10.1.2.3:0", 0, nullptr},
        {"10.1.2.3", 70000, nullptr},
    };
    for (const auto& c : cases) {
        // New and zeroed for each case, so an address or port from the case before cannot make
        // this one pass.
        sockaddr_in address{};
        const bool ok = ResolveAddress(&address, c.host, c.port);
        const std::string label = std::string(c.host ? c.host : "(null)") + " / " + std::to_string(c.port);
        if (!c.expected) {
            EXPECT_FALSE(ok) << label;
            continue;
        }
        ASSERT_TRUE(ok) << label;
        EXPECT_EQ(address.sin_family, AF_INET) << label;
        EXPECT_EQ(Text(address), c.expected) << label;
    }
}

TEST(ResolveAddressTest, OverlongHostIsRefusedNotCut) {
    sockaddr_in address{};
    const std::string longName(200, 'a');
    EXPECT_FALSE(ResolveAddress(&address, (longName + ":80").c_str(), 0));
    // The refusal has its own error, which tells an overlong name from a host that was not found.
    EXPECT_EQ(platform::LastSocketError(), platform::kSockErrNameTooLong);
    EXPECT_FALSE(ResolveAddress(nullptr, "1.2.3.4", 80));
}

TEST(SockAddrToTextTest, PortShownOnlyWhenSet) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "10.1.2.3", &address.sin_addr);
    EXPECT_EQ(Text(address), "10.1.2.3");
    // The port is kept in network byte order, and the text must show it turned back.
    address.sin_port = htons(8080);
    EXPECT_EQ(Text(address), "10.1.2.3:8080");
    // Only the family is changed. The address bytes are still there, but must not be printed as
    // IPv4.
    address.sin_family = AF_INET6;
    EXPECT_EQ(Text(address), "bad_address");
    char text[kSockAddrTextSize];
    EXPECT_STREQ(SockAddrToText(nullptr, text), "bad_address");
}

// ---------------------------------------------------------------------------
// Thread records

TEST(SysThreadRecordTest, FirstUseMakesTheRecord) {
    // The two flags start at the opposite of what is expected, so a probe that did not run fails
    // the checks.
    struct Seen {
        bool hadRecordBefore = true;
        bool hasRecordAfter = false;
        std::string idText, name, expectedId, expectedName;
        int32_t serial = 0;
    };
    auto probe = [] {
        Seen s;
        // This must be asked first, because the calls below it make the record.
        s.hadRecordBefore = SysHasThreadRecord();
        s.name = SysGetThreadName();
        s.idText = SysThreadIdText();
        s.serial = SysThreadSerial();
        s.hasRecordAfter = SysHasThreadRecord();
        char buffer[32];
        // The default name is the thread id in brackets, padded with zeros to four digits: id 42
        // would give "[0042]". A longer id is shown in full.
        std::snprintf(buffer, sizeof buffer, "[%04u]", platform::CurrentThreadId());
        s.expectedName = buffer;
        s.expectedId = std::to_string(platform::CurrentThreadId());
        return s;
    };
    Seen first, second;
    // Joined before the second thread starts, which fixes the order of the two serials and makes
    // the results readable from here.
    std::thread([&] { first = probe(); }).join();
    std::thread([&] { second = probe(); }).join();
    EXPECT_FALSE(first.hadRecordBefore);
    EXPECT_TRUE(first.hasRecordAfter);
    EXPECT_EQ(first.name, first.expectedName);
    EXPECT_EQ(first.idText, first.expectedId);
    EXPECT_GE(first.serial, 1);
    // The first thread has ended by now, so a serial given back for reuse would show up here.
    EXPECT_GT(second.serial, first.serial);
    // The format pads to four digits.
    EXPECT_EQ(first.name.front(), '[');
    EXPECT_GE(first.name.size(), 6u);
}

TEST(SysThreadRecordTest, NameUpToSixteenCharacters) {
    // Run in a thread of its own, so the test runner's thread keeps its name.
    std::thread([] {
        EXPECT_TRUE(SysSetThreadName("main"));
        EXPECT_STREQ(SysGetThreadName(), "main");
        EXPECT_TRUE(SysSetThreadName("abcdefghijklmnop"));    // 16
        // A name that is too long is refused and not cut, and the name set before it stays. The
        // same holds for a null name.
        EXPECT_FALSE(SysSetThreadName("abcdefghijklmnopq"));  // 17
        EXPECT_STREQ(SysGetThreadName(), "abcdefghijklmnop");
        EXPECT_FALSE(SysSetThreadName(nullptr));
        EXPECT_STREQ(SysGetThreadName(), "abcdefghijklmnop");
    }).join();
}

// A thread has one name, whichever way it was given: the system shows it, and
// the record shows a name given without it.
TEST(SysThreadRecordTest, NamesGoToTheOnePlaceThatNamesThreads) {
    std::thread([] {
        // 16 characters: as many as the record takes and one more than the system keeps. The full
        // name must still come back from CurrentThreadName.
        ASSERT_TRUE(SysSetThreadName("worker-sixteen-c"));
        EXPECT_STREQ(platform::CurrentThreadName(), "worker-sixteen-c");
        char system[32] = {};
        pthread_getname_np(pthread_self(), system, sizeof system);
        EXPECT_STREQ(system, "worker-sixteen-");  // the system keeps 15 bytes
        // Named through the other interface this time. The record must not go on showing the name
        // it was given earlier.
        platform::SetCurrentThreadName("clbk");
        EXPECT_STREQ(SysGetThreadName(), "clbk");
    }).join();
}

// ---------------------------------------------------------------------------
// Arena

TEST(SysArenaTest, BufferFirstThenHeapBlocks) {
    // Aligned to 16, so the arena can start at the first byte and all 64 are usable.
    alignas(16) unsigned char buffer[64];
    Arena arena;
    ArenaInitBuffer(&arena, buffer, sizeof buffer);
    EXPECT_EQ(arena.left, 64);
    // Sizes are rounded up to a multiple of 16: 20 takes 32 and leaves 32.
    void* a = ArenaAlloc(&arena, 20);
    EXPECT_EQ(a, buffer);
    EXPECT_EQ(arena.left, 32);
    void* b = ArenaAlloc(&arena, 40);  // does not fit: its own heap block
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b < buffer || b >= buffer + sizeof buffer);
    // A request that goes to the heap uses up nothing of the buffer, so the 32 bytes left still
    // serve the next one.
    EXPECT_EQ(arena.left, 32);
    std::memset(b, 0xAB, 40);
    // An exact fit is still taken from the buffer and brings it to 0.
    void* c = ArenaAlloc(&arena, 32);
    EXPECT_EQ(c, buffer + 32);
    EXPECT_EQ(arena.left, 0);
    EXPECT_EQ(ArenaAlloc(&arena, 0), ArenaAlloc(&arena, -5));  // the shared empty byte
    // Memory from the buffer and from the heap has the same alignment of 16.
    for (void* p : {a, b, c}) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    ArenaFree(&arena);
    EXPECT_EQ(arena.blocks, nullptr);
}

TEST(SysArenaTest, RoundedSizeMustFitInTheBuffer) {
    alignas(16) unsigned char buffer[64];
    Arena arena;
    // The start is moved up to the next multiple of 16, buffer + 16. That costs 15 of the 50
    // bytes.
    ArenaInitBuffer(&arena, buffer + 1, 50);  // moved up 15 bytes: 35 left
    EXPECT_EQ(arena.left, 35);
    void* a = ArenaAlloc(&arena, 30);  // takes 32
    EXPECT_EQ(a, buffer + 16);
    EXPECT_EQ(arena.left, 3);
    // Three bytes are left, enough for the size asked for but not for the 16 it is rounded to. The
    // test is on the rounded size.
    void* b = ArenaAlloc(&arena, 1);  // 16 would run past the end: heap
    EXPECT_TRUE(b < buffer || b >= buffer + sizeof buffer);
    EXPECT_EQ(arena.left, 3);
    // The heap blocks are freed by the arena's end of life (the leak checker watches).
    Arena empty;
    ArenaInit(&empty);
    // This arena has no buffer, so the block has to come from the heap. Writing all of it lets a
    // memory checker see a block that is too short.
    void* big = ArenaAlloc(&empty, 100000);
    ASSERT_NE(big, nullptr);
    std::memset(big, 1, 100000);
}

// ---------------------------------------------------------------------------
// Process facts and texts

TEST(SysFactsTest, NamesAndErrorTexts) {
    char buffer[256];
    EXPECT_TRUE(SysHostName(buffer, sizeof buffer));
    EXPECT_GT(std::strlen(buffer), 0u);
    EXPECT_TRUE(SysUserName(buffer, sizeof buffer));
    EXPECT_GT(std::strlen(buffer), 0u);
    EXPECT_EQ(SysProcessId(), static_cast<uint32_t>(getpid()));

    // Socket codes give their name and, where the table has one, a text after " -- ". 10009 has
    // the name alone.
    EXPECT_TRUE(SysErrorText(10035, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "WSAEWOULDBLOCK -- Operation would block");
    EXPECT_TRUE(SysErrorText(10061, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "WSAECONNREFUSED -- Connection refused");
    EXPECT_TRUE(SysErrorText(11001, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "WSAHOST_NOT_FOUND -- Host not found");
    EXPECT_TRUE(SysErrorText(10009, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "WSAEBADF");
    // Codes outside the socket table are looked up as system errors.
    EXPECT_TRUE(SysErrorText(ENOENT, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "No such file or directory");
    // An unknown code gives false, but the buffer is still filled with a text fit for a log.
    EXPECT_FALSE(SysErrorText(99999, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Unknown error: 99999");
    char small[9];
    // A text that does not fit is cut to 8 characters and the terminator, and this still counts as
    // success.
    EXPECT_TRUE(SysErrorText(10035, small, sizeof small));
    EXPECT_STREQ(small, "WSAEWOUL");
}

TEST(SysFactsTest, SocketErrorMapping) {
    using namespace platform;
    EXPECT_EQ(SocketErrorFromErrno(EAGAIN), kSockErrWouldBlock);
    EXPECT_EQ(SocketErrorFromErrno(ETIMEDOUT), kSockErrTimedOut);
    EXPECT_EQ(SocketErrorFromErrno(ECONNRESET), kSockErrConnReset);
    // Writing to a connection that the peer has ended counts as a reset, so callers have one code
    // to test for.
    EXPECT_EQ(SocketErrorFromErrno(EPIPE), kSockErrConnReset);
    EXPECT_EQ(SocketErrorFromErrno(ECONNREFUSED), kSockErrConnRefused);
    EXPECT_EQ(SocketErrorFromErrno(0), 0);
    EXPECT_EQ(SocketErrorFromErrno(ENOENT), ENOENT);  // no socket meaning: unchanged
    // Every code that the mapping produces has a row in the text table.
    for (int e = 1; e < 134; ++e) {
        const int32_t code = SocketErrorFromErrno(e);
        // Socket codes begin at 10000. Smaller values were passed through unchanged and have no
        // row to look for.
        if (code >= 10000) {
            EXPECT_NE(SocketErrorTableText(code), nullptr) << e;
        }
    }
    // So does every code of a resolver failure.
    for (const int eai : {EAI_NONAME, EAI_AGAIN, EAI_FAIL, EAI_SERVICE, EAI_FAMILY, EAI_SOCKTYPE, EAI_BADFLAGS,
                          EAI_MEMORY, EAI_OVERFLOW, EAI_NODATA, EAI_ADDRFAMILY, -12345}) {
        // -12345 is no resolver code. It stands for unknown failures, which must also end in a
        // code that has a text.
        EXPECT_NE(SocketErrorTableText(SocketErrorFromResolver(eai)), nullptr) << eai;
    }
    std::thread([] {
        SetLastSocketError(1004);
        EXPECT_EQ(LastSocketError(), 1004);
    }).join();
    SetLastSocketError(0);
    EXPECT_EQ(LastSocketError(), 0);
}

}  // namespace
