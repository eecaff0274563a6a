#include "common/Log.h"


#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <stdexcept>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/log/attributes/clock.hpp>
#include <boost/log/attributes/constant.hpp>
#include <boost/log/attributes/function.hpp>
#include <boost/log/core.hpp>
#include <boost/log/expressions/message.hpp>
#include <boost/log/keywords/auto_flush.hpp>
#include <boost/log/keywords/channel.hpp>
#include <boost/log/keywords/file_name.hpp>
#include <boost/log/keywords/open_mode.hpp>
#include <boost/log/keywords/time_based_rotation.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_file_backend.hpp>
#include <boost/log/sources/severity_channel_logger.hpp>
#include <boost/log/utility/value_ref.hpp>
#include <boost/make_shared.hpp>

#include "platform/Cp1251Literal.h"
#include "platform/FsPath.h"
#include "platform/ThreadId.h"
#include "platform/ThreadName.h"

namespace qxa {

namespace logging = boost::log;
namespace attrs = boost::log::attributes;
namespace sinks = boost::log::sinks;
namespace keywords = boost::log::keywords;

using namespace platform::literals;

namespace xclog {

namespace {

// Without any sink the logging core writes to the console; records must go nowhere
// while no log is open, so the core is switched off until the sinks exist.
void DisableUntilSinksExist() { logging::core::get()->set_logging_enabled(false); }

// Depth of the StrictLogging scopes of the calling thread.
thread_local int t_strictLogging = 0;

// A log file that cannot be written (a full disk, a removed directory) must not fail
// the work being logged: a command that ran, a delivery, a shutdown. The core drops
// the failures of its filters and sinks, except inside a StrictLogging scope, where
// the failure is passed on to the caller.
void MakeLogFailuresQuiet() {
    logging::core::get()->set_exception_handler([] {
        if (t_strictLogging > 0) throw;
    });
}

}  // namespace

BOOST_LOG_GLOBAL_LOGGER_INIT(sev_logger, Logger) {
    MakeLogFailuresQuiet();
    DisableUntilSinksExist();
    return Logger();
}

namespace {

// Traffic records are told apart from all others by this attribute alone.
constexpr const char* kChannel = "Channel";
constexpr uint32_t kTrafficChannel = 0;

using TrafficLogger = boost::log::sources::severity_channel_logger<SeverityLevel, uint32_t>;
using FileSink = sinks::synchronous_sink<sinks::text_file_backend>;

uint32_t ProcessIdOnce() {
    static const uint32_t pid = platform::CurrentProcessId();
    return pid;
}

void AppendPadded(std::string& line, uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04u", value);
    line += buf;
}

// hhmmss.uuuuuu [pid] [thread name or id] <severity> [direction] message
void FormatLine(const logging::record_view& rec, logging::formatting_ostream& out) {
    std::string line;
    line.reserve(64);
    if (auto ts = logging::extract<boost::posix_time::ptime>("TimeStamp", rec)) {
        const auto tod = ts->time_of_day();
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d%02d%02d.%06d", static_cast<int>(tod.hours()),
                      static_cast<int>(tod.minutes()), static_cast<int>(tod.seconds()),
                      static_cast<int>(tod.total_microseconds() % 1000000));
        line += buf;
    }
    line += " [";
    if (auto pid = logging::extract<uint32_t>("ProcessId", rec)) AppendPadded(line, *pid);
    line += "] [";
    // The name points into the writing thread's slot: sinks are synchronous, so the
    // record is formatted on that thread while the name is alive.
    auto name = logging::extract<const char*>("ThreadName", rec);
    if (name && *name) {
        line += *name;
    } else if (auto tid = logging::extract<uint32_t>("ThreadId", rec)) {
        AppendPadded(line, *tid);
    }
    line += "] <";
    out << line;
    if (auto sev = logging::extract<SeverityLevel>("Severity", rec)) out << *sev;
    out << '>';
    if (auto dir = logging::extract<char>("Direction", rec)) out << " [" << *dir << ']';
    out << ' ';
    if (auto msg = logging::extract<std::string>("Message", rec)) out << *msg;
}

bool HasNoChannel(const logging::attribute_value_set& values) {
    return values.find(kChannel) == values.end();
}

bool IsTrafficChannel(const logging::attribute_value_set& values) {
    auto channel = logging::extract<uint32_t>(kChannel, values);
    return channel && *channel == kTrafficChannel;
}

boost::shared_ptr<FileSink> MakeFileSink(const std::filesystem::path& directory, const char* pattern) {
    auto backend = boost::make_shared<sinks::text_file_backend>(
        keywords::file_name = (directory / pattern).native(),
        // Continue the day's file after a restart, never truncate it.
        keywords::open_mode = std::ios_base::out | std::ios_base::app,
        keywords::time_based_rotation = sinks::file::rotation_at_time_point(0, 0, 0),
        keywords::auto_flush = true);
    auto sink = boost::make_shared<FileSink>(backend);
    sink->set_formatter(&FormatLine);
    return sink;
}

void RegisterGlobalAttributes() {
    auto core = logging::core::get();
    // add_global_attribute keeps an attribute already registered by an earlier opening.
    core->add_global_attribute("TimeStamp", attrs::local_clock());
    core->add_global_attribute("ThreadId", attrs::make_function(&platform::CurrentThreadId));
    core->add_global_attribute("ProcessId", attrs::constant<uint32_t>(ProcessIdOnce()));
    core->add_global_attribute("ThreadName", attrs::make_function(&platform::CurrentThreadName));
}

// Valid calendar dates of the range the date library accepts; anything else is no date.
bool DaysFromDigits(const std::string& digits, int64_t& days) {
    const int y = std::stoi(digits.substr(0, 4));
    const unsigned m = static_cast<unsigned>(std::stoi(digits.substr(4, 2)));
    const unsigned d = static_cast<unsigned>(std::stoi(digits.substr(6, 2)));
    if (y < 1400 || y > 9999) return false;
    const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
    if (!ymd.ok()) return false;
    days = std::chrono::sys_days(ymd).time_since_epoch().count();
    return true;
}

std::vector<CleanupFailure> Cleanup(const std::string& directory, uint16_t lifetimeDays,
                                    const std::function<int64_t()>& today) {
    namespace fs = std::filesystem;
    const fs::path dir = platform::PathFromCp1251(directory);
    std::error_code ec;
    const fs::file_status st = fs::status(dir, ec);
    if (!fs::exists(st)) throw std::invalid_argument(std::string(u8"Указанный путь не существует"_w1251));
    if (!fs::is_directory(st))
        throw std::invalid_argument(std::string(u8"Указанный путь не является директорией"_w1251));

    static const std::regex pattern("([0-9]{8})_(?:dsp|ts|xdf)\\.log", std::regex::ECMAScript);
    std::vector<CleanupFailure> failures;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;  // follows links
        const std::string name = entry.path().filename().native();
        std::smatch match;
        if (!std::regex_match(name, match, pattern)) continue;
        int64_t fileDays = 0;
        // A stray name such as 20241399_dsp.log is not a log of ours: leave it.
        if (!DaysFromDigits(match[1].str(), fileDays)) continue;
        const int64_t age = today() - fileDays;
        if (age <= lifetimeDays) continue;
        std::error_code removeError;
        if (!fs::remove(entry.path(), removeError) || removeError) {
            if (!removeError) removeError = std::make_error_code(std::errc::no_such_file_or_directory);
            failures.push_back({"Failed to remove file \"" + platform::PathToCp1251(entry.path()) + "\"", removeError});
        }
    }
    return failures;
}

}  // namespace

std::ostream& SeverityToText(std::ostream& out, SeverityLevel level) {
    static const char* const names[] = {"trace", "debug",   "info",    "info", "warning",
                                        "error", "fatal",   "cmd",     "bad_cmd", "res"};
    const uint32_t value = static_cast<uint32_t>(level);
    if (value < std::size(names)) return out << names[value];
    return out << value;
}

std::ostream& operator<<(std::ostream& out, SeverityLevel level) { return SeverityToText(out, level); }

void Write(Logger& logger, SeverityLevel level, std::string_view text) {
    BOOST_LOG_SEV(logger, level) << text;
}

StrictLogging::StrictLogging() { ++t_strictLogging; }
StrictLogging::~StrictLogging() { --t_strictLogging; }

void Log(SeverityLevel level, std::string_view text) { Write(sev_logger::get(), level, text); }

void WriteQuietly(Logger& logger, SeverityLevel level, std::string_view text) noexcept {
    try {
        Write(logger, level, text);
    } catch (...) {
    }
}

void LogTraffic(SeverityLevel level, char direction, std::string_view text) {
    sev_logger::get();  // the core stays switched off until a log is open
    // Made for this one record: the direction belongs to it alone.
    TrafficLogger logger(keywords::channel = kTrafficChannel);
    logger.add_attribute("Direction", attrs::constant<char>(direction));
    BOOST_LOG_SEV(logger, level) << text;
}

SeverityLevel MessageKindSeverity(uint32_t kind) { return kind >= 1 && kind <= 7 ? info_event : info; }

void SetSeverityFilter(uint32_t level) {
    static const uint32_t thresholds[] = {warning, info_event, info};
    auto core = logging::core::get();
    if (level == 3) {
        core->reset_filter();
        return;
    }
    if (level > 3) return;
    const uint32_t threshold = thresholds[level];
    core->set_filter([threshold](const logging::attribute_value_set& values) {
        if (HasNoChannel(values)) return true;
        auto sev = logging::extract<SeverityLevel>("Severity", values);
        return sev && static_cast<uint32_t>(*sev) > threshold;
    });
}

void InitLogSinks(const std::string& directory, uint32_t level) {
    sev_logger::get();  // made first: making it switches the core off
    SetSeverityFilter(level);
    const std::filesystem::path dir = platform::PathFromCp1251(directory);
    auto core = logging::core::get();

    auto traffic = MakeFileSink(dir, "%Y%m%d_xdf.log");
    traffic->set_filter(&IsTrafficChannel);
    core->add_sink(traffic);

    auto general = MakeFileSink(dir, "%Y%m%d_dsp.log");
    general->set_filter(&HasNoChannel);
    core->add_sink(general);

    RegisterGlobalAttributes();
    core->set_logging_enabled(true);
}

void RemoveAllSinks() {
    auto core = logging::core::get();
    DisableUntilSinksExist();
    core->flush();
    core->remove_all_sinks();
}

int64_t LocalTodayDays() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::chrono::year_month_day ymd{std::chrono::year(local.tm_year + 1900),
                                          std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                          std::chrono::day(static_cast<unsigned>(local.tm_mday))};
    return std::chrono::sys_days(ymd).time_since_epoch().count();
}

std::vector<CleanupFailure> CleanupLogFiles(const std::string& directory, uint16_t lifetimeDays) {
    return Cleanup(directory, lifetimeDays, &LocalTodayDays);
}

std::vector<CleanupFailure> CleanupLogFiles(const std::string& directory, uint16_t lifetimeDays,
                                            int64_t todayDays) {
    return Cleanup(directory, lifetimeDays, [todayDays] { return todayDays; });
}

}  // namespace xclog

}  // namespace qxa
