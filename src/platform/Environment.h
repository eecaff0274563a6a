#pragma once
// A setting the process's environment gives.
#include <cstdlib>
#include <string>

namespace qxa::platform {

// The variable's text, empty when it is not set.
inline std::string EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace qxa::platform
