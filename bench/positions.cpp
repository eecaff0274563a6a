// Security positions loaded through the real protocol, at two sizes: 10 clients
// and 1,000 clients, each holding all of 100 securities (1,000 and 100,000
// positions). The library connects to the test server on loopback through the
// application object behind its exported functions; the positions come in the
// first snapshot and leave the library as one `positions` message per client.
// Each market is loaded several times (a disconnect between loads; the small
// one more often, its loads being short), and a load is timed from the connect
// command to the callback's last `positions` message, which must bring every
// client and every `sec_position` line.
// Printed per size: each load's time and the median; the time per position;
// the resident memory after the first load, its growth over that load and the
// resident memory after the last (the test server runs in the same process:
// what it holds counts too); the growth of the heap in use over the first load
// (what stays held, without the pages the allocator keeps). Then the ratio of
// the times per position, 100,000 against 1,000, whose goal is at most 1.5.
// A load's time includes its fixed cost (login, start-up data, the first
// poll), which weighs more in the small size; so the marginal cost is printed
// too: each size is also loaded with its clients holding money only, and the
// difference of the medians over the positions is what the security positions
// add. Fails when a load is incomplete or the ratio's goal is not met.
//
//   bench_positions [--benchmark_repetitions=N]   (the loads of each market, default 5)
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "api/QXmlAccessDLLApp.h"
#include "support/TakeText.h"
#include "testserver/MarketFile.h"
#include "testserver/TestServer.h"

#include "Ratios.h"
#include "ResidentMemory.h"

using namespace qxa;
using benchmemory::ResidentMb;

namespace {

constexpr int kSecurities = 100;
constexpr int kSmallClients = 10;
constexpr int kLargeClients = 1000;
constexpr int kDefaultLoads = 5;
// The small market's loads are short and their times scattered: it is loaded
// this many times as often, for a steadier median.
constexpr int kSmallLoadsFactor = 5;
constexpr double kRatioGoal = 1.5;
constexpr auto kLoadDeadline = std::chrono::seconds(300);
constexpr auto kStatusDeadline = std::chrono::seconds(30);

std::mutex g_mutex;
std::condition_variable g_changed;
// What the callback has seen of the load under way.
std::set<std::string> g_clients;  // clients whose `positions` message came
long g_lines = 0;                 // `sec_position` lines of those messages
std::chrono::steady_clock::time_point g_last;
int g_downs = 0;  // connected="false" statuses: a connect may follow each

// The client of a `positions` message: the text of its first `client` element.
std::string FirstClient(const std::string& text) {
    const size_t open = text.find("<client>");
    if (open == std::string::npos) return {};
    const size_t from = open + 8;
    const size_t close = text.find("</client>", from);
    return close == std::string::npos ? std::string() : text.substr(from, close - from);
}

void OnMessage(const char* message) {
    const std::string text = message;
    CQXmlAccessDLLApp::FreeMemory(const_cast<char*>(message));
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(g_mutex);
    if (text.rfind("<positions>", 0) == 0) {
        long lines = 0;
        for (size_t at = text.find("<sec_position>"); at != std::string::npos; at = text.find("<sec_position>", at + 1))
            ++lines;
        g_lines += lines;
        g_clients.insert(FirstClient(text));
        g_last = now;
    } else if (text.find("<server_status") != std::string::npos &&
               text.find("connected=\"false\"") != std::string::npos) {
        ++g_downs;
    }
    g_changed.notify_all();
}

// The bytes the allocator has handed out and not taken back: what is held,
// without the pages freed memory still keeps resident.
double HeapInUseMb() { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); }

std::string ClientCode(int i) {
    char code[16];
    std::snprintf(code, sizeof code, "C%05d", i);
    return code;
}

// `clients` clients with money each; with `holdings`, each also holds every one
// of the securities: a position of register 1 and its average price.
testserver::MarketModel Market(int clients, bool holdings) {
    std::string xml =
        "<test-market><markets><market id=\"1\" code=\"STOCK\" name=\"Equities\" key-column=\"30\" currency=\"1\"/>"
        "</markets><board-types><board-type id=\"1\" code=\"MAIN\" name=\"Main\"/></board-types><boards>"
        "<board id=\"1\" market=\"1\" code=\"TQBR\" name=\"Main\" kinds=\"7\" type=\"1\"/></boards>"
        "<security-types><security-type id=\"0\" code=\"SHARE\" name=\"Shares\" char=\"S\"/></security-types>"
        "<candle-kinds><candle-kind id=\"1\" name=\"1 min\" period=\"60\"/></candle-kinds>"
        "<columns><column id=\"30\" format=\"31\" caption=\"*Code\" short-name=\"SECCODE\"/></columns><securities>";
    for (int i = 1; i <= kSecurities; ++i) {
        xml += "<security id=\"" + std::to_string(i) + "\" code=\"S" + std::to_string(i) + "\" name=\"Security " +
               std::to_string(i) + "\" type=\"0\" currency=\"1\" lot=\"10\" decimals=\"2\" boards=\"1\"/>";
    }
    xml += "</securities></test-market>";
    testserver::MarketModel model;
    std::string error;
    if (!testserver::ParseMarket(xml, model, error)) {
        std::fprintf(stderr, "market: %s\n", error.c_str());
        std::exit(2);
    }
    model.accounts.send = true;
    model.positions.kept = true;
    for (int c = 1; c <= clients; ++c) {
        testserver::ClientRecord client;
        client.id = static_cast<uint32_t>(c);
        client.code = ClientCode(c);
        client.market = 1;
        model.clients.push_back(client);
        model.money.push_back({client.id, 1, 1000000.0 + c, 1});
        if (!holdings) continue;
        for (int s = 1; s <= kSecurities; ++s) {
            testserver::SecurityPositionRecord position;
            position.client = client.id;
            position.security = static_cast<uint16_t>(s);
            position.quantity = 10 * (c + s);
            position.averagePrice = std::to_string(100 + s) + ".25";
            model.positions.securities.push_back(position);
        }
    }
    return model;
}

std::string Take(char* text) { return support::TakeText(text, CQXmlAccessDLLApp::FreeMemory); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Loads {
    std::vector<double> ms;   // connect to the last `positions` message
    double residentMb = 0;    // after the first load
    double growthMb = 0;      // over the first load
    double lastMb = 0;        // after the last load
    double heapGrowthMb = 0;  // the heap in use, over the first load
    std::string failure;      // empty: every load was complete
};

// Loads the market `loads` times through one server: connect, wait for every
// client's `positions` message and every line, disconnect.
Loads Run(const testserver::MarketModel& model, int clients, long lines, int loads) {
    Loads result;
    testserver::TestServer server;
    server.SetMarket(model);
    server.AddUser("bench", "secret");
    if (!server.Start()) {
        result.failure = "the test server did not start";
        return result;
    }
    const std::string connect =
        "<command id=\"connect\"><login>bench</login><password>secret</password>"
        "<host>127.0.0.1</host><port>" +
        std::to_string(server.Port()) + "</port><rqdelay>10</rqdelay></command>";
    for (int load = 1; load <= loads && result.failure.empty(); ++load) {
        int downs = 0;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_clients.clear();
            g_lines = 0;
            downs = g_downs;
        }
        const double before = ResidentMb();
        const double heapBefore = HeapInUseMb();
        const auto start = std::chrono::steady_clock::now();
        const std::string answer = Take(GetApp().SendCommand(connect.c_str()));
        bool complete = false;
        std::chrono::steady_clock::time_point last;
        {
            std::unique_lock<std::mutex> lock(g_mutex);
            complete = g_changed.wait_for(lock, kLoadDeadline, [&] {
                return g_clients.size() >= static_cast<size_t>(clients) && g_lines >= lines;
            });
            last = g_last;
            if (!complete || g_lines != lines || g_clients.size() != static_cast<size_t>(clients))
                result.failure = "load " + std::to_string(load) + ": " + std::to_string(g_clients.size()) + " of " +
                                 std::to_string(clients) + " clients and " + std::to_string(g_lines) + " of " +
                                 std::to_string(lines) + " lines (connect: " + answer + ")";
        }
        result.lastMb = ResidentMb();
        if (load == 1) {
            result.residentMb = result.lastMb;
            result.growthMb = result.residentMb - before;
            result.heapGrowthMb = HeapInUseMb() - heapBefore;
        }
        Take(GetApp().SendCommand("<command id=\"disconnect\"/>"));
        // The next connect finds the connection down once its status says so.
        std::unique_lock<std::mutex> lock(g_mutex);
        if (!g_changed.wait_for(lock, kStatusDeadline, [&] { return g_downs > downs; }) && result.failure.empty())
            result.failure = "load " + std::to_string(load) + ": the disconnect was not reported";
        if (result.failure.empty())
            result.ms.push_back(std::chrono::duration<double, std::milli>(last - start).count());
    }
    server.Stop();
    return result;
}

struct Size {
    int clients = 0;
    long positions = 0;
    int loads = 0;
    Loads held;       // every client holds every security
    Loads moneyOnly;  // the same clients with their money only
    std::optional<double> perPositionUs;
    std::optional<double> marginalUs;
};

void Print(const char* what, const Loads& loads) {
    std::printf("  %s\n   ", what);
    for (const double ms : loads.ms) std::printf(" %.1f", ms);
    std::printf(" ms, median %.1f ms\n", Median(loads.ms));
}

}  // namespace

int main(int argc, char** argv) {
    // The loads of each market, as the other benches take their repetitions; other arguments are passed over.
    int loads = kDefaultLoads;
    const std::string_view repetitions = "--benchmark_repetitions=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, repetitions.size()) == repetitions)
            loads = std::max(1, std::atoi(std::string(arg.substr(repetitions.size())).c_str()));
    }
    const std::filesystem::path logs =
        std::filesystem::temp_directory_path() / ("qxa_bench_pos_" + std::to_string(getpid()));
    std::filesystem::create_directories(logs);
    Take(GetApp().Initialize(logs.string().c_str(), 1));
    GetApp().SetCallback(&OnMessage);

    std::vector<Size> sizes;
    int status = 0;
    for (const int clients : {kSmallClients, kLargeClients}) {
        Size size;
        size.clients = clients;
        size.positions = long{clients} * kSecurities;
        size.loads = clients == kSmallClients ? loads * kSmallLoadsFactor : loads;
        // The money-only market first: the held one's figures include no growth of its own.
        {
            const testserver::MarketModel model = Market(clients, false);
            size.moneyOnly = Run(model, clients, 0, size.loads);
        }
        {
            const testserver::MarketModel model = Market(clients, true);
            size.held = Run(model, clients, size.positions, size.loads);
        }
        for (const Loads* l : {&size.moneyOnly, &size.held}) {
            if (l->failure.empty()) continue;
            std::printf("positions: %d clients: %s\n", clients, l->failure.c_str());
            status = 1;
        }
        if (status != 0) break;
        const double held = Median(size.held.ms);
        const double money = Median(size.moneyOnly.ms);
        size.perPositionUs = held * 1000.0 / double(size.positions);
        size.marginalUs = (held - money) * 1000.0 / double(size.positions);
        sizes.push_back(size);
    }
    Take(GetApp().UnInitialize());
    GetApp().SetCallback(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(logs, ignored);
    if (status != 0) return status;

    std::printf("positions: %d securities held by every client\n", kSecurities);
    for (const Size& s : sizes) {
        std::printf("%d clients, %ld positions, %d loads:\n", s.clients, s.positions, s.loads);
        Print("connect to the last position:", s.held);
        Print("money only, connect to its last:", s.moneyOnly);
        std::printf("  time per position: %.2f us; marginal (less the money-only load): %.2f us\n", *s.perPositionUs,
                    *s.marginalUs);
        std::printf(
            "  resident memory after the first load: %.1f MB (growth over it %.1f MB, %.0f bytes a position), "
            "after the last: %.1f MB\n",
            s.held.residentMb, s.held.growthMb, s.held.growthMb * 1024.0 * 1024.0 / double(s.positions), s.held.lastMb);
        std::printf("  heap in use, growth over the first load: %.1f MB (%.0f bytes a position)\n", s.held.heapGrowthMb,
                    s.held.heapGrowthMb * 1024.0 * 1024.0 / double(s.positions));
    }
    const Size& small = sizes.front();
    const Size& large = sizes.back();
    std::printf("\nRatios of the medians:\n");
    const auto ratio = benchratio::Ratio(large.perPositionUs, small.perPositionUs);
    benchratio::PrintRatio("time per position, 100,000 against 1,000", "per position 100k/1k", ratio, false, kRatioGoal,
                           "not measured");
    const auto marginal = benchratio::Ratio(large.marginalUs, small.marginalUs);
    benchratio::PrintRatio("marginal cost, 100,000 against 1,000", "marginal 100k/1k", marginal, false, std::nullopt,
                           "not measured (no marginal cost at 1,000)");
    return ratio && *ratio <= kRatioGoal ? 0 : 1;
}
