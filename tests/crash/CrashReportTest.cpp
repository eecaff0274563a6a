// The crash handler end to end: a host that loads the library, initialises it and
// crashes leaves one report named after it in its folder, its log lines stay, a
// second crash at one place within 30 s leaves none, the host's own handler still
// runs and the library goes on logging after it recovered, and use_minidump="false"
// leaves nothing. The host runs from a copy in a folder of its own, where its
// report goes.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/LogFiles.h"

using namespace testsupport;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct HostRun {
    int status = 0;
    std::string output;
};

class CrashReport : public ::testing::Test {
protected:
    void SetUp() override {
        // The sanitizers own the fatal signals of the processes they watch.
        if (kSanitized) GTEST_SKIP() << "the sanitizers handle fatal signals themselves";
        fs::create_directories(logs);
        fs::copy_file(QXA_BINARY_DIR "/qxa_crash_host", host);
    }

    HostRun Start(const std::string& mode) {
        HostRun run;
        const std::string command = host.string() + " " + mode + " " + logs.string() + " 2>/dev/null";
        FILE* p = popen(command.c_str(), "r");
        if (!p) return run;
        char line[512];
        while (std::fgets(line, sizeof line, p)) run.output += line;
        run.status = pclose(p);
        return run;
    }

    std::vector<fs::path> Reports() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().extension() == ".crash") found.push_back(entry.path());
        return found;
    }

    TempDir dir;
    fs::path logs = dir.path() / "logs";
    fs::path host = dir.path() / "crash_host.bin";
};

bool DiedOf(int status, int signal) {
    // popen runs the host under a shell, which reports a signal as 128 + its number.
    return WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal;
}

TEST_F(CrashReport, ACrashLeavesOneReportNamedAfterTheHostAndTheLogKeepsItsLines) {
    struct Case {
        const char* mode;
        int signal;
        const char* says;
    };
    for (const Case& c : {Case{"segv", SIGSEGV, "Signal: 11 (SIGSEGV)"}, Case{"overflow", SIGSEGV, "Stack overflow"},
                          Case{"abort", SIGABRT, "Signal: 6 (SIGABRT)"}}) {
        for (const fs::path& old : Reports()) fs::remove(old);
        const HostRun run = Start(c.mode);
        EXPECT_TRUE(DiedOf(run.status, c.signal)) << c.mode << ": " << run.status;
        const std::vector<fs::path> reports = Reports();
        ASSERT_EQ(reports.size(), 1u) << c.mode;
        const std::string name = reports[0].filename().string();
        // crash_host-YYMMDD-HHMMSS.crash: the executable's name without its extension.
        EXPECT_EQ(name.rfind("crash_host-", 0), 0u) << name;
        EXPECT_EQ(name.size(), std::string("crash_host-240315-093005.crash").size()) << name;
        const std::string report = ReadRaw(reports[0]);
        EXPECT_NE(report.find(c.says), std::string::npos) << c.mode << "\n" << report.substr(0, 400);
        for (const char* part : {"Registers:", "Backtrace:", "Modules:", "Version: "})
            EXPECT_NE(report.find(part), std::string::npos) << c.mode << ": " << part;
        EXPECT_NE(report.find("crash_host.bin"), std::string::npos) << "the host among the modules";
        bool logged = false;
        for (const std::string& line : Lines(XdfLog(logs)))
            if (line.find("get_connector_version") != std::string::npos) logged = true;
        EXPECT_TRUE(logged) << c.mode;
    }
}

TEST_F(CrashReport, TheSamePlaceTwiceWithin30SecondsIsReportedOnceAndTheHostsHandlerRuns) {
    const HostRun run = Start("twice");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    // Nothing of the handler's reaches the host's output, its installation note neither.
    EXPECT_EQ(run.output, "round 0 report yes\nround 1 report no\nround 2 report yes\nhost handler 3\n");
    // The logs go on: the command after the faults is in the traffic log too (the
    // first one may be there twice, written by the fault's hook and by the writer).
    int commands = 0;
    for (const std::string& line : Lines(XdfLog(logs)))
        if (line.find("<command id=\"get_connector_version\"/>") != std::string::npos) ++commands;
    EXPECT_GE(commands, 2);
}

TEST_F(CrashReport, WithoutMinidumpsNothingIsWritten) {
    const HostRun run = Start("nodump");
    EXPECT_TRUE(DiedOf(run.status, SIGSEGV)) << run.status;
    EXPECT_TRUE(Reports().empty());
}

}  // namespace
