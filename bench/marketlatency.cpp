// The time from a market event at the server to the client's callback: the
// library connects to the test server on loopback with the shortest data refresh
// period, and one market trade at a time is handed to the server for its next
// poll; the time runs from the hand-over until the `alltrades` message with
// that trade reaches the callback. It includes the wait for the next poll, so it
// is printed next to the refresh period. Fails when a trade does not arrive.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "api/QXmlAccessDLLApp.h"
#include "support/TakeText.h"
#include "testserver/MarketEvents.h"
#include "testserver/MarketFile.h"
#include "testserver/TestServer.h"

using namespace qxa;

namespace {

constexpr int kEvents = 300;
constexpr int64_t kFirstTrade = 500000;    // above every number of the sample's tape
constexpr uint32_t kRefreshPeriodMs = 10;  // the shortest the library takes

std::mutex g_mutex;
std::condition_variable g_changed;
bool g_ready = false;
std::set<int64_t> g_arrived;  // trade numbers of `alltrades` messages
std::vector<std::chrono::steady_clock::time_point> g_at;

void OnMessage(const char* message) {
    const std::string text = message;
    CQXmlAccessDLLApp::FreeMemory(const_cast<char*>(message));
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(g_mutex);
    if (text.rfind("<alltrades>", 0) == 0) {
        for (size_t at = text.find("<tradeno>"); at != std::string::npos; at = text.find("<tradeno>", at + 1)) {
            const int64_t number = std::stoll(text.substr(at + 9));
            if (number >= kFirstTrade && number < kFirstTrade + kEvents) {
                g_arrived.insert(number);
                g_at[static_cast<size_t>(number - kFirstTrade)] = now;
            }
        }
    }
    if (text.find("<server_status") != std::string::npos && text.find("connected=\"true\"") != std::string::npos)
        g_ready = true;
    g_changed.notify_all();
}

std::string Take(char* text) { return support::TakeText(text, CQXmlAccessDLLApp::FreeMemory); }

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * double(values.size())))];
}

}  // namespace

int main() {
    const std::filesystem::path logs =
        std::filesystem::temp_directory_path() / ("qxa_bench_latency_" + std::to_string(getpid()));
    std::filesystem::create_directories(logs);
    testserver::MarketModel model;
    std::string error;
    if (!testserver::LoadMarketFile(QXA_SOURCE_DIR "/testserver/market.xml", model, error)) {
        std::fprintf(stderr, "market: %s\n", error.c_str());
        return 2;
    }
    testserver::TestServer server;
    server.SetMarket(model);
    server.AddUser("bench", "secret");
    if (!server.Start()) return 2;
    g_at.resize(kEvents);
    Take(GetApp().Initialize(logs.string().c_str(), 1));
    GetApp().SetCallback(&OnMessage);
    const std::string connect =
        "<command id=\"connect\"><login>bench</login><password>secret</password>"
        "<host>127.0.0.1</host><port>" +
        std::to_string(server.Port()) + "</port><rqdelay>" + std::to_string(kRefreshPeriodMs) + "</rqdelay></command>";
    Take(GetApp().SendCommand(connect.c_str()));
    bool ready = false;
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        ready = g_changed.wait_for(lock, std::chrono::seconds(60), [] { return g_ready; });
    }

    std::vector<double> latencies;
    for (int i = 0; ready && i < kEvents; ++i) {
        testserver::TradeRecord trade;
        trade.security = 1;
        trade.board = 1;
        trade.number = kFirstTrade + i;
        trade.time = 1710497100 + i;
        trade.price = 15020;
        trade.quantity = 1 + i % 7;
        trade.side = i % 2 ? 'B' : 'S';
        const auto start = std::chrono::steady_clock::now();
        server.QueueMainReply(testserver::EncodeAllTrade(trade));
        std::unique_lock<std::mutex> lock(g_mutex);
        if (!g_changed.wait_for(lock, std::chrono::seconds(30), [&] { return g_arrived.count(trade.number) > 0; }))
            break;
        latencies.push_back(std::chrono::duration<double, std::milli>(g_at[static_cast<size_t>(i)] - start).count());
    }
    Take(GetApp().SendCommand("<command id=\"disconnect\"/>"));
    Take(GetApp().UnInitialize());
    GetApp().SetCallback(nullptr);
    server.Stop();
    std::filesystem::remove_all(logs);

    if (latencies.size() != static_cast<size_t>(kEvents)) {
        std::printf("market latency: %zu of %d trades arrived (connected: %s)\n", latencies.size(), kEvents,
                    ready ? "yes" : "no");
        return 1;
    }
    std::printf(
        "market event to callback at a refresh period of %u ms, %d trades: median %.2f ms, 90%% %.2f ms, "
        "max %.2f ms, lower is better\n",
        kRefreshPeriodMs, kEvents, Percentile(latencies, 0.5), Percentile(latencies, 0.9), Percentile(latencies, 1.0));
    return 0;
}
