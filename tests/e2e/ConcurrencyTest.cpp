// Every export at once from many threads: commands, the log level, service info,
// callback changes and initialisation cycles. Each call answers one of its own
// answers; under the sanitizer presets any race or leak fails the run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Support.h"

using namespace e2e;

namespace {

const std::string kAccepted = "<result success=\"true\"/>";
const std::string kNotInitialised =
    "<error>Библиотека не инициализована. Необходимо выполнить функцию Initialize()</error>";

int g_userData = 0;

void OnMessage(const char* message) { FreeMemory(const_cast<char*>(message)); }
void OnMessageEx(const char* message, void*) { FreeMemory(const_cast<char*>(message)); }

// The answers one kind of call gave that are none of those it may give.
class Answers {
public:
    explicit Answers(std::set<std::string> allowed) : m_allowed(std::move(allowed)) {}
    void Check(const std::string& answer) {
        if (!m_allowed.count(answer)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_wrong.push_back(answer);
        }
    }
    std::vector<std::string> Wrong() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_wrong;
    }

private:
    const std::set<std::string> m_allowed;
    std::mutex m_mutex;
    std::vector<std::string> m_wrong;
};

TEST(Concurrency, EveryExportAtOnceWithInitialisationCycles) {
    TempDir dir;
    const std::string request = "<init log_path=\"" + dir.str() + "\" log_level=\"3\"/>";
    Answers commands(
        {kAccepted, kNotInitialised, "<result success=\"false\"><message>Unknown command.</message></result>"});
    Answers levels({"<null>"});
    Answers services({"0", "6"});
    Answers lifecycle(
        {"<null>", InitError("Библиотека уже инициализирована"), "<error>Библиотека не инициализирована</error>"});

    // The cycles set the pace; the other threads go on until the cycles are done.
    constexpr int kCycles = 200;
    std::atomic<int> cyclersLeft{2};
    std::atomic<int> initialised{0};
    const auto busy = [&] { return cyclersLeft.load() > 0; };
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCycles; ++i) {
                const std::string answer =
                    Take(t == 0 ? Initialize(dir.str().c_str(), 3) : InitializeEx(request.c_str()));
                lifecycle.Check(answer);
                if (answer == "<null>") ++initialised;
                lifecycle.Check(Take(UnInitialize()));
            }
            --cyclersLeft;
        });
    for (const char* command : {"<command id=\"get_connector_version\"/>", "<command id=\"no_such_command\"/>"})
        threads.emplace_back([&, command] {
            while (busy()) commands.Check(Take(SendCommand(command)));
        });
    threads.emplace_back([&] {
        for (unsigned level = 1; busy(); level = level % 3 + 1) levels.Check(Take(SetLogLevel(level)));
    });
    threads.emplace_back([&] {
        while (busy()) {
            unsigned char* answer = nullptr;
            const int code = GetServiceInfo(
                reinterpret_cast<const unsigned char*>("<request><value>queue_size</value></request>"), &answer);
            services.Check(std::to_string(code));
            Take(reinterpret_cast<char*>(answer));
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; busy(); ++i) {
            if (i % 3 == 0) SetCallback(&OnMessage);
            if (i % 3 == 1) SetCallbackEx(&OnMessageEx, &g_userData);
            if (i % 3 == 2) SetCallback(nullptr);
        }
    });
    for (std::thread& t : threads) t.join();

    EXPECT_EQ(Take(UnInitialize()), "<error>Библиотека не инициализирована</error>");
    EXPECT_GT(initialised.load(), 0);
    EXPECT_EQ(commands.Wrong(), std::vector<std::string>{});
    EXPECT_EQ(levels.Wrong(), std::vector<std::string>{});
    EXPECT_EQ(services.Wrong(), std::vector<std::string>{});
    EXPECT_EQ(lifecycle.Wrong(), std::vector<std::string>{});
    SetCallback(nullptr);
}

// Two two-argument callbacks, each with user data of its own, and a one-argument one.
int g_first = 0;
int g_second = 0;
std::atomic<int> g_delivered{0};
std::atomic<int> g_foreignUserData{0};

void First(const char* message, void* user) {
    if (user != &g_first) ++g_foreignUserData;
    FreeMemory(const_cast<char*>(message));
    ++g_delivered;
}

void Second(const char* message, void* user) {
    if (user != &g_second) ++g_foreignUserData;
    FreeMemory(const_cast<char*>(message));
    ++g_delivered;
}

void Plain(const char* message) {
    FreeMemory(const_cast<char*>(message));
    ++g_delivered;
}

TEST(Concurrency, ACallbackChangedWhileMessagesFlowGetsItsOwnUserDataAndLosesNone) {
    g_delivered.store(0);
    g_foreignUserData.store(0);
    TempDir dir;
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 1)), "<null>");
    ASSERT_TRUE(SetCallbackEx(&First, &g_first));
    std::atomic<bool> sent{false};
    std::thread changer([&] {
        for (int i = 0; !sent.load(); ++i) {
            if (i % 3 == 0) SetCallbackEx(&First, &g_first);
            if (i % 3 == 1) SetCallbackEx(&Second, &g_second);
            if (i % 3 == 2) SetCallback(&Plain);
        }
    });
    constexpr int kMessages = 3000;
    for (int i = 0; i < kMessages; ++i)
        ASSERT_EQ(Take(SendCommand("<command id=\"get_connector_version\"/>")), "<result success=\"true\"/>");
    EXPECT_EQ(Take(UnInitialize()), "<null>");  // delivers everything queued
    sent.store(true);
    changer.join();
    EXPECT_EQ(g_delivered.load(), kMessages);
    EXPECT_EQ(g_foreignUserData.load(), 0);
    SetCallback(nullptr);
}

TEST(Concurrency, OfManyServiceInfoCallsAtOnceOneIsAnswered) {
    // Released together; within the 5 s throttle only the call that takes the slot answers.
    constexpr int kThreads = 8;
    std::atomic<bool> go{false};
    std::atomic<int> answered{0};
    std::atomic<int> throttled{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            unsigned char* answer = nullptr;
            const int code = GetServiceInfo(
                reinterpret_cast<const unsigned char*>("<request><value>version</value></request>"), &answer);
            Take(reinterpret_cast<char*>(answer));
            ++(code == 6 ? throttled : answered);
        });
    go.store(true);
    for (std::thread& t : threads) t.join();
    // None at all in a process that asked less than 5 s before (a repeated run).
    EXPECT_LE(answered.load(), 1);
    EXPECT_EQ(answered.load() + throttled.load(), kThreads);
}

}  // namespace
