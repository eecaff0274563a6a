#pragma once
// The processor time this process has used. A bound on the work of a call is a bound on
// this, not on the wall clock: on a loaded machine the wall clock also counts the time
// other processes had the processor, and work that grows with the square of its input
// still takes minutes of it.
#include <time.h>

#include <chrono>

namespace testsupport {

inline std::chrono::nanoseconds ProcessCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The processor time used since it was made, by every thread of the process: work
// handed to another thread counts as well.
class CpuStopwatch {
public:
    std::chrono::nanoseconds Elapsed() const { return ProcessCpuTime() - m_start; }

private:
    std::chrono::nanoseconds m_start = ProcessCpuTime();
};

}  // namespace testsupport
