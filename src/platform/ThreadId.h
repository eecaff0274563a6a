#pragma once
// The kernel's ids of the calling thread and of the process: what logs print and
// what a thread's message queue is addressed by.
#include <unistd.h>

#include <cstdint>

namespace qxa {

namespace platform {

inline uint32_t CurrentThreadId() { return static_cast<uint32_t>(gettid()); }
inline uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace platform

}  // namespace qxa
