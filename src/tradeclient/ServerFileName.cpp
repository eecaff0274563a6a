/*
 * Refuses a name at its first forbidden byte, compared unsigned so that bytes from 0x80 up are
 * accepted.
 */
#include "tradeclient/ServerFileName.h"

namespace qxa {

bool IsSafeServerFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char ch : name) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '/' || ch == '\\' || ch == ':' || byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

}  // namespace qxa
