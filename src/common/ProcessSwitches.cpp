#include "common/ProcessSwitches.h"

std::atomic<uint32_t> LanguageSwitch{0};
std::atomic<bool> MillisecondsInTimes{false};
