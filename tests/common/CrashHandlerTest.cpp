// The crash handler's pieces that need no crash: the report's name, the throttle,
// the renaming, where its messages go, and the answer of an installation the
// system refused.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "common/CrashHandler.h"

using namespace qxa;

namespace {

std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(DumpPath, IsTheExecutablesNameAndTheInstallationTime) {
    struct Case {
        const char* exe;
        const char* tag;
        const char* path;
    };
    const std::tm when = At(2024, 3, 15, 9, 30, 5);
    for (const Case& c : {Case{"/opt/trader/terminal.bin", "", "/opt/trader/terminal-240315-093005.crash"},
                          Case{"/opt/trader/terminal", "", "/opt/trader/terminal-240315-093005.crash"},
                          Case{"/opt/trader/.hidden", "", "/opt/trader/.hidden-240315-093005.crash"},
                          Case{"/opt/trader/a.b.c", "night", "/opt/trader/a.b-night-240315-093005.crash"},
                          Case{"/opt//trader/x", "", "/opt/trader/x-240315-093005.crash"}}) {
        char out[Minidump::kPathMax + 1];
        Minidump::BuildDumpPath(c.exe, c.tag, when, out);
        EXPECT_STREQ(out, c.path) << c.exe;
    }
    char unknown[Minidump::kPathMax + 1];
    Minidump::BuildDumpPath("", "", when, unknown);
    EXPECT_NE(std::string(unknown).find("/minidump-240315-093005.crash"), std::string::npos) << unknown;
}

TEST(DumpThrottle, OneReportPerAddressWithin30Seconds) {
    DumpThrottle throttle;
    EXPECT_TRUE(throttle.Allow(0x1000, 100000));
    EXPECT_FALSE(throttle.Allow(0x1000, 110000));  // 10 s later
    EXPECT_TRUE(throttle.Allow(0x2000, 110000));   // another address on its own
    EXPECT_FALSE(throttle.Allow(0x1000, 130000));  // the refusal kept the first tick: 30 s exactly
    EXPECT_TRUE(throttle.Allow(0x1000, 130001));
    EXPECT_TRUE(throttle.Allow(0x3000, 0xFFFFF000u));
    EXPECT_FALSE(throttle.Allow(0x3000, 0x00001000u));  // across the wrap of the tick count: 8 s
    EXPECT_TRUE(throttle.Allow(0x3000, 0x00010000u));   // 69 s
}

class RecordingLogger : public filelog::ILogger {
public:
    bool Log(uint32_t level, const char* text, int32_t) override {
        lines.push_back(std::to_string(level) + " " + text);
        return true;
    }
    bool Printf(uint32_t, const char*, ...) override { return true; }
    bool VPrintf(uint32_t, const char*, va_list) override { return true; }
    int32_t SetFileLevel(int32_t) override { return 0; }
    int32_t SetConsoleLevel(int32_t) override { return 0; }
    bool Dump(const char*, const void*, uint32_t, uint32_t, uint32_t, uint32_t) override { return true; }
    void SetSink(filelog::ILogSink*) override {}
    std::vector<std::string> lines;
};

class SilentNotifier : public Minidump::INotifier {
public:
    void OnDumpWritten(const char*, int32_t) override {}
    bool ShouldWriteDump(uint64_t) override { return true; }
};

TEST(CrashLog, GoesToTheTargetOrNowhere) {
    RecordingLogger logger;
    Minidump::SetCrashLogTarget(&logger);
    EXPECT_EQ(Minidump::CrashLog(3, "InitCrashHandler: '%s' is not a directory", "/x"), 41);
    const Minidump::CrashFilterFn filter = Minidump::DummySetUnhandledExceptionFilter(nullptr);
    EXPECT_EQ(filter, &Minidump::CrashFilter);
    ASSERT_EQ(logger.lines.size(), 2u);
    EXPECT_EQ(logger.lines[0], "3 InitCrashHandler: '/x' is not a directory");
    EXPECT_EQ(logger.lines[1].rfind("8 dummy SetUnhandledExceptionFilter(", 0), 0u) << logger.lines[1];

    Minidump::SilenceCrashLog();
    EXPECT_EQ(Minidump::CrashLog(8, "note"), 4);
    EXPECT_EQ(logger.lines.size(), 2u);

    // Without a target, a registered notifier keeps the messages off the console.
    Minidump::SetCrashLogTarget(nullptr);
    SilentNotifier notifier;
    Minidump::SetDumpNotifier(&notifier);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Minidump::CrashLog(8, "quiet");
    Minidump::SetDumpNotifier(nullptr);
    Minidump::CrashLog(8, "to the output");
    Minidump::CrashLog(3, "to the error stream");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to the output\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to the error stream\r\n");
}

// The import-table tools' messages: CrashLog's rules with a target of their own.
TEST(PeToolLog, GoesToItsOwnTargetOrNowhere) {
    RecordingLogger tools;
    RecordingLogger crash;
    Minidump::SetPeToolLogTarget(&tools);
    Minidump::SetCrashLogTarget(&crash);
    EXPECT_EQ(Minidump::PeToolLog(3, "Can't load DLL: %s", "libx.so"), 23);
    EXPECT_EQ(Minidump::CrashLog(3, "crash"), 5);
    // At most 511 characters are kept; the answer is the whole length.
    EXPECT_EQ(Minidump::PeToolLog(1, "%s", std::string(600, 'y').c_str()), 600);
    EXPECT_EQ(tools.lines, (std::vector<std::string>{"3 Can't load DLL: libx.so", "1 " + std::string(511, 'y')}));
    EXPECT_EQ(crash.lines, std::vector<std::string>{"3 crash"});

    // The value 1 silences it alone.
    Minidump::SetPeToolLogTarget(reinterpret_cast<filelog::ILogger*>(uintptr_t{1}));
    EXPECT_EQ(Minidump::PeToolLog(8, "Invalid delay load attribute(s)"), 31);
    EXPECT_EQ(Minidump::CrashLog(8, "heard"), 5);
    EXPECT_EQ(tools.lines.size(), 2u);
    EXPECT_EQ(crash.lines.back(), "8 heard");

    // Without a target: the console by level, nothing while a notifier is set.
    Minidump::SetCrashLogTarget(nullptr);
    Minidump::SetPeToolLogTarget(nullptr);
    SilentNotifier notifier;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Minidump::SetDumpNotifier(&notifier);
    Minidump::PeToolLog(3, "quiet");
    Minidump::SetDumpNotifier(nullptr);
    Minidump::PeToolLog(5, "Can't load Function: %s from DLL: %s", "f", "libx.so");
    Minidump::PeToolLog(6, "note");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "note\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't load Function: f from DLL: libx.so\r\n");
}

TEST(DumpFileName, ARenameKeepsTheFolderAndCountsUp) {
    Minidump::SetDumpFileName("/var/crash/host-240315-093005.crash");
    EXPECT_STREQ(Minidump::GetDumpFileName(), "/var/crash/host-240315-093005.crash");
    Minidump::SetDumpTag("t");
    Minidump::SetDumpFileName(nullptr);
    const std::string first = Minidump::GetDumpFileName();
    EXPECT_EQ(first.rfind("/var/crash/host-t[1]-", 0), 0u) << first;
    EXPECT_EQ(first.size(), std::string("/var/crash/host-t[1]-240315-093005.crash").size()) << first;
    Minidump::SetDumpFileName(nullptr);
    EXPECT_EQ(std::string(Minidump::GetDumpFileName()).rfind("/var/crash/host-t[2]-", 0), 0u);
    Minidump::SetDumpFileName("/var/crash/nodash");
    Minidump::SetDumpFileName(nullptr);
    EXPECT_EQ(std::string(Minidump::GetDumpFileName()).rfind("./minidump-t[3]-", 0), 0u) << Minidump::GetDumpFileName();
    Minidump::SetDumpTag(std::string(200, 'x').c_str());
    Minidump::SetDumpFileName(nullptr);
    EXPECT_NE(std::string(Minidump::GetDumpFileName()).find(std::string(127, 'x') + "[4]-"), std::string::npos);
}

// From here on the system refuses every change of the action of `signal` (EPERM),
// as a sandbox of the host's may.
bool RefuseSignalAction(int signal) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_rt_sigaction, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(signal), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Each in a process of its own: the installation is process-wide.
TEST(InitCrashHandler, AnswersAFailureWhenTheSystemRefusesTheHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!RefuseSignalAction(SIGSEGV)) std::_Exit(99);
            RecordingLogger logger;
            const int32_t result = Minidump::InitCrashHandler(nullptr, &logger, true, 0);
            // Tried again, it is refused again: the other signals' handlers, in place
            // since the first try, do not make it an installation.
            const int32_t again = Minidump::InitCrashHandler(nullptr, &logger, true, 0);
            const bool logged = logger.lines == std::vector<std::string>(2, "3 InitCrashHandler: sigaction() failed");
            std::_Exit(logged && again == result ? 10 - result : 98);
        },
        ::testing::ExitedWithCode(12), "");
    EXPECT_EXIT(
        {
            RecordingLogger logger;
            const int32_t result = Minidump::InitCrashHandler(nullptr, &logger, true, 0);
            std::_Exit(logger.lines.size() == 1 && logger.lines[0].rfind("8 InitCrashHandler: /", 0) == 0 ? 10 - result
                                                                                                          : 98);
        },
        ::testing::ExitedWithCode(9), "");
}

}  // namespace
