#pragma once
// A console reporter that keeps one figure per benchmark for the ratios each
// bench prints after its run. With --benchmark_repetitions the figure is the
// median of the repetitions (also when only the aggregates are reported), so
// a ratio compares like with like.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace benchratio {

enum class Figure { BytesPerSecond, RealTime };

class Reporter : public benchmark::ConsoleReporter {
public:
    explicit Reporter(Figure figure) : m_figure(figure) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") m_median[name] = Value(r);
            } else {
                m_runs[name].push_back(Value(r));
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The benchmark's figure, or nothing when it did not run (or failed).
    std::optional<double> Get(const std::string& name) const {
        if (const auto m = m_median.find(name); m != m_median.end()) return m->second;
        const auto it = m_runs.find(name);
        if (it == m_runs.end() || it->second.empty()) return std::nullopt;
        auto v = it->second;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

private:
    double Value(const Run& r) const {
        if (m_figure == Figure::RealTime) return r.GetAdjustedRealTime();
        const auto it = r.counters.find("bytes_per_second");
        return it == r.counters.end() ? 0 : it->second.value;
    }

    Figure m_figure;
    std::map<std::string, std::vector<double>> m_runs;
    std::map<std::string, double> m_median;
};

// "what: label = 2.50, higher is better (goal >= 1.45: met)"
inline void PrintRatio(const char* what, const char* label, std::optional<double> ratio, bool higherIsBetter,
                       std::optional<double> goal, const char* missing) {
    if (!ratio) {
        std::printf("%-40s %s\n", what, missing);
        return;
    }
    std::printf("%-40s %s = %.2f, %s is better", what, label, *ratio, higherIsBetter ? "higher" : "lower");
    if (goal) {
        const bool met = higherIsBetter ? *ratio >= *goal : *ratio <= *goal;
        std::printf(" (goal %s %.2f: %s)", higherIsBetter ? ">=" : "<=", *goal, met ? "met" : "NOT met");
    }
    std::printf("\n");
}

inline std::optional<double> Ratio(std::optional<double> a, std::optional<double> b) {
    if (!a || !b || *b <= 0) return std::nullopt;
    return *a / *b;
}

}  // namespace benchratio
