#pragma once
// Overwrites what held a secret (a password, a proxy password) before the
// memory is let go, in a way the compiler may not leave out.
#include <string.h>

#include <cstddef>
#include <string>

namespace qxa {

inline void WipeBytes(void* data, std::size_t size) {
    if (data && size) explicit_bzero(data, size);
}

// The characters are overwritten, then the text is emptied.
inline void WipeText(std::string& text) {
    WipeBytes(text.data(), text.size());
    text.clear();
}

}  // namespace qxa
