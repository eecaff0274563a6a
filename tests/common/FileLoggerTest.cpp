// The file logger: levels and flags, both prefixes, the shared prefix of one
// millisecond, the console echo, the sink, hex dumps, the asynchronous writer
// under more than its two buffers hold, and the helpers around it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "common/FileLogger.h"
#include "support/LogFiles.h"
#include "support/WaitFor.h"

using namespace qxa;
using namespace qxa::filelog;
using namespace testsupport;

namespace {

// FakeNow is handed to SetClock as a plain function and carries no context, so the time sits in a
// global. It is atomic because the logger may ask for the time on any thread that logs. The value
// outlives a test, so a test that checks stamps has to set it itself.
std::atomic<int64_t> g_now{0};
int64_t FakeNow() { return g_now.load(); }

// 09:30:05.123 local time on some day.
int64_t LocalMs(int hour, int minute, int second, int ms) {
    // tm_year counts from 1900 and tm_mon from 0, so 124, 2 and 15 mean 15 March 2024, which the
    // long prefix shows as 240315.
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 15;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // With -1 mktime works out itself whether daylight saving applies on that day. A fixed 0 or 1
    // could move the hour in some time zones, and the expected 093005 would no longer match.
    t.tm_isdst = -1;
    return int64_t(std::mktime(&t)) * 1000 + ms;
}

struct Recorded {
    uint32_t level;
    std::string prefix;
    std::string text;
};

class RecordingSink : public ILogSink {
public:
    void OnRecord(uint32_t level, const char* prefix, int32_t prefixLength, const char* text,
                  int32_t textLength) override {
        // Text and prefix come with explicit lengths and are copied into strings here, so the
        // checks can read them after the call has returned.
        records.push_back({level, std::string(prefix, size_t(prefixLength)), std::string(text, size_t(textLength))});
        // The record is stored before this nested call. If the nested record came back to the
        // sink, OnRecord would call itself without end.
        if (logger) logger->Log(6, "from the sink");  // written, but never handed back here
    }
    std::vector<Recorded> records;
    // Not owned. It can only be set after the logger exists, since the logger takes the sink at
    // creation; while it is null the sink just records.
    ILogger* logger = nullptr;
};

class FileLoggerTest : public ::testing::Test {
protected:
    // The clock is replaced only after creation, so whatever the logger writes while opening
    // carries the real time. A failed creation is passed on as null, and the tests assert on it.
    std::unique_ptr<Logger> Make(bool shortPrefix, ILogSink* sink = nullptr, bool async = false) {
        auto logger = CreateFileLogger(path, sink, async, shortPrefix);
        if (logger) logger->SetClock(FakeNow);
        return logger;
    }
    std::string Content() { return ReadRaw(path); }

    // Must stay declared before path, whose initializer reads it; members are initialized in the
    // order of their declaration.
    TempDir dir;
    // The fixture does not create the sub directory itself.
    std::string path = (dir.path() / "sub" / "file.log").string();
};

TEST_F(FileLoggerTest, ShortPrefixLinesAndTheOwnOpenAndCloseLines) {
    g_now = LocalMs(9, 30, 5, 123);
    {
        auto logger = Make(true);
        ASSERT_TRUE(logger);
        logger->SetConsoleLevel(0);
        EXPECT_TRUE(logger->Printf(3, "failed %d", 7));
        EXPECT_FALSE(logger->Log(9, "a dump line"));  // above the file level 8
        // The setter returns the level that was in force before the call.
        EXPECT_EQ(logger->SetFileLevel(kReadLevel), 8);
    }
    const std::string content = Content();
    // The open line is written before the fake clock was set on the logger.
    EXPECT_NE(content.find(" Stp open log: " + path + "\r\n"), std::string::npos) << content;
    EXPECT_NE(content.find("093005.123 Err failed 7\r\n"), std::string::npos) << content;
    EXPECT_EQ(content.find("a dump line"), std::string::npos);
    // The close line is written when the logger is destroyed at the end of the inner block, so the
    // content is read after that block. It ends in an empty line and has to be the very last thing
    // in the file.
    const std::string close = "093005.123 Stp close log: " + path + "\r\n\r\n";
    // Without this guard a shorter file would make the unsigned subtraction below wrap round, and
    // substr would throw.
    ASSERT_GE(content.size(), close.size());
    EXPECT_EQ(content.substr(content.size() - close.size()), close);
}

TEST_F(FileLoggerTest, RecordsOfOneMillisecondShareTheLongPrefixApartFromTheTag) {
    auto logger = Make(false);
    ASSERT_TRUE(logger);
    logger->SetConsoleLevel(0);
    // The clock is set after creation here, so the first two records fall into the same fake
    // millisecond, and adding 1 moves the third to .124.
    g_now = LocalMs(9, 30, 5, 123);
    logger->Log(6, "one");
    logger->Log(5, "two");
    g_now += 1;
    logger->Log(5, "three");
    logger.reset();
    const std::vector<std::string> lines = SplitLines(Content());
    // The long prefix starts with date, time and milliseconds, then a space, the process id and a
    // tab.
    const std::string stamp = "240315-093005.123 " + std::to_string(getpid()) + "\t";
    std::vector<std::string> ours;
    // The logger's own open and close lines are dropped, so the indexes below count only the three
    // records.
    for (const std::string& l : lines)
        if (l.find("one") != std::string::npos || l.find("two") != std::string::npos ||
            l.find("three") != std::string::npos)
            ours.push_back(l);
    ASSERT_EQ(ours.size(), 3u);
    EXPECT_EQ(ours[0].rfind(stamp, 0), 0u) << ours[0];
    // The split lines still end in \r, and the search includes it to prove that nothing follows
    // the text.
    EXPECT_NE(ours[0].find("\tInf one\r"), std::string::npos) << ours[0];
    // Compares everything before the tag, including what stands between the process id and the
    // tag. Only the tag may differ, Inf for level 6 and Wrn for level 5.
    EXPECT_EQ(ours[1].substr(0, ours[1].find("\tWrn")), ours[0].substr(0, ours[0].find("\tInf"))) << ours[1];
    EXPECT_NE(ours[1].find("\tWrn two\r"), std::string::npos);
    EXPECT_EQ(ours[2].rfind("240315-093005.124 ", 0), 0u) << ours[2];
}

TEST_F(FileLoggerTest, TheConsoleGetsTheTextAloneUpToItsLevel) {
    auto logger = Make(true);
    ASSERT_TRUE(logger);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Text that stdio still holds must go to the real stdout now, or it would land in the pipe and
    // spoil the comparison.
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    logger->Log(3, "shown");                // console level 6
    logger->Log(7, "not shown");            // above it
    logger->Log(3 | kNoConsole, "hidden");  // flag
    logger->Log(3 | kNoFile, "console only");
    // Flushed before stdout is put back; otherwise the echoed text could still sit in the stdio
    // buffer and come out on the real stdout.
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // With stdout restored this is the last write end. Once it is closed, the read below returns 0
    // if nothing was echoed, where it would otherwise block.
    close(fds[1]);
    char out[128] = {};
    const ssize_t n = read(fds[0], out, sizeof out - 1);
    close(fds[0]);
    // A failed read gives -1, which must not turn into a huge size. The expected text is 19 bytes,
    // well inside the buffer.
    EXPECT_EQ(std::string(out, size_t(n > 0 ? n : 0)), "shown\nconsole only\n");
    logger.reset();
    EXPECT_EQ(Content().find("console only"), std::string::npos);
    // Level 7 is above the console level 6 but within the file level 8, so this record is in the
    // file alone.
    EXPECT_NE(Content().find("not shown"), std::string::npos);
}

TEST_F(FileLoggerTest, TheSinkSeesEachRecordOnceAndIsNotReentered) {
    RecordingSink sink;
    auto logger = Make(true, &sink);
    ASSERT_TRUE(logger);
    logger->SetConsoleLevel(0);
    sink.logger = logger.get();
    logger->Printf(6, "to the sink");
    logger->Log(6 | kNoSink, "not to the sink");
    ASSERT_EQ(sink.records.size(), 1u);  // the open line carries kNoSink
    EXPECT_EQ(sink.records[0].level, 6u);
    EXPECT_EQ(sink.records[0].text, "to the sink");
    // The short prefix has a fixed length: 10 characters such as 093005.123, a space, the 3-letter
    // tag and a space make 15.
    EXPECT_EQ(sink.records[0].prefix.size(), 15u);
    logger.reset();
    EXPECT_NE(Content().find("from the sink"), std::string::npos);
}

TEST(HexDump, LinesWithOffsetsGroupsAndPrintableCharacters) {
    uint8_t bytes[20];
    for (int i = 0; i < 20; ++i) bytes[i] = uint8_t(0x41 + i);
    // The bytes run from A (0x41) to T (0x54). This one replaces B with a control character, which
    // the text column shows as a dot.
    bytes[1] = 0x07;
    // The second argument is the offset printed for the first byte, so the lines start at 0010 and
    // 0020. The last line has 4 bytes, and its missing groups are padded to keep the text column
    // in place.
    EXPECT_EQ(HexDumpLines(bytes, 0x10, 20),
              "0010: 41074344-45464748-494a4b4c-4d4e4f50 A.CDEFGHIJKLMNOP\r\n"
              "0020: 51525354-        -        -         QRST\r\n");
}

TEST_F(FileLoggerTest, ADumpKeepsItsHeadAndTailLinesWithTheirOffsets) {
    auto logger = Make(true);
    ASSERT_TRUE(logger);
    logger->SetConsoleLevel(0);
    std::vector<uint8_t> data(100, 0x30);
    // Level 8 is the highest the file takes by default. The last two arguments ask for 20 bytes of
    // head and 10 of tail.
    EXPECT_TRUE(logger->Dump("packet", data.data(), uint32_t(data.size()), 9 - 1, 20, 10));
    EXPECT_TRUE(logger->Dump("small", data.data(), 8, 8, 20, 10));
    logger.reset();
    const std::string content = Content();
    // Head 20 becomes 32 bytes; tail 10 + (100 - 10) % 16 = 20 bytes from offset 80.
    EXPECT_NE(content.find("packet\r\n0000: "), std::string::npos) << content;
    EXPECT_NE(content.find("\r\n0010: "), std::string::npos);
    // Bytes 32 to 79 are left out, and one line of dots stands for them.
    EXPECT_EQ(content.find("\r\n0020: "), std::string::npos);
    EXPECT_NE(content.find("\r\n....  ...\r\n0050: "), std::string::npos) << content;
    EXPECT_NE(content.find("\r\n0060: "), std::string::npos);
    EXPECT_NE(content.find("small\r\n0000: 30303030-30303030-"), std::string::npos) << content;
}

TEST_F(FileLoggerTest, TheWriterThreadWritesEveryRecordEvenPastBothBuffers) {
    auto logger = Make(true, nullptr, true);
    ASSERT_TRUE(logger);
    logger->SetConsoleLevel(0);
    // Four threads write about 24 MiB in all: more than the two buffers hold, so
    // writers wait for the writer thread to make room.
    const std::string payload(1000, 'x');
    constexpr int kThreads = 4, kRecords = 6000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // t is captured by value, because the loop changes it while earlier threads are
            // running. The logger and the payload are captured by reference and outlive the join.
            for (int i = 0; i < kRecords; ++i) logger->Printf(6, "t%d r%d %s", t, i, payload.c_str());
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(logger->WriterState(), 1);
    logger->WaitWritten();
    logger.reset();
    std::vector<int> next(kThreads, 0);
    int lines = 0;
    for (const std::string& line : SplitLines(Content())) {
        int t = -1, r = -1;
        // The tag starts with a capital, so the first " t" in a record's line is the start of its
        // text. Lines that do not scan as a record are skipped.
        const size_t at = line.find(" t");
        if (at == std::string::npos || std::sscanf(line.c_str() + at, " t%d r%d", &t, &r) != 2) continue;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(r, next[size_t(t)]) << "thread " << t;  // each thread's records in order
        next[size_t(t)] = r + 1;
        ++lines;
    }
    // The order check cannot see records missing at the end of a thread's sequence; this total
    // does.
    EXPECT_EQ(lines, kThreads * kRecords);
}

TEST(FileLoggerSlowWriter, CallersWaitForRoomAndNothingIsLost) {
    // The file is a pipe that nobody reads for a while, as a blocked disk would be:
    // the writer thread waits inside a write with the buffer it took, the other
    // buffer fills, and then the thread that logs must wait rather than drop.
    TempDir dir;
    const std::string pipe = (dir.path() / "slow.log").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opened before the logger and without blocking: opening a pipe for writing waits until it has
    // a reader, and O_NONBLOCK lets this end open while there is no writer yet.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    auto logger = CreateFileLogger(pipe, nullptr, true, true);
    ASSERT_TRUE(logger);
    logger->SetConsoleLevel(0);

    const std::string payload(1000, 'y');
    // An upper estimate of one line: 15 characters of prefix, the r, the number, a space and the
    // line end add less than 32 to the payload.
    const std::size_t lineSize = payload.size() + 32;
    // Three times what the two buffers hold.
    const int records = static_cast<int>(3 * Logger::kAsyncBufferSize / payload.size());
    std::atomic<int> logged{0};
    std::thread producer([&] {
        for (int i = 0; i < records; ++i) {
            logger->Printf(6, "r%d %s", i, payload.c_str());
            // Stored only after Printf has returned, so a call that is waiting for room is not
            // counted.
            logged.store(i + 1);
        }
    });
    EXPECT_TRUE(WaitFor([&] { return logged.load() * lineSize > 3 * Logger::kAsyncBufferSize / 2; }));
    EXPECT_LT(logged.load(), records);  // waiting: neither buffer has room

    // Clears O_NONBLOCK. Otherwise a read from an empty pipe would fail at once, and the drain
    // loop would take that for the end.
    fcntl(reader, F_SETFL, 0);
    std::string received;
    std::thread drain([&] {
        char chunk[65536];
        for (;;) {
            const ssize_t n = read(reader, chunk, sizeof chunk);
            if (n <= 0) break;  // the end: the logger closed the file
            received.append(chunk, static_cast<size_t>(n));
        }
    });
    // The order matters: the drain must be running before this join, or the producer would wait
    // for room forever. Destroying the logger then closes the write end, which ends the drain
    // loop, and only after that may received be read here.
    producer.join();
    logger.reset();
    drain.join();
    close(reader);

    int next = 0;
    for (const std::string& line : SplitLines(received)) {
        int r = -1;
        const size_t at = line.find(" r");
        if (at == std::string::npos || std::sscanf(line.c_str() + at, " r%d ", &r) != 1) continue;
        ASSERT_EQ(r, next) << "in order, none lost";
        ++next;
    }
    EXPECT_EQ(next, records);
    EXPECT_NE(received.find("close log: " + pipe), std::string::npos);
}

TEST(FileLoggerFailures, AFileThatCannotBeOpenedGivesNoLogger) {
    TempDir dir;
    std::FILE* blocker = std::fopen((dir.path() / "plain").c_str(), "w");
    std::fclose(blocker);
    // The parent in this path is a regular file, so the open fails whatever rights the process
    // has.
    EXPECT_EQ(CreateFileLogger((dir.path() / "plain" / "x.log").string(), nullptr, false, true), nullptr);
}

TEST(FileLoggerLevels, NamesTagsAndTheDefaultLogger) {
    // Full names and three-letter tags are both accepted, in any of the letter cases tried here.
    // An unknown name gives 0.
    EXPECT_EQ(LevelFromName("WARN"), 5u);
    EXPECT_EQ(LevelFromName("Wrn"), 5u);
    EXPECT_EQ(LevelFromName("start"), 2u);
    EXPECT_EQ(LevelFromName("statistic"), 7u);
    EXPECT_EQ(LevelFromName("All"), 11u);
    EXPECT_EQ(LevelFromName("nonsense"), 0u);
    EXPECT_STREQ(LevelTag(9), "Dmp");

    // No default logger is set yet, so nothing takes the record and the call reports false.
    EXPECT_FALSE(DefaultLoggerPrintf(6, "x"));
    auto dummy = CreateDummyLogger();
    EXPECT_EQ(SetDefaultLogger(dummy.get()), nullptr);
    EXPECT_TRUE(DefaultLoggerPrintf(6, "x"));
    EXPECT_TRUE(DefaultLoggerDump("t", "ab", 2, 9, 1, 1));
    EXPECT_EQ(dummy->SetFileLevel(3), 0);
    // The default is held as a raw pointer, so it is taken back while the dummy still lives. The
    // setter returns the one it replaces.
    EXPECT_EQ(SetDefaultLogger(nullptr), dummy.get());
}

TEST(VersionText, FromKeywordTexts) {
    std::string out;
    // The keyword wrapping is stripped, the date loses its zone, the host in the URL is replaced,
    // and the given "/src" is cut from its end.
    BuildVersionText("$Rev: 1234 $", "$Date:: 2024-03-15 09:30:05 +0300 $",
                     "$URL: https://svn.example.com:/repo/trunk/src $", "/src", &out);
    EXPECT_EQ(out, "1234 2024-03-15 09:30:05 https://vsvn:/repo/trunk");
    // Texts without keyword wrapping go through as they are, and an empty date leaves just the two
    // backslashes around it.
    BuildVersionText("v", "", "r", "/src", &out);
    EXPECT_EQ(out, "v \\  \\ r");
}

}  // namespace
