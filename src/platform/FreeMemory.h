#pragma once
// Gives the memory the allocator keeps free back to the system, after a large
// store was emptied (a session's cache at its end).
namespace qxa::platform {

void ReleaseFreeMemory() noexcept;

}  // namespace qxa::platform
