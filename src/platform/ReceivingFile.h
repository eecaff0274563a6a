#pragma once
// A file written piece by piece as it arrives: opened without following a
// symbolic link at its end, never executable, not inherited by programs the
// host starts. Paths are given to the system as they are.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qxa {

namespace platform {

class ReceivingFile {
public:
    ReceivingFile() = default;
    ~ReceivingFile() { Close(); }
    ReceivingFile(const ReceivingFile&) = delete;
    ReceivingFile& operator=(const ReceivingFile&) = delete;

    // Opens the file for writing at its end, creating it when missing (and
    // cutting it to 0 bytes with `truncate`); 0 or the error number.
    uint32_t Open(const std::string& path, bool truncate);
    // Creates the file, which must not be there yet (nor a link in its
    // place); 0 or the error number, EEXIST when something stands there.
    uint32_t CreateNew(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    // All the bytes, or the error number.
    uint32_t Write(const uint8_t* data, std::size_t size);
    // Cuts the file to 0 bytes; 0 or the error number.
    uint32_t Truncate();
    // The file's size now, -1 when it cannot be told.
    int64_t Size() const;
    void Close();

private:
    uint32_t OpenWith(const std::string& path, int flags);

    int m_fd = -1;
};

// 0 or the error number; a file at `to` is replaced.
uint32_t RenameFile(const std::string& from, const std::string& to);
// 0 or the error number; EEXIST when anything stands at `to`, which is left as it is.
uint32_t RenameNoReplace(const std::string& from, const std::string& to);

// What stands at a path, a link at its end not followed.
enum class PathEntry { None, File, Link, Other };
PathEntry WhatStandsAt(const std::string& path);
// Removes a file (not a directory); a missing file is no error.
void RemoveFile(const std::string& path);

}  // namespace platform

}  // namespace qxa
