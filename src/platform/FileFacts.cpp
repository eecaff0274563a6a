#include "platform/FileFacts.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>

namespace qxa {

namespace platform {

bool GetFileSizeAndTime(const char* path, int64_t& size, uint32_t& time) {
    struct stat st {};
    if (!path || stat(path, &st) != 0) return false;
    size = int64_t(st.st_size);
    time = uint32_t(st.st_mtim.tv_sec);
    return true;
}

bool SetFileWriteTime(const char* path, uint32_t seconds) {
    if (!path) return false;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(seconds);
    times[1].tv_nsec = 0;
    return utimensat(AT_FDCWD, path, times, 0) == 0;
}

void DeleteFileIfEmpty(const char* path) {
    struct stat st {};
    if (path && stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) unlink(path);
}

bool FileExists(const char* path, uint8_t filesOnly, uint32_t* error) {
    if (!path || !*path) {
        if (error) *error = ENOENT;
        return false;
    }
    auto matches = [filesOnly](const char* p) {
        struct stat st {};
        return stat(p, &st) == 0 && !(filesOnly && S_ISDIR(st.st_mode));
    };
    if (!std::strpbrk(path, "*?")) {
        struct stat st {};
        if (stat(path, &st) != 0) {
            if (error) *error = uint32_t(errno);
            return false;
        }
        if (filesOnly && S_ISDIR(st.st_mode)) {
            if (error) *error = EISDIR;
            return false;
        }
        return true;
    }
    glob_t g{};
    bool found = false;
    if (glob(path, GLOB_NOSORT, nullptr, &g) == 0)
        for (size_t i = 0; i < g.gl_pathc && !found; ++i) found = matches(g.gl_pathv[i]);
    globfree(&g);
    if (!found && error) *error = ENOENT;
    return found;
}

int32_t CanCreateFile(const char* path) {
    if (!path) return EINVAL;
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    close(fd);
    unlink(path);
    return 0;
}

}  // namespace platform

}  // namespace qxa
