// The fatal-signal hooks: each added once, run in order of addition with the crash
// report after them whatever was set first, room for a fixed number only (the
// handler reads them without a lock), and the handlers taken back where they still
// stand.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/FatalSignal.h"

using namespace qxa;

namespace {

std::string g_calls;

void First(int signal) noexcept { g_calls += "first:" + std::to_string(signal) + " "; }
void Second(int) noexcept { g_calls += "second "; }
void Report(int signal, siginfo_t* info, void*) noexcept {
    g_calls += "report:" + std::to_string(signal) + (info ? " info" : "");
}
void HostHandler(int) {}

TEST(FatalSignal, HooksRunOnceEachInTheirOrderAndTheReportLast) {
    g_calls.clear();
    ASSERT_TRUE(platform::SetCrashReportHook(&Report));
    ASSERT_TRUE(platform::AddFatalSignalHook(&First));
    ASSERT_TRUE(platform::AddFatalSignalHook(&Second));
    ASSERT_TRUE(platform::AddFatalSignalHook(&First));  // kept once
    EXPECT_FALSE(platform::AddFatalSignalHook(nullptr));
    EXPECT_TRUE(platform::FatalSignalsInstalled());
    siginfo_t info{};
    platform::RunFatalSignalHooks(11, &info, nullptr);
    EXPECT_EQ(g_calls, "first:11 second report:11 info");
    g_calls.clear();
    ASSERT_TRUE(platform::SetCrashReportHook(nullptr));
    platform::RunFatalSignalHooks(6);
    EXPECT_EQ(g_calls, "first:6 second ");
}

TEST(FatalSignal, UninstallingLeavesAHandlerTheHostInstalledAfterOurs) {
    // What stood before ours, to put back at the end.
    platform::UninstallFatalSignals();
    EXPECT_FALSE(platform::FatalSignalsInstalled());
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGBUS, nullptr, &before), 0);

    ASSERT_TRUE(platform::AddFatalSignalHook(&First));
    struct sigaction ours {};
    ASSERT_EQ(sigaction(SIGSEGV, nullptr, &ours), 0);
    EXPECT_TRUE(ours.sa_flags & SA_SIGINFO);
    EXPECT_TRUE(ours.sa_flags & SA_ONSTACK);

    struct sigaction host {};
    host.sa_handler = &HostHandler;
    sigemptyset(&host.sa_mask);
    ASSERT_EQ(sigaction(SIGBUS, &host, nullptr), 0);
    platform::UninstallFatalSignals();

    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGBUS, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, &HostHandler);
    ASSERT_EQ(sigaction(SIGSEGV, nullptr, &now), 0);
    EXPECT_FALSE((now.sa_flags & SA_SIGINFO) && now.sa_sigaction == ours.sa_sigaction);

    ASSERT_EQ(sigaction(SIGBUS, &before, nullptr), 0);
    ASSERT_TRUE(platform::AddFatalSignalHook(&First));  // installed again, the hooks kept
    EXPECT_TRUE(platform::FatalSignalsInstalled());
}

}  // namespace
