#include "common/TextBoundary.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/CodePage.h"
#include "platform/CriticalSection.h"

namespace qxa {

namespace {

// Guards the heap copies handed to the client.
platform::CriticalSection& HeapCopyLock() {
    static platform::CriticalSection lock;
    return lock;
}

}  // namespace

char* ToClientString(std::string_view cp1251) noexcept {
    try {
        platform::CriticalSectionLock guard(HeapCopyLock());
        const std::string utf8 = platform::Cp1251ToUtf8(cp1251);
        // The C allocator: the client hands the buffer back through FreeMemory, a C call.
        char* buffer = static_cast<char*>(std::malloc(utf8.size() + 1));
        if (!buffer) return nullptr;
        std::memcpy(buffer, utf8.c_str(), utf8.size() + 1);
        return buffer;
    } catch (...) {
        return nullptr;
    }
}

void FreeClientString(char* buffer) noexcept { std::free(buffer); }

}  // namespace qxa
