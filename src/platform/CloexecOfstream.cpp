#include "platform/CloexecOfstream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ext/stdio_filebuf.h>

namespace qxa {

namespace platform {

namespace {

using FileBuffer = __gnu_cxx::stdio_filebuf<char>;

int OpenForWriting(const std::string& path, std::ios::openmode mode) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    if (mode & std::ios::app) flags |= O_APPEND;
    if (mode & std::ios::trunc) flags |= O_TRUNC;
    for (;;) {
        const int fd = ::open(path.c_str(), flags, 0666);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

}  // namespace

CloexecOfstream::CloexecOfstream() : std::ostream(nullptr) {}

CloexecOfstream::~CloexecOfstream() {
    rdbuf(nullptr);
    m_file.reset();
}

void CloexecOfstream::open(const std::string& path, std::ios::openmode mode) {
    if (is_open()) close();
    mode |= std::ios::out;
    const int fd = OpenForWriting(path, mode);
    if (fd < 0) {
        setstate(std::ios::failbit);
        return;
    }
    // The buffer owns the descriptor from here on and closes it with itself.
    auto file = std::make_unique<FileBuffer>(fd, mode);
    if (!file->is_open()) {
        ::close(fd);
        setstate(std::ios::failbit);
        return;
    }
    m_file = std::move(file);
    rdbuf(m_file.get());  // clears the state, as a successful open does
}

void CloexecOfstream::close() {
    if (!m_file) {
        setstate(std::ios::failbit);
        return;
    }
    const bool flushed = m_file->pubsync() == 0;
    const bool closed = static_cast<FileBuffer*>(m_file.get())->close() != nullptr;
    m_file.reset();
    rdbuf(nullptr);
    if (!flushed || !closed) setstate(std::ios::failbit);
}

}  // namespace platform

}  // namespace qxa
