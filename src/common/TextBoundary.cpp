#include "common/TextBoundary.h"

#include <cstdlib>
#include <cstring>

#include "platform/CodePage.h"

namespace qxa {

std::string_view ClientTextToCp1251(const char* utf8, std::string& storage) {
    if (!utf8) return "";
    const std::string_view text(utf8);
    if (platform::IsAscii(text)) return text;
    storage = platform::Utf8ToCp1251(text);
    return storage;
}

char* ToClientString(std::string_view cp1251) noexcept {
    try {
        // ASCII is the same in both: copied as it is, without a string between.
        std::string utf8;
        std::string_view text = cp1251;
        if (!platform::IsAscii(cp1251)) {
            utf8 = platform::Cp1251ToUtf8(cp1251);
            text = utf8;
        }
        // The C allocator: the client hands the buffer back through FreeMemory, a C call.
        char* buffer = static_cast<char*>(std::malloc(text.size() + 1));
        if (!buffer) return nullptr;
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\0';
        return buffer;
    } catch (...) {
        return nullptr;
    }
}

void FreeClientString(char* buffer) noexcept { std::free(buffer); }

}  // namespace qxa
