// Profile reads of an INI file, and a file read by a UTF-16 path.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/CodePage.h"
#include "platform/FileBytes.h"
#include "platform/IniProfile.h"
#include "support/TempDir.h"

using namespace qxa::platform;

namespace {

class IniProfile : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream out(file);
        out << "; a comment\n[Other]\nkey=other\n[ LOGS1 ]\r\n  TSClient =  trade.log  \r\nquoted=\"a b \"\n"
               "number=42x\nnegative=-5\nempty=\n";
    }
    testsupport::TempDir dir;
    std::string file = (dir.path() / "x.ini").string();
};

TEST_F(IniProfile, TextsAreFoundWithoutRegardToCase) {
    char buffer[64];
    EXPECT_STREQ(IniReadText("logs1", "tsclient", file.c_str(), buffer, sizeof buffer), "trade.log");
    EXPECT_STREQ(IniReadText("LOGS1", "quoted", file.c_str(), buffer, sizeof buffer), "a b ");
    EXPECT_STREQ(IniReadText("LOGS1", "key", file.c_str(), buffer, sizeof buffer), "");  // another section's
    EXPECT_STREQ(IniReadText("LOGS1", "TSCLIENT", file.c_str(), buffer, 4), "tra");
    EXPECT_STREQ(IniReadText("LOGS1", "TSCLIENT", file.c_str(), nullptr, 0), "trade.log");
    EXPECT_STREQ(IniReadText("LOGS1", "TSCLIENT", "", buffer, sizeof buffer), "");
    EXPECT_STREQ(IniReadText("LOGS1", "TSCLIENT", (file + ".none").c_str(), buffer, sizeof buffer), "");
}

TEST_F(IniProfile, NumbersTakeTheLeadingDigits) {
    EXPECT_EQ(IniReadInt("LOGS1", "number", file.c_str(), 9), 42u);
    EXPECT_EQ(IniReadInt("LOGS1", "negative", file.c_str(), 9), 0u);
    EXPECT_EQ(IniReadInt("LOGS1", "empty", file.c_str(), 9), 0u);
    EXPECT_EQ(IniReadInt("LOGS1", "missing", file.c_str(), 9), 9u);
    EXPECT_EQ(IniReadInt("LOGS1", "number", "", 9), 9u);
}

// A line longer than the 65536 characters kept is cut there, and the lines
// after it are read as ever.
TEST(IniProfileLines, ALongLineIsCutAndTheNextOnesRead) {
    testsupport::TempDir dir;
    const std::string file = (dir.path() / "long.ini").string();
    {
        std::ofstream out(file, std::ios::binary);
        out << "[S]\nlong=" << std::string(70000, 'v') << "\n" << std::string(100000, ';') << "\nafter=7\nlast=z";
    }
    std::string value(80000, '\0');
    IniReadText("S", "long", file.c_str(), value.data(), uint32_t(value.size()));
    EXPECT_EQ(std::string(value.c_str()), std::string(65536 - 5, 'v'));
    EXPECT_EQ(IniReadInt("S", "after", file.c_str(), 9), 7u);
    char buffer[8];
    EXPECT_STREQ(IniReadText("S", "last", file.c_str(), buffer, sizeof buffer), "z");  // no LF at the end
}

// The peak of the resident set since it was last reset, in bytes; 0 when the
// kernel does not tell.
size_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            size_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

// A line of 32 MiB is read past, not held: the read leaves the peak of the
// resident set about where it was.
TEST(IniProfileLines, AHugeLineIsNeverHeld) {
    testsupport::TempDir dir;
    const std::string file = (dir.path() / "huge.ini").string();
    {
        std::ofstream out(file, std::ios::binary);
        const std::string chunk(1 << 20, 'v');
        out << "[S]\nhuge=";
        for (int i = 0; i < 32; ++i) out << chunk;
        out << "\nafter=7\n";
    }
    if (!(std::ofstream("/proc/self/clear_refs") << "5") || PeakResidentBytes() == 0)
        GTEST_SKIP() << "the kernel keeps no resettable peak here";
    const size_t before = PeakResidentBytes();
    EXPECT_EQ(IniReadInt("S", "after", file.c_str(), 9), 7u);
    EXPECT_LT(PeakResidentBytes() - before, size_t{8} << 20);
}

TEST(WidePath, AFileIsReadByItsUtf16Name) {
    testsupport::TempDir dir;
    const std::u16string name = u"\u0444\u0430\u0439\u043B.bin";  // "файл.bin"
    std::ofstream((dir.path() / Utf16ToUtf8(name)).string(), std::ios::binary) << "bytes";
    const std::u16string path = Cp1251ToUtf16(dir.str()) + u"/" + name;
    std::vector<uint8_t> buffer;
    EXPECT_EQ(ReadFileToBufferW(path.c_str(), buffer), 5);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "bytes");
    EXPECT_EQ(ReadFileToBufferW(u"/no/such/file", buffer), -1);
    EXPECT_EQ(ReadFileToBufferW(nullptr, buffer), -1);
    EXPECT_EQ(Utf16ToUtf8(u"a\U0001F600\xD800"), "a\xF0\x9F\x98\x80?");
}

}  // namespace
