#pragma once
// File names at the file-system boundary. The library keeps paths as Windows-1251
// text, the way the system's ANSI file functions take them; Linux file names are
// UTF-8, so a path is converted exactly where it meets the file system.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/CodePage.h"

namespace qxa {

namespace platform {

inline std::filesystem::path PathFromCp1251(std::string_view cp1251) {
    return std::filesystem::path(Cp1251ToUtf8(cp1251));
}

inline std::string PathToCp1251(const std::filesystem::path& path) { return Utf8ToCp1251(path.native()); }

}  // namespace platform

}  // namespace qxa
