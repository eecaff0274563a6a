/*
 * Defines two process-wide atomics, constant-initialised and so readable by any static
 * initialiser.
 */
#include "common/ProcessSwitches.h"

namespace qxa {

std::atomic<uint32_t> LanguageSwitch{0};
std::atomic<bool> MillisecondsInTimes{false};

}  // namespace qxa
