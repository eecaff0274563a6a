/*
 * Keeps the mode in one atomic word that starts at 0; values other than 1 count as off.
 */
#include "common/TraceDumpMode.h"

#include <atomic>

namespace qxa {

namespace {
std::atomic<uint32_t> g_traceDumpMode{0};
}  // namespace

uint32_t GetTraceDumpMode() { return g_traceDumpMode.load(std::memory_order_relaxed); }
bool IsTraceDumpOn() { return GetTraceDumpMode() == 1; }

}  // namespace qxa
