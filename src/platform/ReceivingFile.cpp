#include "platform/ReceivingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qxa {

namespace platform {

uint32_t ReceivingFile::Open(const std::string& path, bool truncate) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    if (truncate) flags |= O_TRUNC;
    return OpenWith(path, flags);
}

uint32_t ReceivingFile::CreateNew(const std::string& path) {
    return OpenWith(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW);
}

uint32_t ReceivingFile::OpenWith(const std::string& path, int flags) {
    Close();
    // Read and write only: what arrives is data, never a program to run.
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) return static_cast<uint32_t>(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno != 0 ? errno : EINVAL;
        ::close(fd);
        return static_cast<uint32_t>(error);
    }
    if (::lseek(fd, 0, SEEK_END) < 0) {
        const int error = errno;
        ::close(fd);
        return static_cast<uint32_t>(error);
    }
    m_fd = fd;
    return 0;
}

uint32_t ReceivingFile::Write(const uint8_t* data, std::size_t size) {
    if (m_fd < 0) return EBADF;
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return static_cast<uint32_t>(errno);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

uint32_t ReceivingFile::Truncate() {
    if (m_fd < 0) return EBADF;
    if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) < 0) return static_cast<uint32_t>(errno);
    return 0;
}

int64_t ReceivingFile::Size() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

void ReceivingFile::Close() {
    if (m_fd < 0) return;
    ::close(m_fd);
    m_fd = -1;
}

uint32_t RenameFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : static_cast<uint32_t>(errno);
}

uint32_t RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return static_cast<uint32_t>(errno);
    // A file system without the flag: a new link fails the same way on a name taken.
    if (::link(from.c_str(), to.c_str()) != 0) return static_cast<uint32_t>(errno);
    ::unlink(from.c_str());
    return 0;
}

PathEntry WhatStandsAt(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? PathEntry::None : PathEntry::Other;
    if (S_ISLNK(st.st_mode)) return PathEntry::Link;
    return S_ISREG(st.st_mode) ? PathEntry::File : PathEntry::Other;
}

void RemoveFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
}

}  // namespace platform

}  // namespace qxa
