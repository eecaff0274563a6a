#pragma once
// Sub-directories made and removed by name under a base directory, with the
// system's error numbers. Paths are given to the system as they are.
#include <cstdint>
#include <string>

namespace qxa {

namespace platform {

// base + "/" + name ("\" or "/" at the end of the base counts as the separator).
std::string JoinPath(const char* base, const char* name);
// 0, or the error number (an existing directory gives EEXIST).
uint32_t CreateSubDirectory(const char* base, const char* name);
// Deletes the files of the directory that match the pattern ("*.*" is every
// file), then the directory when it is empty; 0 or the last error number.
uint32_t DeleteDirectoryTree(const char* base, const char* name, const char* pattern);

}  // namespace platform

}  // namespace qxa
