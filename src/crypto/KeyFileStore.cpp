#include "crypto/KeyFileStore.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/Directories.h"
#include "platform/FileBytes.h"

namespace qxa {

namespace csp {

uint32_t SaveKeyFiles(const char* keyDirectory, const char* subdirectory, const KeyFileImage& files,
                      const char*& step) {
    step = "";
    const std::string base = keyDirectory ? keyDirectory : "";
    const bool sub = subdirectory && *subdirectory;
    std::string dir = base;
    if (sub) {
        const uint32_t r = platform::CreateSubDirectory(base.c_str(), subdirectory);
        if (r != 0 && r != EEXIST) {
            step = "CreateSubdir";
            return r;
        }
        dir = platform::JoinPath(base.c_str(), subdirectory);
    }
    const std::string dataPath = platform::JoinPath(dir.c_str(), kKeyDataFile);
    const std::string headerPath = platform::JoinPath(dir.c_str(), kKeyHeaderFile);
    auto undo = [&](bool dataWritten, bool headerWritten, const char* failed) {
        const uint32_t code = errno ? static_cast<uint32_t>(errno) : 5u;
        if (dataWritten) std::remove(dataPath.c_str());
        if (headerWritten) std::remove(headerPath.c_str());
        if (sub) platform::DeleteDirectoryTree(base.c_str(), subdirectory, nullptr);  // only when empty
        step = failed;
        return code;
    };
    errno = 0;
    if (platform::WriteFileBytes(dataPath.c_str(), files.data.data(), static_cast<uint32_t>(files.data.size()),
                                 platform::kOpenCreate | platform::kOpenTruncate, 0) < 0)
        return undo(false, false, kKeyDataFile);
    if (platform::WriteFileBytes(headerPath.c_str(), files.header.data(), static_cast<uint32_t>(files.header.size()),
                                 platform::kOpenCreate | platform::kOpenTruncate, 0) < 0)
        return undo(true, true, kKeyHeaderFile);
    return 0;
}

}  // namespace csp

}  // namespace qxa
