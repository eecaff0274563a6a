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
            const std::string name = WithoutIterations(r.run_name.str());
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name != "median") continue;
                m_median[name] = Value(r);
                for (const auto& [counter, value] : r.counters) m_counterMedian[name + "." + counter] = value.value;
            } else {
                m_runs[name].push_back(Value(r));
                for (const auto& [counter, value] : r.counters)
                    m_counterRuns[name + "." + counter].push_back(value.value);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The benchmark's figure, or nothing when it did not run (or failed).
    std::optional<double> Get(const std::string& name) const { return Median(m_median, m_runs, name); }
    // A counter of the benchmark ("cpu_us"), the median of its repetitions as well.
    std::optional<double> GetCounter(const std::string& name, const std::string& counter) const {
        return Median(m_counterMedian, m_counterRuns, name + "." + counter);
    }

private:
    // Fixed iterations (QXA_BENCH_ITERATIONS) name the run ".../iterations:N/...";
    // the figures are kept under the benchmark's own name.
    static std::string WithoutIterations(std::string name) {
        const std::size_t at = name.find("/iterations:");
        if (at == std::string::npos) return name;
        const std::size_t end = name.find('/', at + 1);
        return name.erase(at, end == std::string::npos ? std::string::npos : end - at);
    }

    static std::optional<double> Median(const std::map<std::string, double>& medians,
                                        const std::map<std::string, std::vector<double>>& runs,
                                        const std::string& name) {
        if (const auto m = medians.find(name); m != medians.end()) return m->second;
        const auto it = runs.find(name);
        if (it == runs.end() || it->second.empty()) return std::nullopt;
        auto v = it->second;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    double Value(const Run& r) const {
        if (m_figure == Figure::RealTime) return r.GetAdjustedRealTime();
        const auto it = r.counters.find("bytes_per_second");
        return it == r.counters.end() ? 0 : it->second.value;
    }

    Figure m_figure;
    std::map<std::string, std::vector<double>> m_runs;
    std::map<std::string, double> m_median;
    std::map<std::string, std::vector<double>> m_counterRuns;
    std::map<std::string, double> m_counterMedian;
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
