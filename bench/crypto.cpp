// Throughput of the built-in cipher, SHA-1 and CRC-16 on 64 KiB buffers, and of
// Debian's GOST engine for OpenSSL running the same cipher with the same S-box
// (the engine's ciphers have fixed parameter sets, so ours is loaded with
// theirs). After the run each ratio is printed with its direction and goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "../tests/crypto/GostEngine.h"
#include "Ratios.h"
#include "crypto/Checksum.h"
#include "crypto/Gost28147.h"
#include "crypto/Sha1.h"
#include "crypto/SharedGostCipher.h"

using namespace qxa;

using namespace crypto;

namespace {

// 65,536 bytes are 8,192 whole blocks of the cipher's 8 bytes, so no run ends on a partial block.
constexpr std::size_t kBuffer = 64 * 1024;

// One fixed key and IV serve both our cipher and the engine, so the two sides of a ratio are
// loaded alike.
const uint8_t kKey[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
const uint8_t kIv[8] = {8, 7, 6, 5, 4, 3, 2, 1};

// A compact table takes precedence over the set number: callers that pass one give 0 for `set`,
// which is then not read. Benchmarks call this before their loop, so loading the S-box and key is
// not timed.
Gost28147 Cipher(int set, const uint8_t* compact = nullptr) {
    Gost28147 g;
    if (compact)
        g.SetSBox(compact);
    else
        g.SetSBox(set);
    g.SetKey(kKey, 32, kIv);
    return g;
}

// Has to run after the loop, when iterations() holds the full count. It produces the
// bytes_per_second counter that the reporter reads; without it the benchmark's figure would be 0
// and no sensible ratio could be formed. 1,000 iterations give 65,536,000 bytes.
void Bytes(benchmark::State& state) { state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBuffer)); }

// The buffer is worked on in place, so each iteration takes the previous one's output as its
// input; only the length matters to the figure.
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

// In CFB, encrypting a block needs the ciphertext of the one before it, while decryption has all
// the ciphertext at hand, so its blocks can be worked on side by side. The two directions are
// therefore measured separately.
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

// Key and IV go in with each call, so whatever setup the function does for them is timed, unlike
// in the runs that build a Gost28147 before the loop.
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

// The method is a template argument, fixed at compile time, so both directions share one loop
// without a pointer chosen at run time.
template <int64_t (Gost28147::*Run)(uint8_t*, int64_t) const>
void OursRun(benchmark::State& state, const uint8_t* compact) {
    const Gost28147 g = Cipher(0, compact);
    std::vector<uint8_t> data(kBuffer, 0x5A);
    for (auto _ : state) {
        (g.*Run)(data.data(), kBuffer);
        benchmark::DoNotOptimize(data.data());
    }
    Bytes(state);
}

void BM_OursCfbTestParamSet(benchmark::State& state) {
    OursRun<&Gost28147::CfbEncrypt>(state, gostengine::kTestParamSet);
}
BENCHMARK(BM_OursCfbTestParamSet);

void BM_OursCfbDecryptTestParamSet(benchmark::State& state) {
    OursRun<&Gost28147::CfbDecrypt>(state, gostengine::kTestParamSet);
}
BENCHMARK(BM_OursCfbDecryptTestParamSet);

// The engine is loaded once (the first benchmark that needs it) and kept.
const gostengine::Engine& TheEngine() {
    static const gostengine::Engine engine;
    return engine;
}

void EngineRun(benchmark::State& state, const char* name, bool encrypt) {
    // Taken before the loop, so that loading the engine is not counted in the first benchmark that
    // uses it.
    const auto& engine = TheEngine();
    // A skipped run is marked as an error, which the reporter leaves out; its ratio then has no
    // value and main prints the noEngine text instead. The exit code stays 0.
    if (!engine.Available()) {
        state.SkipWithError("GOST engine not installed (apt-get install libengine-gost-openssl)");
        return;
    }
    std::vector<uint8_t> data(kBuffer, 0x5A);
    for (auto _ : state) {
        const bool ok = encrypt ? engine.Encrypt(name, kKey, kIv, data.data(), static_cast<int>(kBuffer))
                                : engine.Decrypt(name, kKey, kIv, data.data(), static_cast<int>(kBuffer));
        if (!ok) {
            state.SkipWithError("engine cipher failed");
            return;
        }
        benchmark::DoNotOptimize(data.data());
    }
    Bytes(state);
}

// The counterpart of BM_OursGammaTc26Z. A counter mode does the same work in both directions, so
// encryption alone is enough.
void BM_EngineGammaTc26Z(benchmark::State& state) { EngineRun(state, "gost89-cnt-12", true); }
BENCHMARK(BM_EngineGammaTc26Z);

void BM_EngineCfbTestParamSet(benchmark::State& state) { EngineRun(state, "gost89", true); }
BENCHMARK(BM_EngineCfbTestParamSet);

void BM_EngineCfbDecryptTestParamSet(benchmark::State& state) { EngineRun(state, "gost89", false); }
BENCHMARK(BM_EngineCfbDecryptTestParamSet);

// Init and Final are inside the loop, so each iteration is a complete digest: 1,024 data blocks of
// 64 bytes and one more for the padding.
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

// The checksum goes to DoNotOptimize because nothing else uses it; otherwise the compiler could
// drop the calculation.
void BM_Crc16(benchmark::State& state) {
    std::vector<uint8_t> data(kBuffer, 0x5A);
    for (auto _ : state) benchmark::DoNotOptimize(Crc16Ccitt(data.data(), kBuffer));
    Bytes(state);
}
BENCHMARK(BM_Crc16);

void BM_Crc16Sliced(benchmark::State& state) {
    std::vector<uint8_t> data(kBuffer, 0x5A);
    for (auto _ : state) benchmark::DoNotOptimize(Crc16CcittSliced(0xFFFF, data.data(), kBuffer));
    Bytes(state);
}
BENCHMARK(BM_Crc16Sliced);

// The base of the CRC ratio printed by main.
void BM_Crc16Bytewise(benchmark::State& state) {
    std::vector<uint8_t> data(kBuffer, 0x5A);
    for (auto _ : state) benchmark::DoNotOptimize(Crc16CcittBytewise(0xFFFF, data.data(), kBuffer));
    Bytes(state);
}
BENCHMARK(BM_Crc16Bytewise);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchratio::Reporter reporter(benchratio::Figure::BytesPerSecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* noEngine = "no engine figure (apt-get install libengine-gost-openssl)";
    // The names must equal the registered ones exactly. A name that did not run, on either side,
    // gives an empty ratio and the noEngine text, also when a filter left out our own benchmark.
    auto vsEngine = [&](const char* what, const char* ours, const char* engine, double goal) {
        benchratio::PrintRatio(what, "ours/engine", benchratio::Ratio(reporter.Get(ours), reporter.Get(engine)), true,
                               goal, noEngine);
    };
    std::printf("\nThroughput ratios, 64 KiB buffers, same S-box on both sides:\n");
    vsEngine("GOST CFB encryption (test parameter set)", "BM_OursCfbTestParamSet", "BM_EngineCfbTestParamSet", 1.45);
    vsEngine("GOST gamma (TC26 Z)", "BM_OursGammaTc26Z", "BM_EngineGammaTc26Z", 3.5);
    vsEngine("GOST CFB decryption (test parameter set)", "BM_OursCfbDecryptTestParamSet",
             "BM_EngineCfbDecryptTestParamSet", 3.5);
    benchratio::PrintRatio("CRC-16, fastest path against bytewise", "fast/bytewise",
                           benchratio::Ratio(reporter.Get("BM_Crc16"), reporter.Get("BM_Crc16Bytewise")), true,
                           std::nullopt, "not measured");
    benchmark::Shutdown();
    return 0;
}
