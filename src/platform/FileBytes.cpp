#include "platform/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <limits>

#include "platform/CodePage.h"

namespace qxa {

namespace platform {

int32_t WriteFileBytes(const char* path, const void* data, uint32_t size, uint32_t extraFlags, int32_t keepOpen) {
    if (!path || (size && !data)) return -1;
    int flags = O_WRONLY | O_CLOEXEC;
    if (extraFlags & kOpenAppend) flags |= O_APPEND;
    if (extraFlags & kOpenCreate) flags |= O_CREAT;
    if (extraFlags & kOpenTruncate) flags |= O_TRUNC;
    if (extraFlags & kOpenExclusive) flags |= O_EXCL;
    int fd = open(path, flags, 0600);
    if (fd < 0) return -1;
    if (keepOpen && fd == 0) {  // 0 means success without a descriptor: keep clear of it
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        close(fd);
        if (moved < 0) return -1;
        fd = moved;
    }
    const auto* p = static_cast<const uint8_t*>(data);
    size_t left = size;
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return -1;
        }
        p += n;
        left -= size_t(n);
    }
    if (keepOpen) return fd;
    close(fd);
    return 0;
}

namespace {

int32_t ReadAll(int fd, uint8_t* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += size_t(n);
    }
    return int32_t(got);
}

}  // namespace

int32_t ReadHandleToBuffer(int fd, uint8_t* buffer, uint32_t size) {
    if (fd < 0) return -1;
    const int32_t r =
        buffer ? ReadAll(fd, buffer, std::min<size_t>(size, size_t(std::numeric_limits<int32_t>::max()))) : -1;
    close(fd);
    return r;
}

int32_t ReadHandleToBuffer(int fd, std::vector<uint8_t>& buffer) {
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < 0 || st.st_size > std::numeric_limits<int32_t>::max()) {
        close(fd);
        return -1;
    }
    buffer.resize(size_t(st.st_size));
    const int32_t r = ReadAll(fd, buffer.data(), buffer.size());
    close(fd);
    if (r >= 0) buffer.resize(size_t(r));
    return r;
}

int32_t ReadFileToBuffer(const char* path, uint8_t* buffer, uint32_t size) {
    return path ? ReadHandleToBuffer(open(path, O_RDONLY | O_CLOEXEC), buffer, size) : -1;
}

int32_t ReadFileToBuffer(const char* path, std::vector<uint8_t>& buffer) {
    return path ? ReadHandleToBuffer(open(path, O_RDONLY | O_CLOEXEC), buffer) : -1;
}

int32_t ReadFileToBufferW(const char16_t* path, uint8_t* buffer, uint32_t size) {
    return path ? ReadFileToBuffer(Utf16ToUtf8(path).c_str(), buffer, size) : -1;
}

int32_t ReadFileToBufferW(const char16_t* path, std::vector<uint8_t>& buffer) {
    return path ? ReadFileToBuffer(Utf16ToUtf8(path).c_str(), buffer) : -1;
}

}  // namespace platform

}  // namespace qxa
