#pragma once
// A file the logs append to. Each Append hands the whole text to the system at
// once, so that a record is in the file, not in a buffer of ours, when it returns,
// and records of several writers never mix within a line. Not locked: one writer
// at a time.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace qxa {

namespace platform {

class LogFile {
public:
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens the file for appending, creating it and any missing directory above
    // it; the file open before is closed first. Answers the system's error.
    std::error_code Open(const std::filesystem::path& path);
    // Writes all of the text at the end of the file; answers the system's error.
    std::error_code Append(std::string_view text);
    void Close() noexcept;
    bool IsOpen() const noexcept { return m_fd >= 0; }
    // The open file's descriptor, or -1, for a write from a fatal-signal hook.
    int Descriptor() const noexcept { return m_fd; }

    // All of the bytes to the descriptor, with write(2) alone: async-signal-safe.
    static bool WriteAll(int fd, const char* data, size_t size) noexcept;

private:
    int m_fd = -1;
};

}  // namespace platform

}  // namespace qxa
