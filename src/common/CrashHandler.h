#pragma once
// The crash handler: when the process dies of a fatal signal, a report is written
// next to the host's executable, "<exe>-YYMMDD-HHMMSS.crash" (the time of the
// installation), and the signal then takes its course: the host's own handler
// runs, or the default action ends the process. The notifier may refuse a report
// (the throttle) and hears each outcome. Everything that runs at crash time is
// async-signal-safe.
#include <array>
#include <cstdint>

#include "common/FileLogger.h"
#include "platform/FatalSignal.h"

namespace qxa {

namespace Minidump {

class INotifier {
public:
    virtual ~INotifier() = default;
    // 1 written, 0 the writing failed, -1 the file was not created. Called inside
    // the signal handler: async-signal-safe work only.
    virtual void OnDumpWritten(const char* path, int32_t status) = 0;
    // The faulting instruction's address; false: no report. Inside the handler too.
    virtual bool ShouldWriteDump(uint64_t address) = 0;
};

inline constexpr std::size_t kPathMax = 259;
inline constexpr std::size_t kTagMax = 127;
inline constexpr const char* kReportExtension = ".crash";

// 1 installed; 0 not, a debugger is attached; -1 the directory is unusable; -2 the
// system refused the handler of a fatal signal (no report is written then). A
// directory names where the report goes instead of the executable's folder.
// `patchImports` is accepted and has no effect: the host's imports are never
// rewritten, so a handler the host installs is its own.
int32_t InitCrashHandler(const char* directory, filelog::ILogger* logTarget, bool patchImports, uint32_t dumpType);
void SetDumpNotifier(INotifier* notifier);

// The handler's work for one fatal signal: the report, or none when refused.
// Always 1.
int32_t CrashFilter(int signal, siginfo_t* info, void* context) noexcept;
int32_t WriteCrashDump(int signal, siginfo_t* info, void* context) noexcept;

// What a host gets back when it asks for its own crash filter through this
// module: a note at level 8, nothing installed, and the handler's own filter.
using CrashFilterFn = int32_t (*)(int, siginfo_t*, void*) noexcept;
CrashFilterFn DummySetUnhandledExceptionFilter(CrashFilterFn filter);

// The handler's messages (printf rules, at most 511 characters): to the log
// target, or without one to the standard error (levels up to 5) or output, and
// nowhere while a notifier is set. The length written, -1 on a format failure.
[[gnu::format(printf, 2, 3)]] int32_t CrashLog(int32_t level, const char* format, ...);
// The twin of CrashLog for the messages of the import-table tools, with a target of
// its own: a logger, null for the console (as CrashLog), or the value 1 for nowhere.
[[gnu::format(printf, 2, 3)]] int32_t PeToolLog(int32_t level, const char* format, ...);
void SetPeToolLogTarget(filelog::ILogger* logger);

const char* GetDumpFileName();
// A path (at most 259 characters), or, without one, a new name in the same folder:
// "-" tag "[" counter "]-" YYMMDD-HHMMSS and the extension.
void SetDumpFileName(const char* path);
void SetDumpTag(const char* tag);
void SetCrashLogTarget(filelog::ILogger* logger);
void SilenceCrashLog();

// The file name the installation makes from the executable's path and the local time.
void BuildDumpPath(const char* executable, const char* tag, const std::tm& localTime, char (&out)[kPathMax + 1]);

}  // namespace Minidump

// At most one report per faulting address within 30 000 ms: a fixed table, so that
// it can be asked inside a signal handler.
class DumpThrottle {
public:
    static constexpr uint32_t kWindowMs = 30000;
    static constexpr std::size_t kEntries = 64;
    bool Allow(uint64_t address, uint32_t nowMs) noexcept;

private:
    struct Entry {
        uint64_t address = 0;
        uint32_t tick = 0;
        bool used = false;
    };
    std::array<Entry, kEntries> m_entries{};
    std::size_t m_next = 0;
};

}  // namespace qxa
