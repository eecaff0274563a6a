// A market of 10,000 securities on 3 boards each, loaded through the real
// protocol: the library connects to the test server on loopback through the
// application object behind its exported functions and receives the securities
// in its snapshot, five times over (a disconnect between loads). Printed: the
// time from the connect command to the last `securities` message of each load
// and their median (the load's figure; it includes the waits of the data
// refresh period between the polls), and the growth of the process's resident
// memory over the first load (the test server runs in the same process, so its
// copy of the market counts too). Fails when the growth is 100 MB or more.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "api/QXmlAccessDLLApp.h"
#include "testserver/MarketFile.h"
#include "testserver/TestServer.h"
#include "support/TakeText.h"

#include "ResidentMemory.h"

using namespace qxa;
using benchmemory::ResidentMb;

namespace {

constexpr int kSecurities = 10000;
constexpr int kBoards = 3;
constexpr int kLoads = 5;
constexpr double kMemoryLimitMb = 100.0;

std::mutex g_mutex;
std::condition_variable g_changed;
int g_received = 0;  // `security` elements of `securities` messages
bool g_ready = false;
int g_downs = 0;  // connected="false" statuses: a connect may follow each
std::chrono::steady_clock::time_point g_last;

void OnMessage(const char* message) {
    const std::string text = message;
    CQXmlAccessDLLApp::FreeMemory(const_cast<char*>(message));
    std::lock_guard<std::mutex> lock(g_mutex);
    if (text.rfind("<securities>", 0) == 0) {
        for (size_t at = text.find("<security "); at != std::string::npos; at = text.find("<security ", at + 1))
            ++g_received;
        g_last = std::chrono::steady_clock::now();
    }
    if (text.find("<server_status") != std::string::npos) {
        if (text.find("connected=\"true\"") != std::string::npos) g_ready = true;
        if (text.find("connected=\"false\"") != std::string::npos) ++g_downs;
    }
    g_changed.notify_all();
}

testserver::MarketModel Market() {
    std::string xml =
        "<test-market><markets><market id=\"1\" code=\"STOCK\" name=\"Equities\" key-column=\"30\" currency=\"1\"/>"
        "</markets><board-types><board-type id=\"1\" code=\"MAIN\" name=\"Main\"/></board-types><boards>"
        "<board id=\"1\" market=\"1\" code=\"TQBR\" name=\"Main\" kinds=\"1\" type=\"1\"/>"
        "<board id=\"2\" market=\"1\" code=\"TQTF\" name=\"Funds\" kinds=\"1\" type=\"1\"/>"
        "<board id=\"3\" market=\"1\" code=\"PSEQ\" name=\"Negotiated\" kinds=\"8\" type=\"1\"/></boards>"
        "<security-types><security-type id=\"0\" code=\"SHARE\" name=\"Shares\" char=\"S\"/></security-types>"
        "<candle-kinds><candle-kind id=\"1\" name=\"1 min\" period=\"60\"/></candle-kinds>"
        "<columns><column id=\"30\" format=\"31\" caption=\"*Code\" short-name=\"SECCODE\"/></columns><securities>";
    for (int i = 1; i <= kSecurities; ++i) {
        xml += "<security id=\"" + std::to_string(i) + "\" code=\"S" + std::to_string(i) + "\" name=\"Security " +
               std::to_string(i) + "\" isin=\"RU" + std::to_string(1000000000 + i) +
               "\" type=\"0\" lot=\"10\" decimals=\"2\" boards=\"1 2 3\"/>";
    }
    xml += "</securities></test-market>";
    testserver::MarketModel model;
    std::string error;
    if (!testserver::ParseMarket(xml, model, error)) {
        std::fprintf(stderr, "market: %s\n", error.c_str());
        std::exit(2);
    }
    return model;
}

std::string Take(char* text) { return support::TakeText(text, CQXmlAccessDLLApp::FreeMemory); }

}  // namespace

int main() {
    const std::filesystem::path logs =
        std::filesystem::temp_directory_path() / ("qxa_bench_sec_" + std::to_string(getpid()));
    std::filesystem::create_directories(logs);
    testserver::TestServer server;
    server.SetMarket(Market());
    server.AddUser("bench", "secret");
    if (!server.Start()) return 2;
    Take(GetApp().Initialize(logs.string().c_str(), 1));
    GetApp().SetCallback(&OnMessage);

    const std::string connect =
        "<command id=\"connect\"><login>bench</login><password>secret</password>"
        "<host>127.0.0.1</host><port>" +
        std::to_string(server.Port()) + "</port><rqdelay>10</rqdelay></command>";
    std::vector<double> times;
    double before = 0, after = 0;
    std::string answer;
    for (int load = 1; load <= kLoads; ++load) {
        if (load == 1) before = ResidentMb();
        const auto start = std::chrono::steady_clock::now();
        answer = Take(GetApp().SendCommand(connect.c_str()));
        bool complete = false;
        std::chrono::steady_clock::time_point last;
        {
            std::unique_lock<std::mutex> lock(g_mutex);
            complete = g_changed.wait_for(lock, std::chrono::seconds(120),
                                          [load] { return g_received >= load * kSecurities; });
            last = g_last;
        }
        if (load == 1) after = ResidentMb();
        Take(GetApp().SendCommand("<command id=\"disconnect\"/>"));
        if (!complete) break;
        // The next connect finds the connection down once its status says so.
        std::unique_lock<std::mutex> lock(g_mutex);
        if (!g_changed.wait_for(lock, std::chrono::seconds(30), [load] { return g_downs >= load; })) break;
        times.push_back(std::chrono::duration<double, std::milli>(last - start).count());
    }
    Take(GetApp().UnInitialize());
    GetApp().SetCallback(nullptr);
    server.Stop();
    std::filesystem::remove_all(logs);

    if (times.size() != size_t(kLoads)) {
        std::printf("securities: load %zu: %d of %d arrived (connect: %s)\n", times.size() + 1,
                    g_received - int(times.size()) * kSecurities, kSecurities, answer.c_str());
        return 1;
    }
    const double growth = after - before;
    std::printf("securities: %d on %d boards each, %d loads\n", kSecurities, kBoards, kLoads);
    std::printf("connect to last securities message:");
    for (double ms : times) std::printf(" %.1f", ms);
    std::sort(times.begin(), times.end());
    std::printf(" ms\nconnect to last securities message, median of %d loads: %.1f ms, lower is better\n", kLoads,
                times[kLoads / 2]);
    std::printf("resident memory growth over the first load: %.1f MB (limit %.0f MB)\n", growth, kMemoryLimitMb);
    return growth < kMemoryLimitMb ? 0 : 1;
}
