// The platform's file helpers: whole files written and read in one call, file
// facts, sub-directories made and removed, with the system's error numbers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Directories.h"
#include "platform/FileBytes.h"
#include "platform/FileFacts.h"
#include "support/TempDir.h"

using namespace qxa::platform;

namespace fs = std::filesystem;

namespace {

class FileHelpersTest : public ::testing::Test {
protected:
    std::string P(const std::string& n) const { return (m_dir / n).string(); }
    testsupport::TempDir m_scratch{"qxa_files"};
    // Members are initialised in the order of their declaration, so this must stay below
    // m_scratch, whose path it copies.
    const fs::path m_dir = m_scratch.path();
};

TEST_F(FileHelpersTest, WriteReadAndTimes) {
    const std::string f = P("data.bin");
    EXPECT_EQ(WriteFileBytes(f.c_str(), "hello", 5, kOpenCreate, 0), 0);
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(WriteFileBytes(f.c_str(), " you", 4, kOpenAppend, 0), 0);
    std::vector<uint8_t> all;
    EXPECT_EQ(ReadFileToBuffer(f.c_str(), all), 9);
    EXPECT_EQ(std::string(all.begin(), all.end()), "hello you");
    uint8_t part[4];
    // A buffer smaller than the file is not an error: the first 4 of the 9 bytes are read and 4 is
    // returned.
    EXPECT_EQ(ReadFileToBuffer(f.c_str(), part, 4), 4);
    EXPECT_EQ(std::string(part, part + 4), "hell");
    // The file exists, so an exclusive create must fail and leave it alone; the size of 9 checked
    // further down would show a stray write.
    EXPECT_EQ(WriteFileBytes(f.c_str(), "x", 1, kOpenCreate | kOpenExclusive, 0), -1);
    EXPECT_EQ(WriteFileBytes(P("none/x").c_str(), "x", 1, kOpenCreate, 0), -1);
    EXPECT_EQ(ReadFileToBuffer(P("missing").c_str(), all), -1);
    // With 1 as the last argument the result is an open descriptor instead of 0, and the caller
    // has to close it.
    const int32_t fd = WriteFileBytes(P("open.bin").c_str(), "ab", 2, kOpenCreate, 1);
    ASSERT_GT(fd, 0);
    close(fd);

    // Set after the last write, since another write would move the time again.
    ASSERT_TRUE(SetFileWriteTime(f.c_str(), 1709629507));
    int64_t size = 0;
    uint32_t time = 0;
    ASSERT_TRUE(GetFileSizeAndTime(f.c_str(), size, time));
    EXPECT_EQ(size, 9);
    EXPECT_EQ(time, 1709629507u);
    EXPECT_FALSE(GetFileSizeAndTime(P("missing").c_str(), size, time));

    const std::string empty = P("empty");
    std::ofstream(empty).close();
    DeleteFileIfEmpty(empty.c_str());
    DeleteFileIfEmpty(f.c_str());
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_TRUE(fs::exists(f));
}

TEST_F(FileHelpersTest, ExistenceAndDirectories) {
    uint32_t err = 0;
    // With 0 as the second argument a directory counts as existing; with 1 it does not.
    EXPECT_TRUE(FileExists(m_dir.c_str(), 0));
    EXPECT_FALSE(FileExists(m_dir.c_str(), 1, &err));
    EXPECT_FALSE(FileExists(P("nothing").c_str(), 0, &err));
    EXPECT_EQ(err, uint32_t(ENOENT));

    const std::string base = m_dir.string();
    // A closing backslash on the parent counts as a separator, like a slash or none at all. The
    // two EEXIST answers below show that all three spellings lead to one directory.
    EXPECT_EQ(CreateSubDirectory((base + "\\").c_str(), "keys"), 0u);
    EXPECT_EQ(CreateSubDirectory(base.c_str(), "keys"), uint32_t(EEXIST));  // the same directory
    EXPECT_EQ(CreateSubDirectory((base + "/").c_str(), "keys"), uint32_t(EEXIST));
    std::ofstream(P("keys/a.dat")) << "1";
    std::ofstream(P("keys/noext")) << "1";
    // The last part of the path may be a pattern, which is true when a file matches it.
    EXPECT_TRUE(FileExists(P("keys/*.dat").c_str(), 1));
    EXPECT_FALSE(FileExists(P("keys/*.xyz").c_str(), 1));
    // "*.*" also takes names without a dot: had noext stayed, the directory could not have been
    // removed.
    EXPECT_EQ(DeleteDirectoryTree(base.c_str(), "keys", "*.*"), 0u);
    EXPECT_FALSE(fs::exists(P("keys")));

    ASSERT_EQ(CreateSubDirectory(base.c_str(), "tree"), 0u);
    ASSERT_EQ(CreateSubDirectory(P("tree").c_str(), "sub"), 0u);
    std::ofstream(P("tree/f.txt")) << "1";
    // Sub-directories are not entered, so sub keeps the tree from being removed. The call reports
    // an error, yet f.txt is already gone: a failure here does not mean that nothing was deleted.
    EXPECT_EQ(DeleteDirectoryTree(base.c_str(), "tree", "*.*"), uint32_t(ENOTEMPTY));
    EXPECT_FALSE(fs::exists(P("tree/f.txt")));
    EXPECT_TRUE(fs::exists(P("tree/sub")));

    // Zero means that the file could be created, and the probe must not leave one behind.
    EXPECT_EQ(CanCreateFile(P("probe").c_str()), 0);
    EXPECT_FALSE(fs::exists(P("probe")));
    EXPECT_NE(CanCreateFile(P("no/probe").c_str()), 0);
}

}  // namespace
