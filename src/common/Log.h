#pragma once
// The library's two daily logs, written by a logger of the library's own, so that a
// host program's logging is left as the host set it up.
//
// Everything written through Write, Log or XCLOG goes to "%Y%m%d_dsp.log" in the log
// directory, at every severity. Traffic records (LogTraffic: commands in, results
// out, messages delivered, the version banner) carry a Direction letter and go to
// "%Y%m%d_xdf.log"; the log level thins only those. The day is the local date of the
// record's time stamp: a record written after midnight opens the new day's file. A
// day's file is opened at its first record and continued, never truncated. Texts
// are written as the bytes they hold (Windows-1251), but for a CR or LF, written as
// the two characters \r or \n (a final LF ends the line). Each record is one line
//   hhmmss.uuuuuu [pid] [thread name or id] <severity> [direction] message
// written whole before the call returns. Before the library is initialised, and
// after it is shut down, no log is open and records go nowhere. A record that
// cannot be written is dropped: outside a StrictLogging scope, logging never throws
// a failure of its files at the caller.
//
//   XCLOG(xclog::warning) << "Something odd: " << value;
//   xclog::Log(xclog::error, text);
//   xclog::LogTraffic(xclog::cmd, 'I', commandText);
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qxa {

namespace xclog {

// Stored as a 32-bit value; 2 and 3 both print as "info".
enum SeverityLevel : uint32_t {
    trace = 0,
    debug = 1,
    info = 2,
    info_event = 3,  // delivered messages of kinds 1 to 7
    warning = 4,
    error = 5,
    fatal = 6,
    cmd = 7,      // a command from the client; the version banner
    bad_cmd = 8,  // command text that could not be parsed
    res = 9,      // the result of a command that ran
};

// Writes the severity's name, or its decimal number from 10 on.
std::ostream& SeverityToText(std::ostream& out, SeverityLevel level);
std::ostream& operator<<(std::ostream& out, SeverityLevel level);

// What the application object and the dispatcher write through. Every logger
// reaches the same two files; it holds nothing.
class Logger {};

// Within its scope a record is written before the call returns, and one that
// cannot be written throws at the calling thread (a std::system_error with the
// system's cause), for work whose result is the opening of the logs itself
// (initialisation).
class StrictLogging {
public:
    StrictLogging();
    ~StrictLogging();
    StrictLogging(const StrictLogging&) = delete;
    StrictLogging& operator=(const StrictLogging&) = delete;
};

// Within its scope the records the calling thread writes are collected and queued
// together when the outermost scope ends: the records of one call (a command and
// its result) stay together in the file. A record inside a StrictLogging scope is
// written at once.
class LogBatch {
public:
    LogBatch() noexcept;
    ~LogBatch();
    LogBatch(const LogBatch&) = delete;
    LogBatch& operator=(const LogBatch&) = delete;
};

// One record to the general log.
void Write(Logger& logger, SeverityLevel level, std::string_view text);
void Log(SeverityLevel level, std::string_view text);
// For error paths: a log file that cannot be written must not hide the error being
// reported, so a failure of the log is dropped here.
void WriteQuietly(Logger& logger, SeverityLevel level, std::string_view text) noexcept;
// The same for the library's general log: work that logs its way (a thread, a
// loop, a connection step) goes on its way when the log cannot be written.
void LogQuietly(SeverityLevel level, std::string_view text) noexcept;

// One traffic record with its direction letter: "I" command received, "R" result
// returned, "O" message delivered, "V" version banner.
void LogTraffic(SeverityLevel level, char direction, std::string_view text);
// Whether a traffic record of the level is written now: for texts that cost
// something to build.
bool TrafficLogged(SeverityLevel level) noexcept;

// Severity of the "O" record of a delivered message: info_event for kinds 1 to 7,
// info for any other.
SeverityLevel MessageKindSeverity(uint32_t kind);

// Opens both logs in the directory (Windows-1251) with the traffic filter of the
// level; the files themselves open at their first records. Checks neither the
// directory nor the level.
void InitLogSinks(const std::string& directory, uint32_t level);

// Level 0: traffic records above warning; 1: above info_event; 2: above info;
// 3: all. Any other level changes nothing. General records always pass.
void SetSeverityFilter(uint32_t level);

// Writes what is queued, closes both logs; records go nowhere until InitLogSinks.
void RemoveAllSinks();

// Writes every record queued before the call (or drops it, as the writer would).
void FlushLogs() noexcept;

// The memory the two logs may hold unwritten, and what they hold now.
inline constexpr size_t kQueueBound = 1024 * 1024;
size_t QueuedLogBytes() noexcept;

// One XCLOG statement: the text is built only when the log is open, and written
// when the statement ends.
class Record {
public:
    explicit Record(SeverityLevel level);
    explicit operator bool() const { return m_stream.has_value() && !m_done; }
    std::ostream& Stream() { return *m_stream; }
    void Commit();

private:
    SeverityLevel m_level;
    bool m_done = false;
    std::optional<std::ostringstream> m_stream;
};

struct CleanupFailure {
    std::string text;  // Failed to remove file "<full path>"
    std::error_code error;
};

// Removes the log files ("YYYYMMDD_dsp.log", "_ts.log", "_xdf.log") of the directory
// (Windows-1251) that are older than the lifetime in days; a file exactly as old stays.
// Names whose eight digits are no calendar date are left alone. Throws
// std::invalid_argument when the directory is missing or not a directory. Returns the
// files it could not remove.
std::vector<CleanupFailure> CleanupLogFiles(const std::string& directory, uint16_t lifetimeDays);

// The same with today's date given as days since 1970-01-01 (for tests).
std::vector<CleanupFailure> CleanupLogFiles(const std::string& directory, uint16_t lifetimeDays, int64_t todayDays);

// Today's local date as days since 1970-01-01.
int64_t LocalTodayDays();

}  // namespace xclog

}  // namespace qxa

// A for statement that runs its body once, so that the record is written after the
// whole << chain, and a failure inside StrictLogging reaches the caller.
#define XCLOG(level) \
    for (::qxa::xclog::Record xclogRecord_{(level)}; xclogRecord_; xclogRecord_.Commit()) xclogRecord_.Stream()
