#pragma once
// The kernel's ids of the calling thread and of the process: what logs print and
// what a thread's message queue is addressed by.
#include <cstdint>

namespace qxa {

namespace platform {

uint32_t CurrentThreadId();
uint32_t CurrentProcessId();

}  // namespace platform

}  // namespace qxa
