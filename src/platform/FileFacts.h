#pragma once
// Facts about files and small changes to them, with the system's error numbers
// where a caller wants to know why. Paths are given to the system as they are.
#include <cstdint>

namespace qxa {

namespace platform {

// The size and the last write time (seconds since 1970); false when no such file.
bool GetFileSizeAndTime(const char* path, int64_t& size, uint32_t& time);
bool SetFileWriteTime(const char* path, uint32_t seconds);
void DeleteFileIfEmpty(const char* path);
// True when something matches the path (wildcards allowed), a directory only
// when !filesOnly; otherwise the error number is stored through `error`.
bool FileExists(const char* path, uint8_t filesOnly, uint32_t* error = nullptr);
// 0 when a new file can be created at the path (it is removed at once), else the error number.
int32_t CanCreateFile(const char* path);

}  // namespace platform

}  // namespace qxa
