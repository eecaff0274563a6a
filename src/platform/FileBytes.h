#pragma once
// Whole files in one call: bytes written to a file, a file read into a buffer.
// Paths are given to the system as they are.
#include <cstdint>
#include <vector>

namespace qxa {

namespace platform {

// Open flags as callers pass them (these values, not the system's).
inline constexpr uint32_t kOpenAppend = 0x0008;
inline constexpr uint32_t kOpenCreate = 0x0100;
inline constexpr uint32_t kOpenTruncate = 0x0200;
inline constexpr uint32_t kOpenExclusive = 0x0400;

// Writes the bytes (a created file is readable and writable by its owner).
// -1 on failure; 0 with the file closed, or the open descriptor with keepOpen.
int32_t WriteFileBytes(const char* path, const void* data, uint32_t size, uint32_t extraFlags, int32_t keepOpen);
// Reads up to `size` bytes into the caller's buffer; the bytes read or -1.
int32_t ReadFileToBuffer(const char* path, uint8_t* buffer, uint32_t size);
// Reads the whole file (below 2 GiB) into `buffer`; the bytes read or -1.
int32_t ReadFileToBuffer(const char* path, std::vector<uint8_t>& buffer);
// The same with a UTF-16 path, given to the system as UTF-8.
int32_t ReadFileToBufferW(const char16_t* path, uint8_t* buffer, uint32_t size);
int32_t ReadFileToBufferW(const char16_t* path, std::vector<uint8_t>& buffer);
// The same on an open descriptor, which is closed.
int32_t ReadHandleToBuffer(int fd, uint8_t* buffer, uint32_t size);
int32_t ReadHandleToBuffer(int fd, std::vector<uint8_t>& buffer);

}  // namespace platform

}  // namespace qxa
