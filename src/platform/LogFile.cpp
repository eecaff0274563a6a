#include "platform/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qxa {

namespace platform {

namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

int OpenForAppend(const std::filesystem::path& path) {
    for (;;) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

}  // namespace

LogFile::~LogFile() { Close(); }

std::error_code LogFile::Open(const std::filesystem::path& path) {
    Close();
    m_fd = OpenForAppend(path);
    if (m_fd < 0 && errno == ENOENT) {
        // The directory went away while the library ran: made again, as at the start.
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        m_fd = OpenForAppend(path);
    }
    return m_fd < 0 ? LastError() : std::error_code();
}

std::error_code LogFile::Append(std::string_view text) {
    // One call writes a regular file whole; the loop is for a write cut short by a
    // signal or by a disk that filled up meanwhile (the next call then says so).
    while (!text.empty()) {
        const ssize_t n = write(m_fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        if (n == 0) return std::make_error_code(std::errc::io_error);
        text.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

bool LogFile::WriteAll(int fd, const char* data, size_t size) noexcept {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void LogFile::Close() noexcept {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

}  // namespace platform

}  // namespace qxa
