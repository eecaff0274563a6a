// A market of 10,000 securities on 3 boards each, loaded through the real
// protocol: the library connects to the test server on loopback through the
// application object behind its exported functions and receives the securities in its snapshot. Printed: the
// time from the connect command to the last `securities` message, and the
// growth of the process's resident memory over the load (the test server runs
// in the same process, so its copy of the market counts too). Fails when the
// growth is 100 MB or more.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include <unistd.h>

#include "api/QXmlAccessDLLApp.h"
#include "testserver/MarketFile.h"
#include "testserver/TestServer.h"
#include "support/TakeText.h"

using namespace qxa;

namespace {

constexpr int kSecurities = 10000;
constexpr int kBoards = 3;
constexpr double kMemoryLimitMb = 100.0;

std::mutex g_mutex;
std::condition_variable g_changed;
int g_received = 0;  // `security` elements of `securities` messages
bool g_ready = false;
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
    if (text.find("<server_status") != std::string::npos && text.find("connected=\"true\"") != std::string::npos)
        g_ready = true;
    g_changed.notify_all();
}

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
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

    const double before = ResidentMb();
    const auto start = std::chrono::steady_clock::now();
    const std::string connect =
        "<command id=\"connect\"><login>bench</login><password>secret</password>"
        "<host>127.0.0.1</host><port>" +
        std::to_string(server.Port()) + "</port><rqdelay>10</rqdelay></command>";
    const std::string answer = Take(GetApp().SendCommand(connect.c_str()));
    bool complete = false;
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        complete = g_changed.wait_for(lock, std::chrono::seconds(120), [] { return g_received >= kSecurities; });
    }
    const double after = ResidentMb();
    const auto last = g_last;
    Take(GetApp().SendCommand("<command id=\"disconnect\"/>"));
    Take(GetApp().UnInitialize());
    GetApp().SetCallback(nullptr);
    server.Stop();
    std::filesystem::remove_all(logs);

    if (!complete) {
        std::printf("securities: %d of %d arrived (connect: %s)\n", g_received, kSecurities, answer.c_str());
        return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(last - start).count();
    const double growth = after - before;
    std::printf("securities: %d on %d boards each\n", kSecurities, kBoards);
    std::printf("connect to last securities message: %.1f ms\n", ms);
    std::printf("resident memory growth: %.1f MB (limit %.0f MB)\n", growth, kMemoryLimitMb);
    return growth < kMemoryLimitMb ? 0 : 1;
}
