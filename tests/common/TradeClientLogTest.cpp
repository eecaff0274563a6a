/*
 * Checks the trade log against real files in a scratch directory: how opening rolls, truncates or
 * starts a file, and how the stream escapes what is written to it. Most tests open a stream,
 * write, close it so that the bytes are on disk, and then read the file back. The third argument
 * of the open call asks for truncation. The fourth picks the opening text: 0 writes a dated
 * header, 2 a single ".", and 1 and 7 nothing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "common/TradeClientLog.h"
#include "support/OpenFiles.h"
#include "support/TempDir.h"

using namespace qxa;

namespace fs = std::filesystem;

namespace {

class TradeClientLogTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    // Opening without append mode replaces the file, so its size is exactly the count given. The
    // stream closes on return, before a test opens the log.
    static void Fill(const std::string& path, size_t bytes) {
        std::ofstream f(path, std::ios::binary);
        f << std::string(bytes, 'x');
    }
    static std::string Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    testsupport::TempDir m_scratch{"qxa_tslog"};
    // Initialised from m_scratch, so it has to stay declared after it.
    const fs::path m_dir = m_scratch.path();
};

}  // namespace

// The size found on opening decides. One byte short of the limit, the file is kept and the "."
// fills it up; the next open finds it exactly at the limit and moves it to ".bak".
TEST_F(TradeClientLogTest, RollsOverAtExactlyOneMebibyte) {
    const std::string log = Path("20240305_ts.log");
    Fill(log, kTradeClientLogRollSize - 1);
    TradeClientLogStream s;
    ASSERT_TRUE(OpenTradeClientLog(s, log.c_str(), 0, 2));
    s.close();
    EXPECT_EQ(fs::file_size(log), kTradeClientLogRollSize);  // appended one "."
    EXPECT_FALSE(fs::exists(log + ".bak"));

    Fill(log + ".bak", 10);  // an older generation is replaced
    ASSERT_TRUE(OpenTradeClientLog(s, log.c_str(), 0, 2));
    s.close();
    EXPECT_EQ(Read(log), ".");
    EXPECT_EQ(fs::file_size(log + ".bak"), kTradeClientLogRollSize);
}

TEST_F(TradeClientLogTest, HeaderModesAndTruncation) {
    const std::string log = Path("a_ts.log");
    Fill(log, 5);
    TradeClientLogStream s;
    ASSERT_TRUE(OpenTradeClientLog(s, log.c_str(), 0, 0));
    s.close();
    const std::string appended = Read(log);
    // regex_match has to cover the whole file. Appending puts two line breaks before the header
    // and nothing after it; the truncated file below starts with the header itself.
    EXPECT_TRUE(
        std::regex_match(appended, std::regex("xxxxx\n\nStart logging \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d")))
        << appended;

    Fill(log, kTradeClientLogRollSize + 5);
    ASSERT_TRUE(OpenTradeClientLog(s, log.c_str(), 1, 0));
    s.close();
    EXPECT_FALSE(fs::exists(log + ".bak"));  // truncating: no roll-over
    EXPECT_TRUE(std::regex_match(Read(log), std::regex("Start logging [0-9/: ]+")));

    ASSERT_TRUE(OpenTradeClientLog(s, log.c_str(), 1, 7));
    s.close();
    EXPECT_EQ(Read(log), "");
}

TEST_F(TradeClientLogTest, DatedNamesAreFormattedAndNeverRolled) {
    char expected[64];
    const time_t now = time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    strftime(expected, sizeof expected, "trade_%y%m%d.log", &parts);
    const std::string dated = Path(expected);
    // A plain name of this size would roll over. Here the file stays and only gains the ".", hence
    // limit + 1 + 1 below.
    Fill(dated, kTradeClientLogRollSize + 1);
    TradeClientLogStream s;
    ASSERT_TRUE(OpenTradeClientLog(s, Path("trade_%y%m%d.log").c_str(), 0, 2));
    s.close();
    EXPECT_FALSE(fs::exists(dated + ".bak"));
    EXPECT_EQ(fs::file_size(dated), kTradeClientLogRollSize + 2);
}

// The trade log is open for the whole session: a program the host starts meanwhile
// must not inherit it.
TEST_F(TradeClientLogTest, TheLogIsOpenedCloseOnExec) {
    const std::string log = Path("tsclient.log");
    TradeClientLogStream s;
    // The second pass opens the stream again while it is still open, so reopening without a close
    // is covered too.
    for (const int32_t truncate : {0, 1}) {
        ASSERT_TRUE(OpenTradeClientLog(s, log.c_str(), truncate, 0));
        EXPECT_EQ(testsupport::ClosedOnExec(log), std::optional<bool>(true)) << truncate;
    }
    s.close();
}

TEST_F(TradeClientLogTest, FailedOpenReportsFalse) {
    TradeClientLogStream s;
    EXPECT_FALSE(OpenTradeClientLog(s, Path("missing/dir/x.log").c_str(), 0, 0));
}

TEST(TradeClientLogPrefix, EntryPrefix) {
    // The line break leads the entry instead of ending it. Hours, minutes and seconds are padded
    // to two digits, milliseconds to three, and the id is upper-case hex.
    EXPECT_EQ(TsLogLinePrefixText(9, 5, 7, 42, 0x1A2C), "\n09:05:07.042 {1A2C} ");
    std::ostringstream out;
    TsLogLinePrefix(out) << "entry";
    EXPECT_TRUE(std::regex_match(out.str(), std::regex("\n\\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\{[0-9A-F]+\\} entry")))
        << out.str();
    // The id is the kernel's id of the writing thread.
    char id[32];
    std::snprintf(id, sizeof id, "{%X}", static_cast<unsigned>(gettid()));
    EXPECT_NE(out.str().find(id), std::string::npos) << out.str();
    std::ostringstream t;
    TsLogTimeOfDay(t, true);
    // With this flag the hour is padded with a blank, not a zero: nine o'clock starts with " 9:".
    EXPECT_TRUE(std::regex_match(t.str(), std::regex("\n[ 12]\\d:\\d\\d:\\d\\d")));
    std::tm parts;
    parts.tm_year = 5;
    ClearBrokenDownTime(&parts);
    EXPECT_EQ(parts.tm_year, 0);
    ClearBrokenDownTime(nullptr);
}

// What an entry carries reaches the file with its control bytes escaped; the log's
// own line breaks stay line breaks.
TEST_F(TradeClientLogTest, AnEntrysControlBytesAreEscaped) {
    const struct {
        std::string text, written;
    } cases[] = {
        {"plain text", "plain text"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"del\x7f nul", "del\\x7f nul"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"line\r\n10:00:00.000 {1} forged\tcell", "line\\r\\n10:00:00.000 {1} forged\\tcell"},
        {"\xCF\xF0\xE8\xE2\xE5\xF2", "\xCF\xF0\xE8\xE2\xE5\xF2"},  // 8-bit text is text
    };
    const std::string log = Path("tsclient.log");
    for (const auto& c : cases) {
        TradeClientLogStream s;
        ASSERT_TRUE(OpenTradeClientLog(s, log.c_str(), 1, 1));
        TsLogLinePrefix(s) << c.text;
        s << 'X' << c.text[0];  // one character at a time goes the same way
        s.close();
        const std::string got = Read(log);
        // rfind gives the last line break; finding it at 0 proves that it is also the only one.
        ASSERT_EQ(got.rfind('\n'), 0u) << got;  // the entry's own line break, and no other
        // The first byte is written either as itself or as a four-character escape: 0x1b becomes
        // "\x1b", so four characters of the expected text are taken.
        const std::string expectedFirst = c.written.substr(0, c.text[0] == c.written[0] ? 1 : 4);
        EXPECT_EQ(got.substr(got.find("} ") + 2), c.written + "X" + expectedFirst);
    }
}

TEST_F(TradeClientLogTest, TheLogsOwnStructureIsWrittenRaw) {
    const std::string log = Path("tsclient.log");
    TradeClientLogStream s;
    ASSERT_TRUE(OpenTradeClientLog(s, log.c_str(), 0, 0));
    TsLogLinePrefix(s) << "one\n";
    TsLogLineBreak(s) << "two\x1b";
    {
        const TsLogRawScope outer(s);
        { const TsLogRawScope inner(s); }
        s << "\nthree";  // still raw: the inner scope gave back what it found
    }
    // The outer scope has ended, so this line break is escaped again and reaches the file as a
    // backslash and an "n".
    s << "\nfour";
    s.close();
    const std::string got = Read(log);
    EXPECT_TRUE(
        std::regex_match(got, std::regex("\n\nStart logging [^\n]*\n[^\n]* \\{[0-9A-F]+\\} one\\\\n\ntwo\\\\x1b\n"
                                         "three\\\\nfour")))
        << got;
}

TEST_F(TradeClientLogTest, WritingToAClosedLogFailsQuietly) {
    const std::string log = Path("tsclient.log");
    TradeClientLogStream s;
    s << "nowhere";
    EXPECT_TRUE(s.bad());
    ASSERT_TRUE(OpenTradeClientLog(s, log.c_str(), 1, 1));
    s.close();
    s << "after";
    EXPECT_TRUE(s.bad());
    // Opening has to clear the error left by the failed write, or "again" would be lost. The exact
    // match below also shows that "after" was not kept for later.
    ASSERT_TRUE(OpenTradeClientLog(s, log.c_str(), 0, 1));
    s << "again";
    s.close();
    EXPECT_EQ(Read(log), "again");
}
