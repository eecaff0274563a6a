#pragma once
// What the system offers a random generator: its own generator, the random
// device, the bytes the kernel gives each process at start, and clock readings
// that differ from run to run.
#include <array>
#include <cstddef>
#include <cstdint>

namespace qxa {

namespace platform {

// The kernel's generator; true only when it filled the whole buffer.
bool KernelRandomBytes(void* buffer, std::size_t size) noexcept;

// The random device; true only when it filled the whole buffer.
bool RandomDeviceBytes(void* buffer, std::size_t size) noexcept;

inline constexpr std::size_t kStartupRandomSize = 16;

// The kernel's start-up random bytes of this process (kStartupRandomSize of
// them), or null when the kernel gave none.
const uint8_t* StartupRandomBytes() noexcept;

// Seconds and nanoseconds of the wall clock, the monotonic clock, the clock
// since boot and the process's processor time, in that order.
std::array<int64_t, 8> ClockReadings() noexcept;

}  // namespace platform

}  // namespace qxa
