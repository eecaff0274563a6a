#pragma once
// What one call costs the thread that makes it: its processor time, and the
// user-space instructions it ran where the machine counts them (a virtual machine
// often does not). Instructions do not depend on the machine's load; time does.
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

namespace benchcost {

inline double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The calling thread's user-space instructions since it was made.
class Instructions {
public:
    Instructions() {
        perf_event_attr attr{};
        attr.size = sizeof attr;
        attr.type = PERF_TYPE_HARDWARE;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        m_fd = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    ~Instructions() {
        if (m_fd >= 0) close(m_fd);
    }
    Instructions(const Instructions&) = delete;
    Instructions& operator=(const Instructions&) = delete;

    bool Available() const { return m_fd >= 0; }
    uint64_t Read() const {
        uint64_t value = 0;
        if (m_fd < 0 || read(m_fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return 0;
        return value;
    }

private:
    int m_fd = -1;
};

// Adds the per-iteration counters "cpu_us" (the thread's processor time) and, where
// counted, "instructions" to the state, from totals over its iterations.
class Meter {
public:
    Meter() : m_cpu(ThreadCpuSeconds()), m_instructions(m_counter.Read()) {}
    void Report(benchmark::State& state) const {
        state.counters["cpu_us"] =
            benchmark::Counter((ThreadCpuSeconds() - m_cpu) * 1e6, benchmark::Counter::kAvgIterations);
        if (m_counter.Available())
            state.counters["instructions"] = benchmark::Counter(static_cast<double>(m_counter.Read() - m_instructions),
                                                                benchmark::Counter::kAvgIterations);
    }

private:
    Instructions m_counter;
    double m_cpu;
    uint64_t m_instructions;
};

}  // namespace benchcost
