#include "platform/Directories.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qxa {

namespace platform {

std::string JoinPath(const char* base, const char* name) {
    std::string path = base ? base : "";
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    if (!path.empty() && path.back() == '\\') path.back() = '/';
    path += name ? name : "";
    return path;
}

uint32_t CreateSubDirectory(const char* base, const char* name) {
    return mkdir(JoinPath(base, name).c_str(), 0777) == 0 ? 0 : uint32_t(errno);
}

uint32_t DeleteDirectoryTree(const char* base, const char* name, const char* pattern) {
    const std::string dir = JoinPath(base, name);
    uint32_t last = 0;
    if (pattern) {
        // "*.*" means every file, a name without a dot too.
        const std::string glob = std::strcmp(pattern, "*.*") == 0 ? "*" : pattern;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string file = dir + "/" + e->d_name;
                struct stat st {};
                if (lstat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
                if (fnmatch(glob.c_str(), e->d_name, 0) != 0) continue;
                if (unlink(file.c_str()) != 0) last = uint32_t(errno);
            }
            closedir(d);
        } else {
            last = uint32_t(errno);
        }
    }
    if (rmdir(dir.c_str()) != 0) last = uint32_t(errno);
    return last;
}

}  // namespace platform

}  // namespace qxa
