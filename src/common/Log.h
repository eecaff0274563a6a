#pragma once
// The library's two daily logs.
//
// Everything written through sev_logger (or XCLOG) goes to "%Y%m%d_dsp.log" in the
// log directory, at every severity. Traffic records (LogTraffic: commands in, results
// out, messages delivered, the version banner) carry Channel 0 and a Direction letter
// and go to "%Y%m%d_xdf.log"; the log level thins only those. Texts are written as the
// bytes they hold (Windows-1251). Before the library is initialised, and after it is
// shut down, no sink exists and records go nowhere. A record that cannot be written
// is dropped: outside a StrictLogging scope, logging never throws a failure of its
// sinks at the caller.
//
//   XCLOG(xclog::warning) << "Something odd: " << value;
//   xclog::Log(xclog::error, text);
//   xclog::LogTraffic(xclog::cmd, 'I', commandText);
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <boost/log/sources/global_logger_storage.hpp>
#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/sources/severity_logger.hpp>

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

// The multi-thread severity logger: the type of sev_logger and of the application
// object's own logger. Both reach the same sinks.
using Logger = boost::log::sources::severity_logger_mt<SeverityLevel>;

}  // namespace xclog

// The process-wide logger: xclog::sev_logger::get().
namespace xclog {
BOOST_LOG_GLOBAL_LOGGER(sev_logger, Logger)
}

#define XCLOG(level) BOOST_LOG_SEV(::qxa::xclog::sev_logger::get(), (level))

namespace xclog {

// Within its scope a record that cannot be written throws at the calling thread, for
// work whose result is the opening of the logs itself (initialisation).
class StrictLogging {
public:
    StrictLogging();
    ~StrictLogging();
    StrictLogging(const StrictLogging&) = delete;
    StrictLogging& operator=(const StrictLogging&) = delete;
};

// One record through the given logger (sev_logger when none is given).
void Write(Logger& logger, SeverityLevel level, std::string_view text);
void Log(SeverityLevel level, std::string_view text);
// For error paths: a log file that cannot be written must not hide the error being
// reported, so a failure of the logging library is dropped here.
void WriteQuietly(Logger& logger, SeverityLevel level, std::string_view text) noexcept;

// One traffic record: Channel 0 and the direction letter "I" command received,
// "R" result returned, "O" message delivered, "V" version banner.
void LogTraffic(SeverityLevel level, char direction, std::string_view text);

// Severity of the "O" record of a delivered message: info_event for kinds 1 to 7,
// info for any other.
SeverityLevel MessageKindSeverity(uint32_t kind);

// Sets the core filter for the level, adds the traffic sink and then the general sink
// for the directory (Windows-1251), and registers the global attributes. Checks
// neither the directory nor the level.
void InitLogSinks(const std::string& directory, uint32_t level);

// Level 0: traffic records above warning; 1: above info_event; 2: above info;
// 3: all. Any other level changes nothing. Records without a Channel always pass.
void SetSeverityFilter(uint32_t level);

// Closes both log files. The global attributes stay registered.
void RemoveAllSinks();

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
std::vector<CleanupFailure> CleanupLogFiles(const std::string& directory, uint16_t lifetimeDays,
                                            int64_t todayDays);

// Today's local date as days since 1970-01-01.
int64_t LocalTodayDays();

}  // namespace xclog

}  // namespace qxa
