#pragma once
// The process's resident memory, for the benches that print what a load holds.
#include <fstream>

#include <unistd.h>

namespace benchmemory {

// Megabytes resident now (/proc/self/statm).
inline double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace benchmemory
