/*
 * Hands both comparisons to the POSIX string functions, so the pointers must not be null.
 */
#include "platform/TextCase.h"

#include <strings.h>

namespace qxa {

namespace platform {

int CompareNoCase(const char* a, const char* b) { return strcasecmp(a, b); }

int CompareNoCase(const char* a, const char* b, std::size_t count) { return strncasecmp(a, b, count); }

}  // namespace platform

}  // namespace qxa
