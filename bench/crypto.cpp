// Throughput of the built-in cipher, SHA-1 and CRC-16 on 64 KiB buffers, and of
// Debian's GOST engine for OpenSSL running the same cipher with the same S-box
// (the engine's ciphers have fixed parameter sets, so ours is loaded with
// theirs). After the run the ratios ours / engine are printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../tests/crypto/GostEngine.h"
#include "crypto/Checksum.h"
#include "crypto/Gost28147.h"
#include "crypto/Sha1.h"
#include "crypto/SharedGostCipher.h"

using namespace qxa;

using namespace crypto;

namespace {

constexpr std::size_t kBuffer = 64 * 1024;

const uint8_t kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
const uint8_t kIv[8] = {8, 7, 6, 5, 4, 3, 2, 1};

Gost28147 Cipher(int set, const uint8_t* compact = nullptr) {
    Gost28147 g;
    if (compact) g.SetSBox(compact);
    else g.SetSBox(set);
    g.SetKey(kKey, 32, kIv);
    return g;
}

void Bytes(benchmark::State& state) { state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBuffer)); }

void BM_GostGamma(benchmark::State& state) {
    const Gost28147 g = Cipher(3);
    std::vector<uint8_t> data(kBuffer, 0x5A);
    for (auto _ : state) {
        g.Gamma(data.data(), kBuffer);
        benchmark::DoNotOptimize(data.data());
    }
    Bytes(state);
}
BENCHMARK(BM_GostGamma);

void BM_GostCfbEncrypt(benchmark::State& state) {
    const Gost28147 g = Cipher(3);
    std::vector<uint8_t> data(kBuffer, 0x5A);
    for (auto _ : state) {
        g.CfbEncrypt(data.data(), kBuffer);
        benchmark::DoNotOptimize(data.data());
    }
    Bytes(state);
}
BENCHMARK(BM_GostCfbEncrypt);

void BM_GostCfbDecrypt(benchmark::State& state) {
    const Gost28147 g = Cipher(3);
    std::vector<uint8_t> data(kBuffer, 0x5A);
    for (auto _ : state) {
        g.CfbDecrypt(data.data(), kBuffer);
        benchmark::DoNotOptimize(data.data());
    }
    Bytes(state);
}
BENCHMARK(BM_GostCfbDecrypt);

void BM_SharedCipherGamma(benchmark::State& state) {
    std::vector<uint8_t> data(kBuffer, 0x5A);
    for (auto _ : state) {
        SharedCipherEncrypt(1, data.data(), kBuffer, kIv, kKey);
        benchmark::DoNotOptimize(data.data());
    }
    Bytes(state);
}
BENCHMARK(BM_SharedCipherGamma);

// The pairs measured against the engine: same mode, same S-box.
void BM_OursGammaTc26Z(benchmark::State& state) {
    const Gost28147 g = Cipher(0, gostengine::kTc26Z);
    std::vector<uint8_t> data(kBuffer, 0x5A);
    for (auto _ : state) {
        g.Gamma(data.data(), kBuffer);
        benchmark::DoNotOptimize(data.data());
    }
    Bytes(state);
}
BENCHMARK(BM_OursGammaTc26Z);

void BM_OursCfbTestParamSet(benchmark::State& state) {
    const Gost28147 g = Cipher(0, gostengine::kTestParamSet);
    std::vector<uint8_t> data(kBuffer, 0x5A);
    for (auto _ : state) {
        g.CfbEncrypt(data.data(), kBuffer);
        benchmark::DoNotOptimize(data.data());
    }
    Bytes(state);
}
BENCHMARK(BM_OursCfbTestParamSet);

void EngineRun(benchmark::State& state, const char* name) {
    static gostengine::Engine engine;
    if (!engine.Available()) {
        state.SkipWithError("GOST engine not installed");
        return;
    }
    std::vector<uint8_t> data(kBuffer, 0x5A);
    for (auto _ : state) {
        if (!engine.Encrypt(name, kKey, kIv, data.data(), static_cast<int>(kBuffer))) {
            state.SkipWithError("engine cipher failed");
            return;
        }
        benchmark::DoNotOptimize(data.data());
    }
    Bytes(state);
}

void BM_EngineGammaTc26Z(benchmark::State& state) { EngineRun(state, "gost89-cnt-12"); }
BENCHMARK(BM_EngineGammaTc26Z);

void BM_EngineCfbTestParamSet(benchmark::State& state) { EngineRun(state, "gost89"); }
BENCHMARK(BM_EngineCfbTestParamSet);

void BM_Sha1(benchmark::State& state) {
    std::vector<uint8_t> data(kBuffer, 0x5A);
    uint8_t digest[20];
    for (auto _ : state) {
        Sha1 ctx;
        ctx.Init();
        ctx.Update(data.data(), kBuffer);
        ctx.Final(digest);
        benchmark::DoNotOptimize(digest);
    }
    Bytes(state);
}
BENCHMARK(BM_Sha1);

void BM_Crc16(benchmark::State& state) {
    std::vector<uint8_t> data(kBuffer, 0x5A);
    for (auto _ : state) benchmark::DoNotOptimize(Crc16Ccitt(data.data(), kBuffer));
    Bytes(state);
}
BENCHMARK(BM_Crc16);

// Remembers each benchmark's throughput for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            const auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end() && !r.error_occurred) rates[r.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

void PrintRatio(const RatioReporter& r, const char* ours, const char* theirs, const char* what) {
    const auto a = r.rates.find(ours), b = r.rates.find(theirs);
    if (a == r.rates.end() || b == r.rates.end() || b->second <= 0) {
        std::printf("%-34s no engine figure\n", what);
        return;
    }
    std::printf("%-34s ours / engine = %.2f\n", what, a->second / b->second);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter, "BM_OursGammaTc26Z", "BM_EngineGammaTc26Z", "GOST gamma (TC26 Z S-box)");
    PrintRatio(reporter, "BM_OursCfbTestParamSet", "BM_EngineCfbTestParamSet", "GOST CFB (test parameter S-box)");
    benchmark::Shutdown();
    return 0;
}
