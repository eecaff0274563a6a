// The fatal-signal hooks: each added once, run in order of addition, and room for a
// fixed number only (the handler reads them without a lock).
#include <gtest/gtest.h>

#include <string>

#include "platform/FatalSignal.h"

using namespace qxa;

namespace {

std::string g_calls;

void First(int signal) noexcept { g_calls += "first:" + std::to_string(signal) + " "; }
void Second(int) noexcept { g_calls += "second "; }

TEST(FatalSignal, HooksRunOnceEachInTheirOrder) {
    ASSERT_TRUE(platform::AddFatalSignalHook(&First));
    ASSERT_TRUE(platform::AddFatalSignalHook(&Second));
    ASSERT_TRUE(platform::AddFatalSignalHook(&First));  // kept once
    EXPECT_FALSE(platform::AddFatalSignalHook(nullptr));
    platform::RunFatalSignalHooks(11);
    EXPECT_EQ(g_calls, "first:11 second ");
}

}  // namespace
