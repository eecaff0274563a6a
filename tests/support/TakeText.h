#pragma once
// A text the library handed out, as a string, released with the function that
// owns it (FreeMemory, or the library's own release for tests inside it).
#include <string>

namespace support {

template <typename Release>
std::string TakeText(char* text, Release release) {
    if (!text) return "<null>";
    std::string s(text);
    release(text);
    return s;
}

}  // namespace support
