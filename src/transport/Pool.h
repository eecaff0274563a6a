#pragma once
// Process-wide pool of small blocks in 64-byte size classes, with an interned
// copy of every distinct text asked for (the field names of the containers).
#include <cstddef>
#include <cstdint>

namespace qxa {

namespace transport {
inline constexpr size_t kPoolLargest = 65472;  // larger requests go to the heap
inline constexpr size_t kPoolClasses = 1023;
inline constexpr size_t kPoolChunk = 0x7FFC0;
}  // namespace transport

// None when the pool is not ready; the zero-size marker for sizes below 1.
void* PoolAlloc(int64_t size);
// The size must be the one the block was allocated with.
bool PoolFree(void* address, int64_t size);
// The same address for every equal text, valid until the process ends.
const char* PoolInternString(const char* text);
// Returns every chunk to the heap; afterwards the pool hands out nothing.
void PoolRelease();
// The address handed out for empty requests; it is not a block.
const void* PoolZeroMarker();

// Counters of one size class, for statistics.
struct PoolClassStats {
    uint32_t allocations = 0;
    uint32_t releases = 0;
    uint32_t freeBlocks = 0;
};
bool PoolGetClassStats(size_t sizeClass, PoolClassStats& out);

}  // namespace qxa
