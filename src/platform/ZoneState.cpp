/*
 * Copies the C library's zone globals: the name pointers, not their text.
 */
#include "platform/ZoneState.h"

#include <time.h>

namespace qxa {

namespace platform {

ZoneState CurrentZoneState() noexcept { return {tzname[0], tzname[1], timezone, daylight}; }

}  // namespace platform

}  // namespace qxa
