#pragma once
// The calendar text every message shows for a moment. The moment is already in the
// zone it is shown in (see OutputTime.h for the utc_time conversion), so it is
// broken down as UTC and the machine's zone plays no part.
#include <cstdint>
#include <string>

namespace qxa {

// "dd.mm.yyyy HH:MM:SS" for a moment above one day; "HH:MM:SS" for 0 to 86400
// (a time of day; 86400 is 00:00:00); empty for a negative moment or one that
// cannot be broken down.
void FormatDateTime(int64_t moment, std::string& out);
// FormatDateTime and, with the connect parameter milliseconds on, "." and three
// digits. Milliseconds of 1000 or more show as 000; above 1000 a warning is logged.
void FormatTime(int64_t moment, std::string& out, uint32_t milliseconds, bool showMilliseconds);

}  // namespace qxa
