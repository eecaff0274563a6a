#include "platform/FreeMemory.h"

#include <malloc.h>

namespace qxa::platform {

void ReleaseFreeMemory() noexcept { malloc_trim(0); }

}  // namespace qxa::platform
