// A host that is gone, or going: one that ends the callback thread inside its
// callback (an interpreter that finalises), and one that did not end the library
// before it is unloaded (the application object destroyed without UnInitialize).
// Neither is called again; what waits is dropped with one log line.
#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Support.h"
#include "api/QXmlAccessDLLApp.h"
#include "common/TextBoundary.h"
#include "support/TakeText.h"
#include "support/WaitFor.h"

using namespace qxa;
using namespace apitest;

namespace {

constexpr const char* kVersion = "<command id=\"get_connector_version\"/>";

std::atomic<int> g_calls{0};
std::atomic<bool> g_release{false};

// The first message holds the thread until the test lets it go.
void HoldFirst(const char* message) {
    FreeClientString(const_cast<char*>(message));
    if (g_calls.fetch_add(1) == 0) WaitFor([] { return g_release.load(); }, std::chrono::seconds(60));
}

bool LogHas(const fs::path& log, const std::string& part) {
    return WaitFor([&] {
        for (const std::string& line : Lines(log))
            if (line.find(part) != std::string::npos) return true;
        return false;
    });
}

std::atomic<bool> g_releaseEnd{false};
std::mutex g_mutex;
std::vector<std::string> g_received;

// The first message ends the thread, once the test lets it.
void EndWithFirst(const char* message) {
    FreeClientString(const_cast<char*>(message));
    WaitFor([] { return g_releaseEnd.load(); }, std::chrono::seconds(60));
    pthread_exit(nullptr);
}

void Record(const char* message) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_received.emplace_back(message);
    FreeClientString(const_cast<char*>(message));
}

size_t Received() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_received.size();
}

std::string Take(char* answer) { return support::TakeText(answer, FreeClientString); }

TEST(HostGone, AThreadEndedInTheCallbackDropsWhatWaitsUntilTheCallbackIsSetAgain) {
    TempDir dir;
    CQXmlAccessDLLApp app;
    app.InitInstance();
    ASSERT_EQ(Take(app.Initialize(dir.str().c_str(), 3)), "<null>");
    ASSERT_TRUE(app.SetCallback(&EndWithFirst));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Take(app.SendCommand(kVersion)), "<result success=\"true\"/>");
    ASSERT_TRUE(WaitFor([&] { return app.Dispatcher().Queue().Count() == 2; }));
    g_releaseEnd.store(true);
    EXPECT_TRUE(LogHas(DspLog(dir.path()),
                       "<warning> Callback thread ended by the host inside its callback: 2 waiting message(s) dropped, "
                       "none delivered until SetCallback or SetCallbackEx"));
    // Answered, and dropped: nobody is called.
    ASSERT_EQ(Take(app.SendCommand(kVersion)), "<result success=\"true\"/>");
    EXPECT_EQ(app.Dispatcher().Queue().Count(), 0u);
    ASSERT_TRUE(app.SetCallback(&Record));
    ASSERT_EQ(Take(app.SendCommand(kVersion)), "<result success=\"true\"/>");
    EXPECT_TRUE(WaitFor([] { return Received() == 1; }));
    EXPECT_EQ(Take(app.UnInitialize()), "<null>");
    std::lock_guard<std::mutex> lock(g_mutex);
    EXPECT_EQ(g_received, std::vector<std::string>{"<connector_version>6.19.2.21.8</connector_version>"});
}

TEST(HostGone, AnUnloadWithoutUnInitializeDeliversNothingMore) {
    TempDir dir;
    auto app = std::make_unique<CQXmlAccessDLLApp>();
    app->InitInstance();
    ASSERT_EQ(Take(app->Initialize(dir.str().c_str(), 3)), "<null>");
    ASSERT_TRUE(app->SetCallback(&HoldFirst));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Take(app->SendCommand(kVersion)), "<result success=\"true\"/>");
    // One message in the callback, two waiting.
    ASSERT_TRUE(WaitFor([] { return g_calls.load() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return app->Dispatcher().Queue().Count() == 2; }));

    std::thread unload([&] { app.reset(); });
    const bool dropped = LogHas(DspLog(dir.path()),
                                "<warning> Callback delivery ended without UnInitialize: 2 waiting message(s) dropped");
    g_release.store(true);
    unload.join();
    xclog::RemoveAllSinks();
    EXPECT_TRUE(dropped);
    EXPECT_EQ(g_calls.load(), 1);
}

}  // namespace
