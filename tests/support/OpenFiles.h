#pragma once
// The files this process holds open, as /proc/self/fd names them: whether a file is
// open, and whether every descriptor of it is closed on exec (a child the host starts
// must not inherit it).
#include <fcntl.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace testsupport {

// Each descriptor open on the file: nullopt when none is, otherwise whether all of
// them carry FD_CLOEXEC.
inline std::optional<bool> ClosedOnExec(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path wanted = fs::weakly_canonical(file, ec);
    std::optional<bool> all;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        const fs::path target = fs::read_symlink(entry.path(), linkError);
        if (linkError || target != wanted) continue;
        const int flags = fcntl(std::stoi(entry.path().filename().string()), F_GETFD);
        all = all.value_or(true) && flags >= 0 && (flags & FD_CLOEXEC) != 0;
    }
    return all;
}

}  // namespace testsupport
