#pragma once
// The timing loop of the benches that write message texts: each iteration's texts
// are made by `run` and let go outside the timing, so that freeing them is not
// counted; `items` is what one iteration handles.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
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

// True when both sides wrote the same texts; otherwise prints the first text
// that differs on each side from a little before its first differing character.
inline bool SameTexts(const std::vector<std::string>& ours, const std::vector<std::string>& plain, const char* what) {
    if (ours == plain) return true;
    size_t i = 0;
    while (i < ours.size() && i < plain.size() && ours[i] == plain[i]) ++i;
    const std::string a = i < ours.size() ? ours[i] : "(none)";
    const std::string b = i < plain.size() ? plain[i] : "(none)";
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    const size_t from = at > 100 ? at - 100 : 0;
    std::fprintf(stderr, "%s and the plain builder wrote different texts (%zu and %zu), text %zu:\n%.300s\n%.300s\n",
                 what, ours.size(), plain.size(), i, a.substr(from).c_str(), b.substr(from).c_str());
    return false;
}

}  // namespace benchplain
