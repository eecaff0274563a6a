#pragma once
// The kernel's id of the calling thread: what logs print and what a thread's
// message queue is addressed by.
#include <unistd.h>

#include <cstdint>

namespace qxa {

namespace platform {

inline uint32_t CurrentThreadId() { return static_cast<uint32_t>(gettid()); }

}  // namespace platform

}  // namespace qxa
