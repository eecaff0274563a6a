#pragma once
// A pause inside a short busy look for work: lets the other hardware thread of the
// core run and keeps the loop from flooding the memory system.
#include <thread>

namespace qxa {

namespace platform {

inline void CpuRelax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield" ::: "memory");
#else
    std::this_thread::yield();
#endif
}

}  // namespace platform

}  // namespace qxa
