/*
 * Checks that naming a thread sets both the name the program reads back and the one the system
 * reports. Each case runs in a new thread, which starts unnamed and leaves the test runner's own
 * name alone.
 */
#include "platform/ThreadName.h"

#include <pthread.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace qxa;

namespace {

std::string SystemName() {
    // Zeroed, so the result is an empty string if the call fails.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(ThreadName, NamesTheThreadForTheLogAndForTheSystem) {
    std::thread([] {
        EXPECT_EQ(platform::CurrentThreadName(), nullptr);
        platform::SetCurrentThreadName("clbk");
        EXPECT_STREQ(platform::CurrentThreadName(), "clbk");
        EXPECT_EQ(SystemName(), "clbk");
        platform::SetCurrentThreadName(nullptr);  // keeps the name
        EXPECT_STREQ(platform::CurrentThreadName(), "clbk");
    }).join();
    // The system keeps 15 bytes; the log keeps the whole name.
    std::thread([] {
        platform::SetCurrentThreadName("a-name-longer-than-fifteen");
        EXPECT_STREQ(platform::CurrentThreadName(), "a-name-longer-than-fifteen");
        EXPECT_EQ(SystemName(), "a-name-longer-t");
    }).join();
}

}  // namespace
