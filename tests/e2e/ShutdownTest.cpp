// UnInitialize while other threads keep sending: it refuses the new commands, delivers
// what is queued and returns in a bounded time; nothing is delivered after it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Support.h"

using namespace e2e;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kCommand = "<command id=\"get_connector_version\"/>";
const std::string kAccepted = "<result success=\"true\"/>";
constexpr int kQueueCap = 500;
const std::string kNotInitialised =
    "<error>Библиотека не инициализована. Необходимо выполнить функцию Initialize()</error>";

std::atomic<int> g_delivered{0};
std::atomic<bool> g_returned{false};  // UnInitialize has returned
std::atomic<int> g_deliveredAfterReturn{0};

// A slow client: a millisecond for each message.
void SlowCallback(const char* message) {
    if (g_returned.load()) ++g_deliveredAfterReturn;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    FreeMemory(const_cast<char*>(message));
    ++g_delivered;
}

template <class Predicate>
bool WaitUntil(Predicate done, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(Shutdown, UnInitializeReturnsWhileTwoThreadsKeepSending) {
    g_delivered.store(0);
    g_returned.store(false);
    g_deliveredAfterReturn.store(0);
    TempDir dir;
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 2)), "<null>");
    ASSERT_TRUE(SetCallback(&SlowCallback));

    // Each sender goes on until UnInitialize has returned and it has been refused a few
    // times since; the hard stop only ends a test whose UnInitialize does not return,
    // well past the bound below.
    const auto hardStop = Clock::now() + std::chrono::seconds(100);
    std::atomic<int> accepted{0};
    std::atomic<int> refusedAfterReturn{0};
    std::atomic<int> wrongAnswers{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 2; ++t)
        senders.emplace_back([&] {
            int refusedSince = 0;
            while (refusedSince < 20 && Clock::now() < hardStop) {
                // At most kQueueCap waiting: the drain then lasts about as long however
                // far a loaded machine lets the senders run ahead of the callback.
                if (accepted.load() - g_delivered.load() >= kQueueCap) {
                    std::this_thread::yield();
                    continue;
                }
                const bool returnedBefore = g_returned.load();
                const std::string answer = Take(SendCommand(kCommand));
                if (answer == kAccepted) {
                    ++accepted;
                    if (returnedBefore) ++wrongAnswers;  // admitted after the shutdown
                } else if (answer == kNotInitialised) {
                    if (returnedBefore) {
                        ++refusedSince;
                        ++refusedAfterReturn;
                    }
                } else {
                    ++wrongAnswers;
                }
                // About one command each 200 us from each thread: far more than the
                // callback takes, so the queue is full when UnInitialize starts.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });

    ASSERT_TRUE(WaitUntil([] { return g_delivered.load() >= 50; }, std::chrono::seconds(30)));
    const int queuedAtStart = accepted.load() - g_delivered.load();
    const auto start = Clock::now();
    const std::string answer = Take(UnInitialize());
    const auto elapsed = Clock::now() - start;
    g_returned.store(true);
    const int deliveredAtReturn = g_delivered.load();
    for (std::thread& t : senders) t.join();

    EXPECT_EQ(answer, "<null>");
    // The messages queued at its start and the commands running then, at a millisecond
    // each (four times that, for a loaded machine's late wakes and the sanitizers), and
    // ten seconds; held back by the senders, it would last until their hard stop.
    const auto limit = std::chrono::milliseconds(4 * (queuedAtStart + 2) + 10000);
    EXPECT_LT(elapsed, limit) << "queued at start: " << queuedAtStart;
    EXPECT_EQ(wrongAnswers.load(), 0);
    EXPECT_GE(refusedAfterReturn.load(), 20);
    // Every accepted command's message was delivered, and all of them before the return.
    EXPECT_EQ(deliveredAtReturn, accepted.load());
    EXPECT_EQ(g_delivered.load(), deliveredAtReturn);
    EXPECT_EQ(g_deliveredAfterReturn.load(), 0);

    // The library starts again and delivers as before.
    g_returned.store(false);
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 2)), "<null>");
    EXPECT_EQ(Take(SendCommand(kCommand)), kAccepted);
    EXPECT_TRUE(WaitUntil([&] { return g_delivered.load() == deliveredAtReturn + 1; }, std::chrono::seconds(30)));
    EXPECT_EQ(Take(UnInitialize()), "<null>");
    SetCallback(nullptr);
}

// Answers each message with a new command, so that one message always follows the
// last; after the hard stop it only counts, so that a shutdown that never ends fails.
std::atomic<int> g_chainAccepted{0};
std::atomic<int> g_chainRefused{0};
std::atomic<int> g_chainWrong{0};
Clock::time_point g_chainHardStop;

void Chain(const char* message) {
    FreeMemory(const_cast<char*>(message));
    if (Clock::now() > g_chainHardStop) return;
    const std::string answer = Take(SendCommand(kCommand));
    ++(answer == kAccepted ? g_chainAccepted : answer == kNotInitialised ? g_chainRefused : g_chainWrong);
}

TEST(Shutdown, ACallbackThatSendsOnEachMessageCannotKeepUnInitializeGoing) {
    g_chainAccepted.store(0);
    g_chainRefused.store(0);
    g_chainWrong.store(0);
    g_chainHardStop = Clock::now() + std::chrono::seconds(90);
    TempDir dir;
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 2)), "<null>");
    ASSERT_TRUE(SetCallback(&Chain));
    ASSERT_EQ(Take(SendCommand(kCommand)), kAccepted);
    ASSERT_TRUE(WaitUntil([] { return g_chainAccepted.load() >= 100; }, std::chrono::seconds(30)));

    // Kept going by the chain, it would last until the chain's hard stop.
    const auto start = Clock::now();
    EXPECT_EQ(Take(UnInitialize()), "<null>");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
    // The callback's one command during the shutdown was refused, and that ended the chain.
    EXPECT_EQ(g_chainRefused.load(), 1);
    EXPECT_EQ(g_chainWrong.load(), 0);
    SetCallback(nullptr);
}

}  // namespace
