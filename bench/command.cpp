// The command and delivery paths against their references, measured in the same run:
//   SendCommand(get_connector_version) at log level 1 and 3 / a bare TiXmlDocument::Parse
//   of the same text (lower is better);
//   messages through the callback channel to a no-op callback, log files open at level 1
//   / a std::mutex + std::condition_variable queue of std::string between two threads,
//   as messages per second (higher is better).
// Beside them, the least a logged command can cost here: the parse and one write of
// its two log lines (the same bytes) to a file beside the logs; what the command
// costs over it is ours.
// Each ratio is printed at the end with its direction and goal; with
// --benchmark_repetitions the ratio is that of the medians.
// QXA_BENCH_ITERATIONS=N runs every benchmark for N iterations, so that two builds can be
// compared by their counts (perf stat, perf record) over the same work.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <tinyxml.h>

#include "common/Log.h"
#include "dispatcher/SrvDsp.h"
#include "api/QXmlAccessDLLApp.h"
#include "common/TextBoundary.h"

#include "FixedIterations.h"
#include "Ratios.h"
#include "ThreadCost.h"

using namespace qxa;
using benchiter::FixedIterations;

namespace {

const char* const kCommand = "<command id=\"get_connector_version\"/>";
// A message of the size of a typical order line.
const std::string kMessage =
    "<order order_num=\"1234567890\" sec_code=\"SBER\" class_code=\"TQBR\" price=\"271.35\" qty=\"10\" "
    "balance=\"10\" operation=\"B\" status=\"1\" trans_id=\"42\"/>";
constexpr int kBatch = 1000;

std::atomic<uint64_t> g_delivered{0};

void NoOpCallback(const char* message) {
    FreeClientString(const_cast<char*>(message));
    g_delivered.fetch_add(1, std::memory_order_release);
}

void WaitDelivered(uint64_t target) {
    while (g_delivered.load(std::memory_order_acquire) < target) std::this_thread::yield();
}

void BM_ParseReference(benchmark::State& state) {
    const benchcost::Meter meter;
    for (auto _ : state) {
        TiXmlDocument doc;
        doc.Parse(kCommand, nullptr, TIXML_ENCODING_LEGACY);
        benchmark::DoNotOptimize(doc.RootElement());
    }
    meter.Report(state);
}
BENCHMARK(BM_ParseReference)->Apply(FixedIterations);

// The message each command sends is delivered on the callback thread meanwhile; the
// run ends when all of them are.
void BM_SendCommand(benchmark::State& state) {
    char* level = GetApp().SetLogLevel(static_cast<unsigned>(state.range(0)));
    if (level) {
        state.SkipWithError(level);
        FreeClientString(level);
        return;
    }
    const uint64_t start = g_delivered.load();
    uint64_t sent = 0;
    const benchcost::Meter meter;
    for (auto _ : state) {
        char* result = GetApp().SendCommand(kCommand);
        benchmark::DoNotOptimize(result);
        FreeClientString(result);
        ++sent;
    }
    meter.Report(state);
    WaitDelivered(start + sent);
}
BENCHMARK(BM_SendCommand)->Arg(1)->Arg(3)->Apply(FixedIterations);

std::filesystem::path g_floorFile;

// The lines a level-1 command writes, with a blank time stamp.
std::string CommandLines() {
    const std::string ids = std::to_string(::getpid()) + "] [" + std::to_string(::gettid()) + "] ";
    return std::string("000000.000000 [") + ids + "<cmd> [I] " + kCommand + "\n" + "000000.000000 [" + ids +
           "<res> [R] <result success=\"true\"/>\n";
}

// A parse and one write of the command's two log lines. It runs after the commands, and
// its file goes once measured: the file system stays busy with what it wrote for a
// while, which would slow the writes of whatever runs next.
void BM_ParseAndWriteReference(benchmark::State& state) {
    const int fd = ::open(g_floorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        state.SkipWithError("cannot open the reference file");
        return;
    }
    const std::string lines = CommandLines();
    for (auto _ : state) {
        TiXmlDocument doc;
        doc.Parse(kCommand, nullptr, TIXML_ENCODING_LEGACY);
        benchmark::DoNotOptimize(doc.RootElement());
        if (::write(fd, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) {
            state.SkipWithError("write failed");
            break;
        }
    }
    ::close(fd);
    std::error_code ignored;
    std::filesystem::remove(g_floorFile, ignored);
}
BENCHMARK(BM_ParseAndWriteReference)->Apply(FixedIterations);

// kBatch messages per iteration, pushed by this thread and taken by the other.
void BM_MutexQueueReference(benchmark::State& state) {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::string> queue;
    bool stop = false;
    std::atomic<uint64_t> taken{0};
    std::thread consumer([&] {
        for (;;) {
            std::string text;
            {
                std::unique_lock<std::mutex> lock(mutex);
                ready.wait(lock, [&] { return stop || !queue.empty(); });
                if (queue.empty()) return;
                text = std::move(queue.front());
                queue.pop_front();
            }
            benchmark::DoNotOptimize(text.data());
            taken.fetch_add(1, std::memory_order_release);
        }
    });
    uint64_t pushed = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                queue.push_back(kMessage);
            }
            ready.notify_one();
        }
        pushed += kBatch;
        while (taken.load(std::memory_order_acquire) < pushed) std::this_thread::yield();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    ready.notify_one();
    consumer.join();
    state.SetItemsProcessed(static_cast<int64_t>(pushed));
}
BENCHMARK(BM_MutexQueueReference)->UseRealTime()->Apply(FixedIterations);

void BM_CallbackChannel(benchmark::State& state) {
    char* level = GetApp().SetLogLevel(1);
    FreeClientString(level);
    xclog::Logger logger;
    CSrvDsp dispatcher(logger);
    dispatcher.UseCallback(&NoOpCallback);
    if (!dispatcher.StartCallbackThread()) {
        state.SkipWithError("no callback thread");
        return;
    }
    uint64_t target = g_delivered.load();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) dispatcher.SendToClient(kMessage);
        target += kBatch;
        WaitDelivered(target);
    }
    dispatcher.Shutdown();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}
BENCHMARK(BM_CallbackChannel)->UseRealTime()->Apply(FixedIterations);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::filesystem::path logs =
        std::filesystem::temp_directory_path() / ("bench_command_" + std::to_string(::getpid()));
    std::filesystem::create_directories(logs);
    g_floorFile = logs / "reference.txt";
    if (char* error = GetApp().Initialize(logs.c_str(), 1)) {
        std::fprintf(stderr, "Initialize: %s\n", error);
        FreeClientString(error);
        return 1;
    }
    GetApp().SetCallback(&NoOpCallback);
    benchratio::Reporter reporter(benchratio::Figure::RealTime);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* a, const char* b) {
        return benchratio::Ratio(reporter.Get(a), reporter.Get(b));
    };
    std::printf("\nRatios, medians of the same run:\n");
    benchratio::PrintRatio("SendCommand(get_connector_version), level 1", "command/parse",
                           ratio("BM_SendCommand/1", "BM_ParseReference"), false, 2.0, "not measured");
    benchratio::PrintRatio("SendCommand(get_connector_version), level 3", "command/parse",
                           ratio("BM_SendCommand/3", "BM_ParseReference"), false, 6.0, "not measured");
    for (const char* name : {"BM_SendCommand/1", "BM_SendCommand/3"}) {
        const auto cpu = reporter.GetCounter(name, "cpu_us");
        const auto parse = reporter.GetCounter("BM_ParseReference", "cpu_us");
        if (cpu && parse)
            std::printf("%-40s calling thread's CPU %.2f us, parse %.2f us (%.2fx)\n", name, *cpu, *parse,
                        *cpu / *parse);
        const auto ins = reporter.GetCounter(name, "instructions");
        const auto parseIns = reporter.GetCounter("BM_ParseReference", "instructions");
        if (ins && parseIns) std::printf("%-40s instructions %.0f, parse %.0f\n", name, *ins, *parseIns);
    }
    benchratio::PrintRatio("parse + one write of the same lines", "floor/parse",
                           ratio("BM_ParseAndWriteReference", "BM_ParseReference"), false, std::nullopt,
                           "not measured");
    benchratio::PrintRatio("SendCommand(get_connector_version), level 1", "command/floor",
                           ratio("BM_SendCommand/1", "BM_ParseAndWriteReference"), false, std::nullopt, "not measured");
    // Messages per second: the reference's time over ours.
    benchratio::PrintRatio("callback channel, logs open at level 1", "ours/mutex queue (messages per second)",
                           ratio("BM_MutexQueueReference/real_time", "BM_CallbackChannel/real_time"), true, 0.8,
                           "not measured");
    benchmark::Shutdown();
    FreeClientString(GetApp().UnInitialize());
    std::error_code ignored;
    std::filesystem::remove_all(logs, ignored);
    return 0;
}
