#include "common/CrashHandler.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "common/Version.h"
#include "platform/CrashReport.h"
#include "platform/Debugger.h"
#include "platform/FatalSignal.h"

namespace qxa {

namespace Minidump {

namespace {

constexpr std::size_t kLogBuffer = 512;

// The silent marker of the log target.
filelog::ILogger* const kSilent = reinterpret_cast<filelog::ILogger*>(uintptr_t{1});

// The handler's state: written at installation and by the module's setters,
// read inside the signal handler without a lock.
char g_dumpPath[kPathMax + 1] = {};
char g_dumpTag[kTagMax + 1] = {};
std::atomic<uint32_t> g_dumpType{0};
std::atomic<filelog::ILogger*> g_logTarget{nullptr};
std::atomic<filelog::ILogger*> g_peToolLogTarget{nullptr};
std::atomic<INotifier*> g_notifier{nullptr};
std::atomic<bool> g_writerReady{false};
std::atomic<bool> g_stackOverflow{false};
std::atomic<uint32_t> g_renameCounter{0};

void CopyText(char* out, std::size_t max, const char* text) {
    const std::size_t n = text ? strnlen(text, max) : 0;
    std::memcpy(out, text ? text : "", n);
    out[n] = '\0';
}

std::tm LocalNow() {
    const time_t now = time(nullptr);
    std::tm t{};
    if (!localtime_r(&now, &t)) t = std::tm{};
    return t;
}

void Stamp(const std::tm& t, char (&out)[64]) {
    std::snprintf(out, sizeof out, "%02d%02d%02d-%02d%02d%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec);
}

// A crash-time message: built without allocation and written with write(2). A log
// target gets nothing here: its logger allocates and locks, which a signal
// handler must not; the target hears the installation's messages only.
void CrashTimeLog(int32_t level, const platform::SafeText& text) noexcept {
    if (g_logTarget.load() || g_notifier.load()) return;
    const int fd = level <= 5 ? 2 : 1;
    platform::SafeWrite(fd, text.Text(), text.Size());
    platform::SafeWrite(fd, "\r\n", 2);
}

// The report under the name made from the executable, in another folder.
void MoveToFolder(const std::string& folder, char (&path)[kPathMax + 1]) {
    const char* slash = std::strrchr(path, '/');
    const std::string joined = folder + (slash ? slash + 1 : path);
    CopyText(path, kPathMax, joined.c_str());
}

void Hook(int signal, siginfo_t* info, void* context) noexcept { CrashFilter(signal, info, context); }

}  // namespace

void BuildDumpPath(const char* executable, const char* tag, const std::tm& localTime, char (&out)[kPathMax + 1]) {
    std::string exe = executable && *executable ? executable : "./minidump";
    const std::size_t slash = exe.rfind('/');
    std::string dir = slash == std::string::npos ? "." : exe.substr(0, slash);
    std::string name = slash == std::string::npos ? exe : exe.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0) name.resize(dot);
    name += "-";
    if (tag && *tag) name += std::string(tag) + "-";
    char stamp[64];
    Stamp(localTime, stamp);
    name += stamp;
    name += kReportExtension;
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(dir) / name, ec);
    const std::string text = ec ? dir + "/" + name : full.lexically_normal().string();
    CopyText(out, kPathMax, text.c_str());
}

int32_t InitCrashHandler(const char* directory, filelog::ILogger* logTarget, bool /*patchImports*/, uint32_t dumpType) {
    g_writerReady.store(false);
    g_logTarget.store(logTarget);
    g_dumpType.store(dumpType);
    char exe[kPathMax + 1];
    platform::ExecutablePath(exe, sizeof exe);
    BuildDumpPath(exe, g_dumpTag, LocalNow(), g_dumpPath);
    if (directory && *directory) {
        std::error_code ec;
        if (std::filesystem::is_directory(directory, ec)) {
            // Its folder part: up to its last separator, or all of it when it ends with one.
            const std::string given = directory;
            std::string part = given.back() == '/' ? given : given.substr(0, given.rfind('/') + 1);
            if (part.empty()) part = "./";
            if (!std::filesystem::is_directory(part, ec)) {
                CrashLog(3, "InitCrashHandler: '%s' is not a directory", directory);
                return -1;
            }
            MoveToFolder(part, g_dumpPath);
        }
    }
    g_writerReady.store(true);
    if (platform::IsDebuggerAttached()) {
        CrashLog(8, "InitCrashHandler: not installed -- program debugged");
        return 0;
    }
    platform::PrepareCrashBacktrace();
    if (!platform::SetCrashReportHook(&Hook)) {
        // Half a handler would write reports for some signals and not others: none.
        platform::SetCrashReportHook(nullptr);
        CrashLog(3, "InitCrashHandler: sigaction() failed");
        return -2;
    }
    CrashLog(8, "InitCrashHandler: %s", g_dumpPath);
    return 1;
}

void SetDumpNotifier(INotifier* notifier) { g_notifier.store(notifier); }

int32_t CrashFilter(int signal, siginfo_t* info, void* context) noexcept {
    // On this platform the handler already runs on the alternate stack: an
    // overflowed thread is reported from there, with no thread of its own.
    g_stackOverflow.store(platform::IsStackOverflow(signal, info, context));
    return WriteCrashDump(signal, info, context);
}

int32_t WriteCrashDump(int signal, siginfo_t* info, void* context) noexcept {
    INotifier* notifier = g_notifier.load();
    const bool overflow = g_stackOverflow.load();
    if (notifier && !overflow && !notifier->ShouldWriteDump(platform::FaultingInstruction(context))) return 1;
    platform::SafeText text;
    if (overflow) CrashTimeLog(1, text.Add("Stack overflow exception"));
    if (!g_writerReady.load()) {
        text.Clear();
        CrashTimeLog(1, text.Add("Minidump unavailable or CrashHandler wasn't initialized"));
        return 1;
    }
    int error = 0;
    const int32_t result = platform::WriteCrashReport(g_dumpPath, signal, info, context, kFullVersion.data(), &error);
    text.Clear();
    if (result < 0) {
        CrashTimeLog(1, text.Add("Can not create mini-dump file: ").Add(g_dumpPath).Add(", err=").Dec(error));
        if (notifier) notifier->OnDumpWritten(g_dumpPath, -1);
        return 1;
    }
    CrashTimeLog(1, text.Add("Crash... mini-dump(").Add(g_dumpPath).Add(") = ").Dec(result));
    if (notifier) notifier->OnDumpWritten(g_dumpPath, result == 1 ? 1 : 0);
    return 1;
}

CrashFilterFn DummySetUnhandledExceptionFilter(CrashFilterFn filter) {
    CrashLog(8, "dummy SetUnhandledExceptionFilter(%p)", reinterpret_cast<void*>(filter));
    return &CrashFilter;
}

namespace {

// CrashLog's rules, for either module's target.
[[gnu::format(printf, 3, 0)]] int32_t LogToTarget(filelog::ILogger* target, int32_t level, const char* format,
                                                  va_list arguments) {
    if (!format) return -1;
    char buffer[kLogBuffer];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    if (n < 0) return -1;
    if (target == kSilent) return n;
    if (target) {
        target->Log(static_cast<uint32_t>(level), buffer, -1);
        return n;
    }
    if (g_notifier.load()) return n;
    std::FILE* out = level <= 5 ? stderr : stdout;
    std::fputs(buffer, out);
    std::fputs("\r\n", out);
    std::fflush(out);
    return n;
}

}  // namespace

int32_t CrashLog(int32_t level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int32_t n = LogToTarget(g_logTarget.load(), level, format, arguments);
    va_end(arguments);
    return n;
}

int32_t PeToolLog(int32_t level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int32_t n = LogToTarget(g_peToolLogTarget.load(), level, format, arguments);
    va_end(arguments);
    return n;
}

void SetPeToolLogTarget(filelog::ILogger* logger) { g_peToolLogTarget.store(logger); }

const char* GetDumpFileName() { return g_dumpPath; }

void SetDumpFileName(const char* path) {
    if (path) {
        CopyText(g_dumpPath, kPathMax, path);
        return;
    }
    const uint32_t counter = g_renameCounter.fetch_add(1) + 1;
    std::string current = g_dumpPath;
    const std::size_t slash = current.rfind('/');
    const std::size_t dash = current.find('-', slash == std::string::npos ? 0 : slash);
    if (dash == std::string::npos)
        current = "./minidump-";
    else
        current.resize(dash + 1);
    char stamp[64];
    Stamp(LocalNow(), stamp);
    current.pop_back();
    current += std::string("-") + g_dumpTag + "[" + std::to_string(counter) + "]-" + stamp + kReportExtension;
    CopyText(g_dumpPath, kPathMax, current.c_str());
}

void SetDumpTag(const char* tag) { CopyText(g_dumpTag, kTagMax, tag); }

void SetCrashLogTarget(filelog::ILogger* logger) { g_logTarget.store(logger); }

void SilenceCrashLog() { g_logTarget.store(kSilent); }

}  // namespace Minidump

bool DumpThrottle::Allow(uint64_t address, uint32_t nowMs) noexcept {
    for (Entry& e : m_entries) {
        if (!e.used || e.address != address) continue;
        if (static_cast<uint32_t>(nowMs - e.tick) <= kWindowMs) return false;
        e.tick = nowMs;
        return true;
    }
    Entry& slot = m_entries[m_next];
    m_next = (m_next + 1) % kEntries;
    slot = Entry{address, nowMs, true};
    return true;
}

}  // namespace qxa
