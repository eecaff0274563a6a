#pragma once
// Process-wide switches set by the connect command and read everywhere.
#include <atomic>
#include <cstdint>

namespace qxa {

// Language of the texts for the client: 0 Russian (the default), 1 English.
extern std::atomic<uint32_t> LanguageSwitch;

// When set, time texts in messages carry milliseconds.
extern std::atomic<bool> MillisecondsInTimes;

}  // namespace qxa
