// A new order from SendCommand to its answer against a bare RQ_TRANSACT exchange
// with the same server, measured in the same run (lower is better):
//   neworder through the exported functions, the library connected to the test
//   server with the sample market on loopback;
//   a raw client of the same server, logged in as a user of its own, that writes
//   the same body field by field, exchanges it and reads the acceptance.
// Every order is a buy below the best offer: none trades, each rests in a book
// whose cost grows with the logarithm of its size, so that the orders placed
// before do not change the measure. The raw client's body is checked to be the
// library's bytes before anything is timed. The library runs at its default
// refresh period: its polls bring back each order's events meanwhile, as they
// would for any trader, and take the session's lock while they read them.
// Two forms of each: the closed loop (the next order as soon as the answer is in),
// and the paced one, one order every millisecond as a trader's flow would come,
// so that neither client's server thread sleeps deeper between orders than the
// other's. Printed at the end for both: the wall ratio of the medians, the calling
// thread's processor time per order beside the bare client's, and the
// instructions per order where the machine counts them. With
// --benchmark_repetitions each figure is the median of the repetitions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include <unistd.h>

#include "api/QXmlAccessDLLApp.h"
#include "crypto/ProtocolConstants.h"
#include "crypto/Sha1.h"
#include "crypto/SharedGostCipher.h"
#include "model/RequestCodes.h"
#include "model/TradeCodes.h"
#include "support/TakeText.h"
#include "testserver/MarketFile.h"
#include "testserver/TestServer.h"
#include "transport/NetConnect.h"
#include "transport/SocketStream.h"

#include "FixedIterations.h"
#include "Ratios.h"
#include "ThreadCost.h"

using namespace qxa;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* kPassword = "secret";
// ALFA on TQBR: two decimals, lot 10; its best offer in the sample is 150.30.
constexpr uint16_t kSecurity = 1;
constexpr uint16_t kBoard = 1;
constexpr uint32_t kClient = 1;  // C001
constexpr int32_t kPrice = 14000;
constexpr int32_t kQuantity = 1;
const char* const kNewOrder =
    "<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode></security>"
    "<client>C001</client><price>140.00</price><quantity>1</quantity><buysell>B</buysell></command>";
constexpr int kReplyWaitMs = 30000;

std::mutex g_mutex;
std::condition_variable g_changed;
bool g_connected = false;
bool g_accounts = false;

void OnMessage(const char* message) {
    const bool connected = std::strstr(message, "<server_status") && std::strstr(message, "connected=\"true\"");
    const bool accounts = std::strstr(message, "<union id=") != nullptr;
    CQXmlAccessDLLApp::FreeMemory(const_cast<char*>(message));
    if (!connected && !accounts) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_connected = g_connected || connected;
    g_accounts = g_accounts || accounts;
    g_changed.notify_all();
}

std::string Take(char* text) { return support::TakeText(text, CQXmlAccessDLLApp::FreeMemory); }

// A client of the test server that writes its packets by hand: the login a
// client without a crypto kind makes, then requests whose bodies the caller writes.
class RawSession {
public:
    bool Open(uint16_t port, const char* login, const char* password) {
        CConnectTarget target("127.0.0.1", port);
        transport::SocketHandle socket;
        if (NetConnect(target, socket, 2000) != 0) return false;
        m_stream.Attach(socket, true, true);
        const crypto::StreamKeySetting initial = crypto::DefaultStreamKeySetting();
        m_stream.SetKeySync(initial.synchro.data(), initial.key.data(), false);
        m_stream.SetSendMode(1);
        m_stream.SetReceiveMode(2);

        // RQ_LOGIN: the format letter, the protocol, a version and the login; the challenge comes back.
        m_stream.Reset(true);
        m_stream.WriteChar('f');
        m_stream.WriteWord(64);
        m_stream.WriteWord(1);
        m_stream.WriteWord(460);
        m_stream.WriteString(12, login);
        m_stream.WriteWord(65512);
        uint8_t flags = 0, n = 0;
        if (Exchange(RQ_LOGIN) < 0 || !m_stream.ReadByte(flags) || !m_stream.ReadByte(n)) return false;
        Bytes challenge(n);
        if (!m_stream.ReadBytes(n, challenge.data(), false)) return false;

        // RQ_PWD: the challenge enciphered with the password's key, then the workstation.
        uint8_t passwordKey[32];
        crypto::PasswordKey(password, passwordKey);
        crypto::SharedCipherEncrypt(1, challenge.data(), n, initial.synchro.data(), passwordKey);
        m_stream.Reset(true);
        m_stream.WriteBytes(n, challenge.data(), false);
        m_stream.WriteString(16, "pc");
        m_stream.WriteString(32, "bench");
        m_stream.WriteString(80, "os");
        m_stream.WritePacked64(0);
        m_stream.WritePacked32(0x0100007F);
        m_stream.WritePacked32(0);
        m_stream.WriteByte(1);
        uint8_t result = 0xFF;
        uint8_t key[32], synchro[8];
        if (Exchange(RQ_PWD) < 0 || !m_stream.ReadByte(result) || result != 0 || !m_stream.ReadBytes(32, key, false) ||
            !m_stream.ReadBytes(8, synchro, false))
            return false;
        crypto::SharedCipherDecrypt(2, key, 32, initial.synchro.data(), passwordKey);
        crypto::SharedCipherDecrypt(2, synchro, 8, initial.synchro.data(), passwordKey);
        m_stream.SetKeySync(synchro, key, false);
        return true;
    }

    CSocketStream& Stream() { return m_stream; }

    // Sends what was written since Reset(true) and receives the reply into the
    // same stream: the reply's length, or below 0 when either fails.
    int Exchange(uint8_t code) {
        m_stream.ResetWrite();
        m_stream.m_requestCode = code;
        m_stream.m_packetFlags = 1;
        while (!m_stream.IsTransferComplete())
            if (m_stream.SendPacket(false) < 0) return -1;
        m_stream.Reset(false);
        int r = -1;
        while (!m_stream.IsTransferComplete()) {
            if (m_stream.Select(true, int64_t{kReplyWaitMs} * 1000) <= 0) return -2;
            if ((r = m_stream.RecvPacket(false)) < 0) return -1;
        }
        return m_stream.m_requestCode == code ? r : -3;
    }

private:
    CSocketStream m_stream;
};

// The new order's body as the library writes it to this server: kind, packet,
// security, board, client, side, flags, price, quantity, broker reference,
// condition kind, expiry, hidden quantity, venue, two spare fields and the value.
bool WriteNewOrder(CSocketStream& s) {
    return s.WriteByte(TRN_NEWORDER) && s.WritePacked32(0) && s.WriteWord(kSecurity) && s.WriteWord(kBoard) &&
           s.WritePacked32(static_cast<int32_t>(kClient)) && s.WriteChar(kSideBuy) && s.WriteByte(0) &&
           s.WritePacked32(kPrice) && s.WritePacked32(kQuantity) && s.WriteString(21, "") && s.WriteByte(COND_NONE) &&
           s.WritePacked32(0) && s.WritePacked32(0) && s.WriteByte(0) && s.WriteChar(0) && s.WritePacked32(0) &&
           s.WritePacked64(0);
}

// The acceptance of a new order: result 0, its id, accept time and packet id.
bool ReadAcceptance(CSocketStream& s, uint32_t& id) {
    uint8_t resume = 0xFF;
    int64_t transactionId = 0;
    int32_t time = 0, packet = 0;
    if (!s.ReadByte(resume) || resume != 0 || !s.ReadPacked64(transactionId) || !s.ReadPacked32(time) ||
        !s.ReadPacked32(packet))
        return false;
    id = static_cast<uint32_t>(transactionId);
    return true;
}

std::string Hex(const Bytes& bytes) {
    std::string out;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        out += b;
    }
    return out;
}

RawSession* g_raw = nullptr;

bool BareOrder() {
    CSocketStream& s = g_raw->Stream();
    s.Reset(true);
    uint32_t id = 0;
    if (!WriteNewOrder(s) || g_raw->Exchange(RQ_TRANSACT) < 1 || !ReadAcceptance(s, id)) return false;
    benchmark::DoNotOptimize(id);
    return true;
}

bool LibraryOrder() {
    char* answer = GetApp().SendCommand(kNewOrder);
    const bool accepted = answer && std::strstr(answer, "success=\"true\"") != nullptr;
    CQXmlAccessDLLApp::FreeMemory(answer);
    return accepted;
}

// The closed loop: the next order as soon as the answer is in.
template <bool (*Order)()>
void Closed(benchmark::State& state) {
    const benchcost::Meter meter;
    for (auto _ : state) {
        if (!Order()) {
            state.SkipWithError("the order was not accepted");
            break;
        }
    }
    meter.Report(state);
}

// One order every millisecond; an iteration's time is its order's alone.
template <bool (*Order)()>
void Paced(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const benchcost::Instructions counter;
    double cpu = 0;
    uint64_t instructions = 0;
    auto next = Clock::now();
    for (auto _ : state) {
        next += std::chrono::milliseconds(1);
        std::this_thread::sleep_until(next);
        const uint64_t instructionsStart = counter.Read();
        const double cpuStart = benchcost::ThreadCpuSeconds();
        const auto start = Clock::now();
        const bool accepted = Order();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        cpu += benchcost::ThreadCpuSeconds() - cpuStart;
        instructions += counter.Read() - instructionsStart;
        if (!accepted) {
            state.SkipWithError("the order was not accepted");
            break;
        }
        // Behind after a stall of the machine: the next order waits its own millisecond.
        if (Clock::now() > next) next = Clock::now();
    }
    state.counters["cpu_us"] = benchmark::Counter(cpu * 1e6, benchmark::Counter::kAvgIterations);
    if (counter.Available())
        state.counters["instructions"] =
            benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kAvgIterations);
}

void PrintForm(const benchratio::Reporter& reporter, const char* form, const std::string& bare,
               const std::string& library) {
    std::printf("\n%s:\n", form);
    const std::string what = std::string("neworder, SendCommand to its answer (") + form + ")";
    benchratio::PrintRatio(what.c_str(), "neworder/bare RQ_TRANSACT",
                           benchratio::Ratio(reporter.Get(library), reporter.Get(bare)), false, 1.3, "not measured");
    const auto cpuLibrary = reporter.GetCounter(library, "cpu_us");
    const auto cpuBare = reporter.GetCounter(bare, "cpu_us");
    if (cpuLibrary && cpuBare)
        std::printf("  calling thread's CPU per order: %.1f us, bare %.1f us\n", *cpuLibrary, *cpuBare);
    benchratio::PrintRatio("  calling thread's CPU per order", "neworder/bare", benchratio::Ratio(cpuLibrary, cpuBare),
                           false, 1.5, "not measured");
    const auto insLibrary = reporter.GetCounter(library, "instructions");
    const auto insBare = reporter.GetCounter(bare, "instructions");
    if (insLibrary && insBare)
        std::printf("  instructions per order (user, calling thread): %.0f, bare %.0f\n", *insLibrary, *insBare);
    else
        std::printf(
            "  instructions per order: not counted on this machine (valgrind --tool=callgrind counts them,\n"
            "  QXA_BENCH_ITERATIONS=N fixes the orders)\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::filesystem::path logs =
        std::filesystem::temp_directory_path() / ("qxa_bench_transact_" + std::to_string(getpid()));
    std::filesystem::create_directories(logs);
    testserver::MarketModel model;
    std::string error;
    if (!testserver::LoadMarketFile(QXA_SOURCE_DIR "/testserver/market.xml", model, error)) {
        std::fprintf(stderr, "market: %s\n", error.c_str());
        return 2;
    }
    testserver::TestServer server;
    server.SetMarket(model);
    server.AddUser("bench", kPassword);
    server.AddUser("raw", kPassword);
    if (!server.Start()) return 2;

    int status = 0;
    Take(GetApp().Initialize(logs.string().c_str(), 1));
    GetApp().SetCallback(&OnMessage);
    const std::string connect = "<command id=\"connect\"><login>bench</login><password>" + std::string(kPassword) +
                                "</password><host>127.0.0.1</host><port>" + std::to_string(server.Port()) +
                                "</port></command>";
    Take(GetApp().SendCommand(connect.c_str()));
    bool ready = false;
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        ready = g_changed.wait_for(lock, std::chrono::seconds(60), [] { return g_connected && g_accounts; });
    }
    RawSession raw;
    g_raw = &raw;
    if (!ready) {
        std::fprintf(stderr, "the library did not connect\n");
        status = 1;
    } else if (const std::string first = Take(GetApp().SendCommand(kNewOrder));
               first.find("success=\"true\"") == std::string::npos) {
        std::fprintf(stderr, "neworder: %s\n", first.c_str());
        status = 1;
    } else if (!raw.Open(server.Port(), "raw", kPassword)) {
        std::fprintf(stderr, "the raw client could not log in\n");
        status = 1;
    } else {
        // Like with like: the bare body is the library's, byte for byte.
        const Bytes library = server.Trading().Transactions().back().bytes;
        CSocketStream& s = raw.Stream();
        s.Reset(true);
        WriteNewOrder(s);
        s.ResetWrite();
        const Bytes bare(s.Body(), s.Body() + s.WrittenSize());
        if (bare != library) {
            std::fprintf(stderr, "the bodies differ:\nlibrary %s\nbare    %s\n", Hex(library).c_str(),
                         Hex(bare).c_str());
            status = 1;
        }
    }
    if (status == 0) {
        benchmark::RegisterBenchmark("BM_BareTransactReference", Closed<BareOrder>)
            ->UseRealTime()
            ->Apply(benchiter::FixedIterations);
        benchmark::RegisterBenchmark("BM_NewOrder", Closed<LibraryOrder>)
            ->UseRealTime()
            ->Apply(benchiter::FixedIterations);
        benchmark::RegisterBenchmark("BM_BareTransactReferencePaced", Paced<BareOrder>)
            ->UseManualTime()
            ->Apply(benchiter::FixedIterations);
        benchmark::RegisterBenchmark("BM_NewOrderPaced", Paced<LibraryOrder>)
            ->UseManualTime()
            ->Apply(benchiter::FixedIterations);
        benchratio::Reporter reporter(benchratio::Figure::RealTime);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        std::printf("\nMedians of the same run:\n");
        PrintForm(reporter, "closed loop", "BM_BareTransactReference/real_time", "BM_NewOrder/real_time");
        PrintForm(reporter, "paced, one order per millisecond", "BM_BareTransactReferencePaced/manual_time",
                  "BM_NewOrderPaced/manual_time");
    }
    benchmark::Shutdown();
    Take(GetApp().SendCommand("<command id=\"disconnect\"/>"));
    Take(GetApp().UnInitialize());
    GetApp().SetCallback(nullptr);
    server.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(logs, ignored);
    return status;
}
