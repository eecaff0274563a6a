// Messages through the client's callback, seen through the exported functions.
#include <dirent.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <thread>

#include "Support.h"

using namespace e2e;

namespace {

// What the callback received; the copies are freed as they arrive.
struct Received {
    // Guards the three vectors, which Add fills on the delivering thread while a test waits on its
    // own. They grow together under one lock, so index i in each describes the same message.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> messages;
    std::vector<std::thread::id> threads;
    std::vector<void*> userData;

    void Add(const char* message, void* user) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            messages.emplace_back(message);
            threads.push_back(std::this_thread::get_id());
            userData.push_back(user);
        }
        // The text has already been copied into messages, so the library's buffer can go back
        // here; message must not be read after this line. Freeing and notifying happen outside the
        // lock, so a woken waiter need not wait for them.
        FreeMemory(const_cast<char*>(message));
        changed.notify_all();
    }
    bool WaitForCount(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested before sleeping, so messages that came before the call count
        // too. The result is false only if fewer than n have arrived after 30 seconds.
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return messages.size() >= n; });
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return messages.size();
    }
};

// The one-argument callback carries no user pointer, so OnMessage finds its receiver here. It must
// be set before a message can arrive, because OnMessage does not check it for null.
Received* g_received = nullptr;
void OnMessage(const char* message) { g_received->Add(message, nullptr); }
void OnMessageEx(const char* message, void* user) { static_cast<Received*>(user)->Add(message, user); }

// Linux keeps one entry per live thread in /proc/self/task; the names "." and ".." are skipped.
// The result is 0 if the directory cannot be opened.
size_t ThreadCount() {
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

const char* const kVersionMessage = "<connector_version>6.19.2.21.8</connector_version>";

class Callback : public ::testing::Test {
protected:
    void SetUp() override {
        g_received = &received;
        ASSERT_EQ(Take(Initialize(dir.str().c_str(), 3)), "<null>");
    }
    void TearDown() override {
        // The order matters: delivery is shut down first, then the callback is dropped, and only
        // then is the pointer that OnMessage uses cleared. Some tests have already shut the
        // library down, so the answer is not checked here.
        Take(UnInitialize());
        SetCallback(nullptr);
        g_received = nullptr;
    }
    TempDir dir;
    Received received;
};

TEST_F(Callback, ConnectorVersionAnswersThroughTheCallbackThread) {
    ASSERT_TRUE(SetCallback(&OnMessage));
    // Needs no connection.
    EXPECT_EQ(Take(SendCommand("<command id=\"get_connector_version\"/>")), "<result success=\"true\"/>");
    ASSERT_TRUE(received.WaitForCount(1));
    EXPECT_EQ(received.messages[0], kVersionMessage);
    EXPECT_NE(received.threads[0], std::this_thread::get_id());
    ASSERT_EQ(Take(UnInitialize()), "<null>");
    const std::regex delivered(
        ".* \\[clbk\\] <info> \\[O\\] \\[[0-9]+u\\] <connector_version>6\\.19\\.2\\.21\\.8</connector_version>");
    int lines = 0;
    // regex_match needs the whole line to fit, so a delivery logged with extra text would not be
    // counted.
    for (const std::string& l : Lines(XdfLog(dir.path()))) lines += std::regex_match(l, delivered);
    EXPECT_EQ(lines, 1);
}

TEST_F(Callback, TheTwoArgumentCallbackGetsTheUserData) {
    Received mine;
    ASSERT_TRUE(SetCallbackEx(&OnMessageEx, &mine));
    EXPECT_EQ(Take(SendCommand("<command id=\"get_connector_version\"/>")), "<result success=\"true\"/>");
    ASSERT_TRUE(mine.WaitForCount(1));
    EXPECT_EQ(mine.messages[0], kVersionMessage);
    ASSERT_EQ(Take(UnInitialize()), "<null>");  // before the receiver goes
    EXPECT_EQ(mine.userData[0], &mine);
    // The fixture's own receiver stays empty, as only the two-argument callback was set in this
    // test.
    EXPECT_EQ(received.Count(), 0u);
}

TEST_F(Callback, UnInitializeDeliversEverythingQueuedAndEndsTheThread) {
    // Taken after SetUp has initialised the library, so its threads are included. If this gives 5,
    // the count must be 3 after the shutdown and 5 again after the next Initialize.
    const size_t threadsBefore = ThreadCount();
    ASSERT_TRUE(SetCallback(&OnMessage));
    for (int i = 0; i < 200; ++i) Take(SendCommand("<command id=\"get_connector_version\"/>"));
    ASSERT_EQ(Take(UnInitialize()), "<null>");
    // There is no WaitForCount before this check: UnInitialize itself must not return until the
    // whole queue has been delivered.
    EXPECT_EQ(received.Count(), 200u);
    // The callback thread and the logs' writer have been joined.
    EXPECT_EQ(ThreadCount(), threadsBefore - 2);
    const auto tails = Tails(DspLog(dir.path()));
    EXPECT_THAT(tails, ::testing::Contains("<info> Shutdown OK"));

    // A new initialisation starts a new thread that delivers again.
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 3)), "<null>");
    EXPECT_EQ(ThreadCount(), threadsBefore);
    EXPECT_EQ(Take(SendCommand("<command id=\"get_connector_version\"/>")), "<result success=\"true\"/>");
    // The receiver still holds the first 200 messages, so the first one after the restart is
    // number 201.
    ASSERT_TRUE(received.WaitForCount(201));
}

std::string g_insideAnswer;

void UnInitializeInside(const char* message) {
    // The answer is stored before Add takes the lock and wakes the test, so the test thread sees
    // it complete once WaitForCount returns.
    g_insideAnswer = Take(UnInitialize());
    g_received->Add(message, nullptr);
}

TEST_F(Callback, UnInitializeFromTheCallbackIsRefused) {
    ASSERT_TRUE(SetCallback(&UnInitializeInside));
    EXPECT_EQ(Take(SendCommand("<command id=\"get_connector_version\"/>")), "<result success=\"true\"/>");
    ASSERT_TRUE(received.WaitForCount(1));
    EXPECT_EQ(g_insideAnswer, "<error>Функцию UnInitialize нельзя вызывать из callback-функции</error>");
    // Still initialised and delivering; the client's own thread can shut it down.
    ASSERT_TRUE(SetCallback(&OnMessage));
    EXPECT_EQ(Take(SendCommand("<command id=\"get_connector_version\"/>")), "<result success=\"true\"/>");
    ASSERT_TRUE(received.WaitForCount(2));
    EXPECT_EQ(Take(UnInitialize()), "<null>");
}

TEST(CallbackBeforeInit, CommandsAreRefusedAndNothingIsQueued) {
    // Commands are refused before initialisation; nothing is queued, nothing delivered.
    Received received;
    g_received = &received;
    ASSERT_TRUE(SetCallback(&OnMessage));
    EXPECT_THAT(Take(SendCommand("<command id=\"get_connector_version\"/>")), ::testing::StartsWith("<error>"));
    unsigned char* answer = nullptr;
    ASSERT_EQ(
        GetServiceInfo(reinterpret_cast<const unsigned char*>("<request><value>queue_size</value></request>"), &answer),
        0);
    EXPECT_EQ(Take(reinterpret_cast<char*>(answer)), "<service_info><queue_size>0</queue_size></service_info>");
    EXPECT_EQ(received.Count(), 0u);
    // The receiver is a local variable, so the callback and the global pointer are both cleared
    // before it goes out of scope.
    SetCallback(nullptr);
    g_received = nullptr;
}

}  // namespace
