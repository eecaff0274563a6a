#pragma once
// Text for a debugger: written to the standard error stream while a debugger is
// attached to the process, dropped otherwise.
#include <string_view>

namespace qxa {

namespace platform {

bool IsDebuggerAttached();
void DebuggerOutput(std::string_view text);

}  // namespace platform

}  // namespace qxa
