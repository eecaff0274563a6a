#pragma once
// The version values the client announces at login and writes into its log.
#include <cstdint>

namespace qxa {

inline constexpr char kClientKindLetter = 'f';
inline constexpr uint16_t kClientProtocol = 64;  // the server's protocol number is shown beside it
inline constexpr uint16_t kClientWord2 = 1;
inline constexpr uint16_t kClientWord3 = 460;
inline constexpr uint32_t kClientSystemVersion = 619;
// The banner's version text before the library's full version.
inline constexpr const char* kClientBannerPrefix = "6.19-Q64-37-";

}  // namespace qxa
