#include <sys/types.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include "support/LogFiles.h"
#include "support/TzScope.h"
#include "support/WaitFor.h"
#include "common/Log.h"
#include "platform/ThreadName.h"

using namespace qxa;

using namespace testsupport;
using ::testing::ElementsAre;

namespace {

std::string Text(xclog::SeverityLevel level) {
    std::ostringstream out;
    xclog::SeverityToText(out, level);
    return out.str();
}

TEST(Severity, NamesAndNumbers) {
    const char* const names[] = {"trace", "debug", "info", "info",    "warning",
                                 "error", "fatal", "cmd",  "bad_cmd", "res"};
    for (uint32_t v = 0; v < 10; ++v) EXPECT_EQ(Text(static_cast<xclog::SeverityLevel>(v)), names[v]) << v;
    EXPECT_EQ(Text(static_cast<xclog::SeverityLevel>(10)), "10");
    EXPECT_EQ(Text(static_cast<xclog::SeverityLevel>(4000000000u)), "4000000000");
}

TEST(Severity, OfDeliveredMessages) {
    EXPECT_EQ(xclog::MessageKindSeverity(0), xclog::info);
    EXPECT_EQ(xclog::MessageKindSeverity(1), xclog::info_event);
    EXPECT_EQ(xclog::MessageKindSeverity(7), xclog::info_event);
    EXPECT_EQ(xclog::MessageKindSeverity(8), xclog::info);
}

// Writes one record of each kind the traffic log sees, and some general ones.
void WriteSample() {
    xclog::LogTraffic(xclog::cmd, 'V', "banner");
    xclog::LogTraffic(xclog::cmd, 'I', "command");
    xclog::LogTraffic(xclog::bad_cmd, 'I', "bad command");
    xclog::LogTraffic(xclog::res, 'R', "result");
    xclog::LogTraffic(xclog::error, 'R', "failed result");
    xclog::LogTraffic(xclog::MessageKindSeverity(0), 'O', "data message");
    xclog::LogTraffic(xclog::MessageKindSeverity(1), 'O', "status message");
    xclog::Log(xclog::trace, "trace line");
    xclog::Log(xclog::debug, "debug line");
}

struct LevelCase {
    uint32_t level;
    std::vector<std::string> traffic;
};

TEST(LogLevel, ThinsOnlyTheTrafficLog) {
    const std::vector<std::string> always = {"<cmd> [V] banner", "<cmd> [I] command", "<bad_cmd> [I] bad command",
                                             "<res> [R] result", "<error> [R] failed result"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> v = always;
        v.insert(v.end(), extra.begin(), extra.end());
        return v;
    };
    const LevelCase cases[] = {
        {0, always},
        {1, always},
        {2, with({"<info> [O] status message"})},
        {3, with({"<info> [O] data message", "<info> [O] status message"})},
    };
    for (const LevelCase& c : cases) {
        TempDir dir;
        xclog::InitLogSinks(dir.str(), c.level);
        WriteSample();
        xclog::RemoveAllSinks();
        EXPECT_EQ(Tails(XdfLog(dir.path())), c.traffic) << "level " << c.level;
        EXPECT_EQ(Tails(DspLog(dir.path())), (std::vector<std::string>{"<trace> trace line", "<debug> debug line"}))
            << "level " << c.level;
    }
}

TEST(LogLevel, AnUnknownLevelKeepsTheFilter) {
    TempDir dir;
    xclog::InitLogSinks(dir.str(), 1);
    xclog::SetSeverityFilter(7);
    xclog::LogTraffic(xclog::info_event, 'O', "status message");
    xclog::SetSeverityFilter(2);
    xclog::LogTraffic(xclog::info_event, 'O', "shown");
    xclog::RemoveAllSinks();
    EXPECT_THAT(Tails(XdfLog(dir.path())), ElementsAre("<info> [O] shown"));
}

TEST(LogFiles, NothingIsWrittenWithoutSinks) {
    TempDir dir;
    xclog::Log(xclog::fatal, "before");
    xclog::LogTraffic(xclog::cmd, 'I', "before");
    EXPECT_TRUE(fs::is_empty(dir.path()));
    xclog::InitLogSinks(dir.str(), 3);
    // A sink opens its file at its first record only.
    xclog::Log(xclog::info, "general only");
    xclog::FlushLogs();
    EXPECT_TRUE(fs::exists(DspLog(dir.path())));
    EXPECT_FALSE(fs::exists(XdfLog(dir.path())));
    xclog::RemoveAllSinks();
    xclog::Log(xclog::fatal, "after");
    EXPECT_THAT(Tails(DspLog(dir.path())), ElementsAre("<info> general only"));
}

TEST(LogFiles, ThreadsAreShownByNameOrId) {
    TempDir dir;
    xclog::InitLogSinks(dir.str(), 3);
    unsigned unnamedId = 0;
    std::thread([] {
        platform::SetCurrentThreadName("clbk");
        xclog::LogTraffic(xclog::info, 'O', "named");
        platform::SetCurrentThreadName(nullptr);  // keeps the name
        xclog::Log(xclog::info, "still named");
    }).join();
    std::thread([] {
        platform::SetCurrentThreadName("");
        xclog::Log(xclog::warning, "empty name");
    }).join();
    std::thread([&unnamedId] {
        unnamedId = static_cast<unsigned>(gettid());
        xclog::Log(xclog::warning, "unnamed");
        xclog::Log(static_cast<xclog::SeverityLevel>(12), "numbered");
    }).join();
    EXPECT_EQ(platform::CurrentThreadName(), nullptr);
    xclog::RemoveAllSinks();

    const std::string pid = "[" + Padded(static_cast<unsigned>(getpid())) + "]";
    const auto xdf = Lines(XdfLog(dir.path()));
    ASSERT_EQ(xdf.size(), 1u);
    EXPECT_EQ(xdf[0].substr(14), pid + " [clbk] <info> [O] named");
    const auto dsp = Lines(DspLog(dir.path()));
    ASSERT_EQ(dsp.size(), 4u);
    EXPECT_EQ(dsp[0].substr(14), pid + " [clbk] <info> still named");
    EXPECT_EQ(dsp[1].substr(14), pid + " [] <warning> empty name");
    EXPECT_EQ(dsp[2].substr(14), pid + " [" + Padded(unnamedId) + "] <warning> unnamed");
    EXPECT_EQ(dsp[3].substr(14), pid + " [" + Padded(unnamedId) + "] <12> numbered");
    // hhmmss.uuuuuu followed by a blank.
    for (const std::string& l : dsp) {
        ASSERT_GE(l.size(), 14u);
        for (size_t i : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12})
            EXPECT_TRUE(isdigit(static_cast<unsigned char>(l[i]))) << l;
        EXPECT_EQ(l[6], '.');
        EXPECT_EQ(l[13], ' ');
    }
}

TEST(LogFiles, ReopeningKeepsTheGlobalAttributes) {
    TempDir dir;
    xclog::InitLogSinks(dir.str(), 1);
    xclog::RemoveAllSinks();
    xclog::InitLogSinks(dir.str(), 1);
    xclog::Log(xclog::error, "once");
    xclog::RemoveAllSinks();
    EXPECT_THAT(Tails(DspLog(dir.path())), ElementsAre("<error> once"));
}

int64_t Days(int y, unsigned m, unsigned d) {
    return std::chrono::sys_days(
               std::chrono::year_month_day{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)})
        .time_since_epoch()
        .count();
}

struct CleanupCase {
    const char* name;
    bool directory;  // made as a directory, not a file
    bool removed;
};

TEST(Cleanup, RemovesOnlyMatchingFilesOlderThanTheLifetime) {
    const CleanupCase cases[] = {
        {"20240307_dsp.log", false, true},   // age 8
        {"20240308_dsp.log", false, false},  // age 7
        {"20240101_ts.log", false, true},    {"20231231_xdf.log", false, true},
        {"20240315_xdf.log", false, false},  // today
        {"20240316_ts.log", false, false},   // tomorrow
        {"20240301_DSP.log", false, false},  {"20240301_dsp.log.bak", false, false},
        {"x20240301_dsp.log", false, false}, {"2024030_dsp.log", false, false},
        {"20240301_tsx.log", false, false},  {"20240301_dsp.log_dir", true, false},
        {"20241399_dsp.log", false, false},  // no date: skipped
        {"20230229_dsp.log", false, false},  // no such day
        {"13990101_dsp.log", false, false},  // outside the calendar range
        {"20240229_dsp.log", false, true},
    };
    TempDir dir;
    for (const CleanupCase& c : cases) {
        if (c.directory)
            fs::create_directory(dir.path() / c.name);
        else
            Touch(dir.path() / c.name);
    }
    fs::create_directory(dir.path() / "20240101_dsp.log");        // a directory with the name of a log
    Touch(dir.path() / "20240101_dsp.log" / "20240101_dsp.log");  // not walked into

    const auto failures = xclog::CleanupLogFiles(dir.str(), 7, Days(2024, 3, 15));
    EXPECT_TRUE(failures.empty());
    for (const CleanupCase& c : cases) EXPECT_EQ(!fs::exists(dir.path() / c.name), c.removed) << c.name;
    EXPECT_TRUE(fs::exists(dir.path() / "20240101_dsp.log" / "20240101_dsp.log"));
}

TEST(Cleanup, LifetimeZeroKeepsTodayAndLater) {
    TempDir dir;
    for (const char* n : {"20240314_dsp.log", "20240315_dsp.log", "20240316_dsp.log"}) Touch(dir.path() / n);
    xclog::CleanupLogFiles(dir.str(), 0, Days(2024, 3, 15));
    EXPECT_FALSE(fs::exists(dir.path() / "20240314_dsp.log"));
    EXPECT_TRUE(fs::exists(dir.path() / "20240315_dsp.log"));
    EXPECT_TRUE(fs::exists(dir.path() / "20240316_dsp.log"));
}

TEST(Cleanup, RefusesAMissingPathAndAFile) {
    TempDir dir;
    Touch(dir.path() / "file");
    try {
        xclog::CleanupLogFiles((dir.path() / "missing").string(), 7);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "\xD3\xEA\xE0\xE7\xE0\xED\xED\xFB\xE9 \xEF\xF3\xF2\xFC \xED\xE5 \xF1\xF3\xF9\xE5\xF1\xF2\xE2\xF3\xE5\xF2");
    }
    EXPECT_THROW(xclog::CleanupLogFiles((dir.path() / "file").string(), 7), std::invalid_argument);
}

TEST(Cleanup, FollowsLinksToFiles) {
    TempDir dir;
    Touch(dir.path() / "target");
    fs::create_symlink(dir.path() / "target", dir.path() / "20240101_dsp.log");
    fs::create_directory_symlink(dir.path(), dir.path() / "20240102_dsp.log");
    xclog::CleanupLogFiles(dir.str(), 7, Days(2024, 3, 15));
    EXPECT_FALSE(fs::is_symlink(dir.path() / "20240101_dsp.log"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "20240102_dsp.log"));
    EXPECT_TRUE(fs::exists(dir.path() / "target"));
}

}  // namespace

namespace {

TEST(LogFiles, AWriteFailureIsDroppedOutsideAStrictScope) {
    testsupport::TempDir dir;
    // The day's general log cannot be opened: a directory holds its name.
    fs::create_directory(testsupport::DspLog(dir.path()));
    xclog::InitLogSinks(dir.str(), 3);
    xclog::Logger logger;
    EXPECT_NO_THROW(xclog::Write(logger, xclog::info, "lost"));
    EXPECT_NO_THROW(XCLOG(xclog::error) << "lost too");
    {
        const xclog::StrictLogging strict;
        EXPECT_ANY_THROW(xclog::Write(logger, xclog::info, "reported"));
    }
    EXPECT_NO_THROW(xclog::Write(logger, xclog::info, "lost again"));
    // The other log still works.
    xclog::LogTraffic(xclog::cmd, 'I', "<command id=\"x\"/>");
    xclog::RemoveAllSinks();
    EXPECT_EQ(testsupport::Lines(testsupport::XdfLog(dir.path())).size(), 1u);
}

}  // namespace

namespace {

using ::testing::Each;
using ::testing::HasSubstr;

// The writer thread writes a record without being asked; a flush waits for it.
TEST(LogFiles, TheWriterWritesARecordSoonAfterTheCall) {
    TempDir dir;
    xclog::InitLogSinks(dir.str(), 3);
    xclog::Log(xclog::info, "first");
    const auto unflushed = [&] {
        std::ifstream in(DspLog(dir.path()), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return Tails(SplitLines(text.str()));
    };
    EXPECT_TRUE(WaitFor([&] { return unflushed() == std::vector<std::string>{"<info> first"}; }));
    XCLOG(xclog::warning) << "value " << 42 << ' ' << xclog::res;
    xclog::LogTraffic(xclog::cmd, 'I', "command");
    xclog::FlushLogs();
    EXPECT_THAT(Tails(DspLog(dir.path())), ElementsAre("<info> first", "<warning> value 42 res"));
    EXPECT_THAT(Tails(XdfLog(dir.path())), ElementsAre("<cmd> [I] command"));
    // A text's own final line break stays inside its line too.
    xclog::Log(xclog::info, "own line break\n");
    xclog::FlushLogs();
    EXPECT_EQ(Tails(DspLog(dir.path())).back(), "<info> own line break\\n");
    xclog::RemoveAllSinks();
}

struct LineBreakCase {
    std::string text;
    const char* written;
};

// One record is one line in either file: a line break inside a text cannot start a
// line that reads as a record of its own, and no other control byte reaches the file
// as it came, so that a terminal showing the log does not obey a server's text.
TEST(LogFiles, AControlByteInATextIsWrittenEscaped) {
    using namespace std::string_literals;
    const LineBreakCase cases[] = {
        {"\x1b[2J\x1b]0;title\x07 file.txt", "\\x1b[2J\\x1b]0;title\\x07 file.txt"},
        {"del\x7f tab\tend", "del\\x7f tab\\tend"},
        {"nul\0soh\x01us\x1f space ~"s, "nul\\x00soh\\x01us\\x1f space ~"},
        // Bytes from 0x80 up are Windows-1251 letters: as they are.
        {"\xc0\xff\x98", "\xc0\xff\x98"},
        {"two\nlines", "two\\nlines"},
        {"<command id=\"x\" a=\"1\n153000.000000 [1] [clbk] <cmd> [I] forged\"/>",
         "<command id=\"x\" a=\"1\\n153000.000000 [1] [clbk] <cmd> [I] forged\"/>"},
        {"crlf\r\nand cr\r", "crlf\\r\\nand cr\\r"},
        {"\n\nleading", "\\n\\nleading"},
        {"own end\n", "own end\\n"},
        {"blank line after\n\n", "blank line after\\n\\n"},
    };
    TempDir dir;
    xclog::InitLogSinks(dir.str(), 3);
    std::vector<std::string> general, traffic;
    for (const LineBreakCase& c : cases) {
        xclog::Log(xclog::info, c.text);
        XCLOG(xclog::warning) << c.text;
        xclog::LogTraffic(xclog::cmd, 'I', c.text);
        general.push_back(std::string("<info> ") + c.written);
        general.push_back(std::string("<warning> ") + c.written);
        traffic.push_back(std::string("<cmd> [I] ") + c.written);
    }
    xclog::RemoveAllSinks();
    EXPECT_EQ(Tails(DspLog(dir.path())), general);
    EXPECT_EQ(Tails(XdfLog(dir.path())), traffic);
}

TEST(LogFiles, XclogIsOneStatement) {
    TempDir dir;
    int built = 0;
    auto text = [&built] { return ++built; };
    XCLOG(xclog::info) << "no log open " << text();
    EXPECT_EQ(built, 0);  // nothing is built while no log is open
    xclog::InitLogSinks(dir.str(), 3);
    if (built > 0)
        XCLOG(xclog::info) << "wrong branch";
    else
        XCLOG(xclog::info) << "once " << text();
    xclog::RemoveAllSinks();
    EXPECT_EQ(built, 1);
    EXPECT_THAT(Tails(DspLog(dir.path())), ElementsAre("<info> once 1"));
}

// A batch holds the records of one call back until its outermost scope ends, then
// writes them as they would have been written one by one, each in the order of
// their times; a record inside StrictLogging does not wait.
TEST(LogFiles, ABatchWritesItsRecordsWhenItsScopeEnds) {
    TempDir dir;
    xclog::InitLogSinks(dir.str(), 3);
    {
        const xclog::LogBatch outer;
        xclog::LogTraffic(xclog::cmd, 'I', "command");
        {
            const xclog::LogBatch inner;
            xclog::Log(xclog::info, "general");
            XCLOG(xclog::warning) << "value " << 42;
        }
        xclog::LogTraffic(xclog::res, 'R', "result\nwith a break");
        xclog::FlushLogs();
        EXPECT_THAT(Lines(XdfLog(dir.path())), ElementsAre());
        EXPECT_THAT(Lines(DspLog(dir.path())), ElementsAre());
        {
            const xclog::StrictLogging strict;
            xclog::Log(xclog::error, "strict");
        }
        EXPECT_THAT(Tails(DspLog(dir.path())), ElementsAre("<error> strict"));
    }
    xclog::FlushLogs();
    EXPECT_THAT(Tails(XdfLog(dir.path())), ElementsAre("<cmd> [I] command", "<res> [R] result\\nwith a break"));
    EXPECT_THAT(Tails(DspLog(dir.path())), ElementsAre("<error> strict", "<info> general", "<warning> value 42"));
    // The same line as one written alone, but for the time.
    xclog::LogTraffic(xclog::cmd, 'I', "command");
    xclog::FlushLogs();
    const std::vector<std::string> lines = Lines(XdfLog(dir.path()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(13), lines[2].substr(13));
    // Stamps never go back within a file, although the batch's lines were made first.
    const std::vector<std::string> general = Lines(DspLog(dir.path()));
    for (size_t i = 1; i < general.size(); ++i) EXPECT_LE(general[i - 1].substr(0, 13), general[i].substr(0, 13));
    xclog::RemoveAllSinks();
}

// A delivery line lets another thread's open batch go first for a moment only: a
// batch that stays open does not hold it back.
TEST(LogFiles, ADeliveryLineDoesNotWaitForABatchThatStaysOpen) {
    TempDir dir;
    xclog::InitLogSinks(dir.str(), 3);
    std::atomic<bool> opened{false}, release{false};
    std::thread caller([&] {
        const xclog::LogBatch batch;
        xclog::LogTraffic(xclog::cmd, 'I', "command");
        opened.store(true);
        while (!release.load()) std::this_thread::yield();
    });
    while (!opened.load()) std::this_thread::yield();
    xclog::LogTraffic(xclog::info, 'O', "delivered");
    xclog::FlushLogs();
    EXPECT_THAT(Tails(XdfLog(dir.path())), ElementsAre("<info> [O] delivered"));
    release.store(true);
    caller.join();
    xclog::FlushLogs();
    EXPECT_THAT(Tails(XdfLog(dir.path())), ElementsAre("<info> [O] delivered", "<cmd> [I] command"));
    xclog::RemoveAllSinks();
}

TEST(LogFiles, ABatchWhoseLogsClosedMeanwhileWritesNothing) {
    TempDir dir;
    xclog::InitLogSinks(dir.str(), 3);
    {
        const xclog::LogBatch batch;
        xclog::Log(xclog::info, "lost with the logs");
        xclog::RemoveAllSinks();
    }
    EXPECT_FALSE(fs::exists(DspLog(dir.path())));
}

// A POSIX zone whose local time is some minutes ahead of UTC ("UTC-hh:mm" is ahead).
std::string ZoneAhead(int minutes) {
    const int size = minutes < 0 ? -minutes : minutes;
    char name[32];
    std::snprintf(name, sizeof name, "UTC%c%02d:%02d", minutes < 0 ? '+' : '-', size / 60, size % 60);
    return name;
}

TEST(LogFiles, ARecordAfterMidnightGoesToTheNewDaysFile) {
    TempDir dir;
    // Two zones a whole day apart: moving from one to the other crosses a local midnight.
    // Both read about noon now, whatever the hour, so that neither one's own midnight
    // comes near while the test runs.
    const int utcMinute = static_cast<int>(std::time(nullptr) % 86400 / 60);
    const int firstAhead = -((utcMinute + 12 * 60) % (24 * 60));  // 0 to 24 hours behind
    std::optional<TzScope> zone;
    zone.emplace(ZoneAhead(firstAhead).c_str());
    xclog::InitLogSinks(dir.str(), 3);
    const std::string dayOne = DateStamp();
    xclog::Log(xclog::info, "day one");
    xclog::LogTraffic(xclog::cmd, 'I', "command one");
    zone.emplace(ZoneAhead(firstAhead + 24 * 60).c_str());
    const std::string dayTwo = DateStamp();
    xclog::Log(xclog::info, "day two");
    xclog::LogTraffic(xclog::cmd, 'I', "command two");
    xclog::RemoveAllSinks();
    zone.reset();
    ASSERT_NE(dayOne, dayTwo);
    EXPECT_THAT(Tails(dir.path() / (dayOne + "_dsp.log")), ElementsAre("<info> day one"));
    EXPECT_THAT(Tails(dir.path() / (dayTwo + "_dsp.log")), ElementsAre("<info> day two"));
    EXPECT_THAT(Tails(dir.path() / (dayOne + "_xdf.log")), ElementsAre("<cmd> [I] command one"));
    EXPECT_THAT(Tails(dir.path() / (dayTwo + "_xdf.log")), ElementsAre("<cmd> [I] command two"));
}

struct ZoneChangeCase {
    const char* from;
    const char* to;
    int hoursAhead;  // of the new zone's local time
};

// Within one second the zone changes: the next line shows the new zone's time, not the
// local time of the second as the old zone had it.
TEST(LogFiles, StampsFollowAChangeOfZoneWithinTheSecond) {
    // "AAA0BBB,0/0,J365/25": daylight time, an hour ahead, all year.
    const ZoneChangeCase cases[] = {
        {"UTC0", "UTC-5", 5},
        {"AAA0", "AAA0BBB,0/0,J365/25", 1},
        {"AAA0BBB,0/0,J365/25", "AAA0", 23},
    };
    for (const ZoneChangeCase& c : cases) {
        TempDir dir;
        std::optional<TzScope> zone;
        zone.emplace(c.from);
        xclog::InitLogSinks(dir.str(), 3);
        xclog::LogTraffic(xclog::cmd, 'I', "before");
        zone.emplace(c.to);
        xclog::LogTraffic(xclog::cmd, 'I', "after");
        xclog::RemoveAllSinks();
        zone.reset();
        // The new zone's day may be another one: every traffic file of the directory.
        std::vector<std::string> lines;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path()))
            for (const std::string& line : Lines(entry.path())) lines.push_back(line);
        ASSERT_EQ(lines.size(), 2u) << c.to;
        std::partition(lines.begin(), lines.end(), [](const std::string& line) { return line.ends_with("before"); });
        // Both in one second, as a rule; a test that straddles one proves nothing.
        if (lines[0].substr(2, 4) != lines[1].substr(2, 4)) continue;
        const int before = std::stoi(lines[0].substr(0, 2));
        const int after = std::stoi(lines[1].substr(0, 2));
        EXPECT_EQ((after - before + 24) % 24, c.hoursAhead) << c.from << " -> " << c.to;
    }
}

TEST(LogFiles, AMissingDirectoryIsMadeAtTheFirstRecord) {
    TempDir dir;
    const fs::path deeper = dir.path() / "made" / "later";
    xclog::InitLogSinks(deeper.string(), 3);
    xclog::Log(xclog::info, "here");
    xclog::RemoveAllSinks();
    EXPECT_THAT(Tails(DspLog(deeper)), ElementsAre("<info> here"));
}

struct FailureCase {
    const char* name;
    void (*prepare)(const fs::path& dir);
    std::errc error;
    const char* what;  // the text before the file name
    bool rootWrites;   // root writes anyway: the case cannot fail as root
};

// An opening that fails (initialisation) answers the system's own cause, with the file.
TEST(LogFiles, AFailureReportsTheSystemsCause) {
    const FailureCase cases[] = {
        {"a directory holds the name", [](const fs::path& d) { fs::create_directory(DspLog(d)); },
         std::errc::is_a_directory, "Failed to open file for writing", false},
        {"a read-only directory",
         [](const fs::path& d) { fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec); },
         std::errc::permission_denied, "Failed to open file for writing", true},
        {"a full disk", [](const fs::path& d) { fs::create_symlink("/dev/full", DspLog(d)); },
         std::errc::no_space_on_device, "Failed to write to file", false},
    };
    for (const FailureCase& c : cases) {
        if (c.rootWrites && geteuid() == 0) continue;
        TempDir dir;
        c.prepare(dir.path());
        xclog::InitLogSinks(dir.str(), 3);
        xclog::Logger logger;
        try {
            const xclog::StrictLogging strict;
            xclog::Write(logger, xclog::info, "Open log");
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), std::make_error_code(c.error)) << c.name;
            EXPECT_EQ(std::string(e.what()), std::string(c.what) + " \"" + DspLog(dir.path()).string() +
                                                 "\": " + std::make_error_code(c.error).message())
                << c.name;
        }
        EXPECT_NO_THROW(xclog::Write(logger, xclog::info, "dropped")) << c.name;
        xclog::RemoveAllSinks();
        fs::permissions(dir.path(), fs::perms::owner_all);
    }
}

// Long records from many threads, each of one letter: every line is one record, whole.
TEST(LogFiles, RecordsOfManyThreadsStayWhole) {
    TempDir dir;
    xclog::InitLogSinks(dir.str(), 3);
    constexpr int kThreads = 8, kRecords = 200;
    constexpr size_t kLength = 10000;  // beyond any stream buffer
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            const std::string text(kLength, static_cast<char>('a' + t));
            for (int i = 0; i < kRecords; ++i) {
                if (i % 2)
                    xclog::Log(xclog::info, text);
                else
                    xclog::LogTraffic(xclog::cmd, 'I', text);
            }
        });
    for (std::thread& th : threads) th.join();
    xclog::RemoveAllSinks();
    std::map<char, int> counts;
    for (const fs::path& file : {DspLog(dir.path()), XdfLog(dir.path())}) {
        const auto lines = Lines(file);
        EXPECT_EQ(lines.size(), size_t(kThreads * kRecords / 2));
        for (const std::string& line : lines) {
            const std::string text = line.substr(line.size() - kLength);
            ASSERT_EQ(text, std::string(kLength, text[0])) << line.substr(0, 80);
            const std::string head = Tail(line.substr(0, line.size() - kLength));
            ASSERT_TRUE(head == "<info> " || head == "<cmd> [I] ") << line.substr(0, 80);
            ++counts[text[0]];
        }
    }
    ASSERT_EQ(counts.size(), size_t(kThreads));
    for (const auto& [letter, count] : counts) EXPECT_EQ(count, kRecords) << letter;
}

// Writers keep logging while the logs are opened and closed under them.
TEST(LogFiles, OpeningAndClosingWhileThreadsLog) {
    TempDir dir;
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&stop, &rounds] {
            while (!stop.load()) {
                xclog::Log(xclog::info, "general record");
                xclog::LogTraffic(xclog::cmd, 'I', "traffic record");
                XCLOG(xclog::debug) << "streamed " << 1;
                ++rounds;
            }
        });
    for (int i = 0; i < 50; ++i) {
        xclog::InitLogSinks(dir.str(), static_cast<uint32_t>(i % 4));
        // Some writing happens while the logs are open.
        const int before = rounds.load();
        EXPECT_TRUE(WaitFor([&] { return rounds.load() >= before + 4; }, std::chrono::seconds(10)));
        xclog::SetSeverityFilter(static_cast<uint32_t>((i + 1) % 4));
        xclog::RemoveAllSinks();
    }
    stop = true;
    for (std::thread& th : writers) th.join();
    for (const fs::path& file : {DspLog(dir.path()), XdfLog(dir.path())}) {
        if (!fs::exists(file)) continue;
        for (const std::string& line : Tails(file))
            EXPECT_THAT(line,
                        ::testing::AnyOf("<info> general record", "<cmd> [I] traffic record", "<debug> streamed 1"));
    }
}

}  // namespace
