// A host that ends the thread its callback runs on, as an interpreter does when
// it finalises while our thread calls into it: the thread ends by a forced
// unwind, which the library lets pass; the library goes on, and the process may
// exit without UnInitialize.
#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Support.h"
#include "support/WaitFor.h"

using namespace e2e;

namespace {

constexpr const char* kVersion = "<command id=\"get_connector_version\"/>";
constexpr const char* kSuccess = "<result success=\"true\"/>";

std::atomic<bool> g_endThread{true};
std::atomic<int> g_ended{0};
std::mutex g_mutex;
std::vector<std::string> g_received;

void OnMessage(const char* message) {
    if (g_endThread.load()) {
        FreeMemory(const_cast<char*>(message));
        g_ended.fetch_add(1);
        pthread_exit(nullptr);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_received.emplace_back(message);
    FreeMemory(const_cast<char*>(message));
}

size_t Received() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_received.size();
}

}  // namespace

TEST(HostEndsCallbackThread, TheLibraryGoesOnAndStartsAFreshThread) {
    TempDir dir;
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 3)), "<null>");
    ASSERT_TRUE(SetCallback(&OnMessage));
    EXPECT_EQ(Take(SendCommand(kVersion)), kSuccess);
    ASSERT_TRUE(WaitFor([] { return g_ended.load() == 1; }));
    // Commands are still answered, and UnInitialize (from the thread that is
    // not the channel's) ends the library.
    EXPECT_EQ(Take(SendCommand(kVersion)), kSuccess);
    EXPECT_EQ(Take(UnInitialize()), "<null>");

    // Initialised again, the callback runs on a new thread.
    g_endThread.store(false);
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 3)), "<null>");
    EXPECT_EQ(Take(SendCommand(kVersion)), kSuccess);
    EXPECT_TRUE(WaitFor([] { return Received() >= 1; }));
    EXPECT_EQ(Take(UnInitialize()), "<null>");
    SetCallback(nullptr);
    std::lock_guard<std::mutex> lock(g_mutex);
    ASSERT_FALSE(g_received.empty());
    EXPECT_EQ(g_received[0], "<connector_version>6.19.2.21.8</connector_version>");
    EXPECT_EQ(g_ended.load(), 1);
}

TEST(HostEndsCallbackThread, TheProcessExitsWithoutUnInitialize) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::filesystem::path dir =
                std::filesystem::temp_directory_path() / ("qxa_unwind_" + std::to_string(getpid()));
            std::filesystem::create_directories(dir);
            if (Take(Initialize(dir.c_str(), 3)) != "<null>") std::_Exit(2);
            SetCallback(&OnMessage);
            if (Take(SendCommand(kVersion)) != kSuccess) std::_Exit(3);
            if (!WaitFor([] { return g_ended.load() == 1; })) std::_Exit(4);
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
