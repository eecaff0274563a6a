#pragma once
// QXA_BENCH_ITERATIONS=N runs every benchmark that applies this for N iterations, so
// that two builds can be compared by their counts (valgrind --tool=callgrind, perf
// stat) over the same work.
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace benchiter {

inline void FixedIterations(benchmark::internal::Benchmark* b) {
    if (const char* n = std::getenv("QXA_BENCH_ITERATIONS")) {
        if (const long long iterations = std::atoll(n); iterations > 0) b->Iterations(iterations);
    }
}

}  // namespace benchiter
