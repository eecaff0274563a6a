// A host that ends the thread its callback runs on, as an interpreter does when
// it finalises while our thread calls into it: the thread ends by a forced
// unwind, which the library lets pass; the library goes on without calling the
// host until it registers its callback again, and the process may exit without
// UnInitialize.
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

bool DspLogHas(const TempDir& dir, const std::string& part) {
    return WaitFor([&] {
        for (const std::string& line : Lines(DspLog(dir.path())))
            if (line.find(part) != std::string::npos) return true;
        return false;
    });
}

constexpr const char* kEndedLine =
    "Callback thread ended by the host inside its callback: 0 waiting message(s) dropped, none delivered until "
    "SetCallback or SetCallbackEx";

// Ends the callback thread with the first message, then lets the library go on.
void EndTheThreadWithAMessage(const TempDir& dir) {
    g_endThread.store(true);
    const int ended = g_ended.load();
    EXPECT_EQ(Take(SendCommand(kVersion)), kSuccess);
    ASSERT_TRUE(WaitFor([&] { return g_ended.load() == ended + 1; }));
    ASSERT_TRUE(DspLogHas(dir, kEndedLine));
    g_endThread.store(false);
}

// The host ended delivery: nothing reaches it, the messages of the meantime are
// dropped, until it registers its callback again, which a fresh thread serves.
TEST(HostEndsCallbackThread, DeliveryEndsUntilTheCallbackIsRegisteredAgain) {
    TempDir dir;
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 3)), "<null>");
    ASSERT_TRUE(SetCallback(&OnMessage));
    EndTheThreadWithAMessage(dir);
    // Commands are still answered; their messages reach nobody.
    EXPECT_EQ(Take(SendCommand(kVersion)), kSuccess);
    EXPECT_EQ(Take(SendCommand(kVersion)), kSuccess);
    ASSERT_TRUE(SetCallback(&OnMessage));
    EXPECT_EQ(Take(SendCommand(kVersion)), kSuccess);
    ASSERT_TRUE(WaitFor([] { return Received() >= 1; }));
    // UnInitialize (from the thread that is not the channel's) delivers what waits
    // and ends the library.
    EXPECT_EQ(Take(UnInitialize()), "<null>");
    EXPECT_EQ(Received(), 1u);

    // Once more, and the library initialised again in between: the new thread
    // delivers nothing either until the callback is registered again.
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 3)), "<null>");
    EndTheThreadWithAMessage(dir);
    EXPECT_EQ(Take(UnInitialize()), "<null>");
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 3)), "<null>");
    EXPECT_EQ(Take(SendCommand(kVersion)), kSuccess);
    ASSERT_TRUE(SetCallbackEx([](const char* message, void*) { OnMessage(message); }, nullptr));
    EXPECT_EQ(Take(SendCommand(kVersion)), kSuccess);
    ASSERT_TRUE(WaitFor([] { return Received() >= 2; }));
    EXPECT_EQ(Take(UnInitialize()), "<null>");
    SetCallback(nullptr);
    std::lock_guard<std::mutex> lock(g_mutex);
    EXPECT_EQ(g_received, std::vector<std::string>(2, "<connector_version>6.19.2.21.8</connector_version>"));
    EXPECT_EQ(g_ended.load(), 2);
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
