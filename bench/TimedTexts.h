#pragma once
// The timing loop of the benches that write message texts: each iteration's texts
// are made by `run` and let go outside the timing, so that freeing them is not
// counted; `items` is what one iteration handles.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace benchplain {

template <class Run>
void TimeTexts(benchmark::State& state, int64_t items, Run run) {
    for (auto _ : state) {
        std::vector<std::string> texts = run();
        benchmark::DoNotOptimize(texts.data());
        state.PauseTiming();
        texts = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * items);
}

}  // namespace benchplain
