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
