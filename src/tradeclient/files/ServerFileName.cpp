/*
 * Tests a server-given name byte by byte and returns the reason for refusal, or null.
 */
#include "tradeclient/files/ServerFileName.h"

namespace qxa {

const char* ServerFileNameRefusal(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return "its name would leave its folder";
    for (const char ch : name) {
        // Without the cast, bytes from 0x80 up could be negative and be refused as control
        // characters.
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '/' || ch == '\\' || ch == ':' || byte < 0x20 || byte == 0x7F)
            return "its name would leave its folder";
    }
    if (name.front() == '.') return "its name starts with \".\"";
    return nullptr;
}

bool IsSafeServerFileName(std::string_view name) { return ServerFileNameRefusal(name) == nullptr; }

}  // namespace qxa
