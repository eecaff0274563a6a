// Every record reaches the files however the process ends: a child process (this
// test program again, in the child's mode) logs a command and then exits without
// UnInitialize, or dies of SIGSEGV right after the command; the parent finds the
// command and its result in the traffic log.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Support.h"

using namespace e2e;

namespace {

constexpr const char* kChildMode = "QXA_LOG_END_CHILD";
constexpr const char* kChildDir = "QXA_LOG_END_DIR";

// Runs this program as the child with the mode; its wait status.
int RunChild(const std::string& mode, const fs::path& dir) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv(kChildMode, mode.c_str(), 1);
        setenv(kChildDir, dir.c_str(), 1);
        execl("/proc/self/exe", "test_e2e", "--gtest_filter=LogEndChild.LogsACommandAndEnds", nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// The child: one command, then the end the parent asked for.
TEST(LogEndChild, LogsACommandAndEnds) {
    const char* mode = std::getenv(kChildMode);
    const char* dir = std::getenv(kChildDir);
    if (!mode || !dir) GTEST_SKIP() << "run by LogEnd tests only";
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // Without the crash report, which would go next to this program: the logs' own
    // hook writes their records.
    const std::string init = std::string("<init log_path=\"") + dir + "\" log_level=\"1\" use_minidump=\"false\"/>";
    ASSERT_EQ(Take(InitializeEx(init.c_str())), "<null>");
    Take(SendCommand("<command id=\"get_connector_version\"/>"));
    if (std::string(mode) == "exit") std::exit(0);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

struct EndCase {
    const char* mode;
    bool crashes;
};

TEST(LogEnd, TheLastCommandIsInTheLogAfterExitAndAfterACrash) {
    const EndCase cases[] = {{"exit", false}, {"segv", true}};
    for (const EndCase& c : cases) {
        TempDir dir;
        const int status = RunChild(c.mode, dir.path());
        if (c.crashes) {
            // Killed by the signal; a sanitizer's own handler ends it with an error instead.
            EXPECT_TRUE(WIFSIGNALED(status) ? WTERMSIG(status) == SIGSEGV : WEXITSTATUS(status) != 0) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        const std::vector<std::string> xdf = Tails(XdfLog(dir.path()));
        ASSERT_GE(xdf.size(), 3u) << c.mode;
        EXPECT_EQ(xdf[xdf.size() - 2], "<cmd> [I] <command id=\"get_connector_version\"/>") << c.mode;
        EXPECT_EQ(xdf.back(), "<res> [R] <result success=\"true\"/>") << c.mode;
    }
}

}  // namespace
