#pragma once
// The library's version texts; the numbers come from the build's one definition.
#include <qxmlaccessor_version.h>

#include <string_view>

namespace qxa {

inline constexpr std::string_view kLibraryVersion = QXMLACCESSOR_VERSION;        // "2.21.8"
inline constexpr std::string_view kSystemVersion = QXMLACCESSOR_SYSTEM_VERSION;  // "6.19"
inline constexpr std::string_view kFullVersion = QXMLACCESSOR_FULL_VERSION;      // "6.19.2.21.8"

}  // namespace qxa
