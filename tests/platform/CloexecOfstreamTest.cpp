// The close-on-exec output file stream: what it writes, how it opens and closes, and
// that its descriptor is never inherited by a program the process starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/CloexecOfstream.h"
#include "support/OpenFiles.h"
#include "support/TempDir.h"

using namespace qxa::platform;

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CloexecOfstream, ItsDescriptorIsClosedOnExec) {
    testsupport::TempDir dir("qxa_cloexec");
    const fs::path path = dir.path() / "trade.log";
    for (const auto mode : {std::ios::out | std::ios::app, std::ios::out | std::ios::trunc | std::ios::binary}) {
        CloexecOfstream out;
        out.open(path.string(), mode);
        ASSERT_TRUE(out.is_open());
        EXPECT_EQ(testsupport::ClosedOnExec(path), std::optional<bool>(true));
        out.close();
        EXPECT_FALSE(out.is_open());
        EXPECT_EQ(testsupport::ClosedOnExec(path), std::nullopt);
    }
}

TEST(CloexecOfstream, AppendsOrTruncatesAndWritesWhatItIsGiven) {
    testsupport::TempDir dir("qxa_cloexec");
    const std::string path = (dir.path() / "a.log").string();
    CloexecOfstream out;
    out.open(path, std::ios::out | std::ios::app);
    out << "one " << 2;
    out.flush();
    EXPECT_EQ(Read(path), "one 2");                 // flushed, not left in our buffer
    out.open(path, std::ios::out | std::ios::app);  // closes the first open, appends
    out << "\nthree";
    out.close();
    EXPECT_EQ(Read(path), "one 2\nthree");
    out.clear();
    out.open(path, std::ios::out | std::ios::trunc);
    EXPECT_TRUE(out.good());
    out << "x";
    {
        CloexecOfstream other;
        other.open((dir.path() / "b.log").string(), std::ios::out | std::ios::app);
        other << "left in the buffer";
    }  // the destructor writes it
    EXPECT_EQ(Read(dir.path() / "b.log"), "left in the buffer");
    out.close();
    EXPECT_EQ(Read(path), "x");
}

TEST(CloexecOfstream, AFailedOpenLeavesItClosedWithFailbit) {
    testsupport::TempDir dir("qxa_cloexec");
    CloexecOfstream out;
    out.open((dir.path() / "missing" / "x.log").string(), std::ios::out | std::ios::app);
    EXPECT_FALSE(out.is_open());
    EXPECT_TRUE(out.fail());
    out << "nowhere";  // writes to a closed stream go nowhere, as with std::ofstream
    EXPECT_FALSE(out.good());
}

}  // namespace
