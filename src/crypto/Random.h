#pragma once
// The random source of the crypto providers: the system generator (getrandom),
// with a SHA-1 counter generator as the fallback when the system source fails.
// The fallback's seed mixes whatever entropy the system still gives (the
// random device, the kernel's start-up random bytes), the clocks and the
// process, so it is never a fixed counter plus a constant.
#include <cstdint>

namespace qxa {

namespace crypto {

// Fills exactly `count` bytes (at most 2^32 - 1). False only when no entropy
// can be had at all; the buffer is then zeroed and must not be used.
bool RandomBytes(void* buffer, uint64_t count);

// Replaces the fallback seed: 16 bytes from the system generator, else the
// mixed seed above. False when neither has any entropy. Must not run while
// another thread draws random bytes.
bool SeedRandomBytes();

// The system generator: true when it filled the buffer.
bool SystemRandomBytes(void* buffer, uint32_t count);

// Stands in for a missing system generator: false, and the thread's last error
// (QCRYPTO::GetLastError) becomes 120, "not implemented".
bool NoSystemRandom(void* buffer, uint32_t count);

// A random number of random bytes between minimum and maximum (both included;
// maximum when minimum >= maximum; 0 becomes 1). The buffer must hold the
// maximum (or 1). Re-seeds first when asked. Returns the count written, 0 when
// RandomBytes failed.
uint64_t RandomBytesVarLength(void* buffer, uint64_t minimum, uint64_t maximum, bool reseed);

namespace detail {
// Tests replace the system generator to reach the fallback route.
using SystemRandomEntry = bool (*)(void*, uint32_t);
SystemRandomEntry ExchangeSystemRandomEntry(SystemRandomEntry entry);
// The fallback seed (counter in bytes 0..7, little-endian) and its counter.
void ReadRandomSeed(uint8_t seed[16]);
uint64_t RandomSeedCounter();
}  // namespace detail

}  // namespace crypto

}  // namespace qxa
