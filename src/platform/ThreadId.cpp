#include "platform/ThreadId.h"

#include <unistd.h>

namespace qxa {

namespace platform {

uint32_t CurrentThreadId() { return static_cast<uint32_t>(gettid()); }

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace platform

}  // namespace qxa
