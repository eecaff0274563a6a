#include "platform/Debugger.h"

#include <unistd.h>

#include <fstream>
#include <string>

namespace qxa {

namespace platform {

bool IsDebuggerAttached() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0;
    return false;
}

void DebuggerOutput(std::string_view text) {
    if (!IsDebuggerAttached()) return;
    while (!text.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace platform

}  // namespace qxa
