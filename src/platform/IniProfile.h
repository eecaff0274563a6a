#pragma once
// Reads of an INI file the way the platform's profile calls read them: sections
// and keys matched without regard to case, blanks around keys and values
// dropped, a value in matching quotes given without them, ';' lines skipped.
// A file that cannot be read, or an empty file name, gives the default.
#include <cstdint>

namespace qxa {

namespace platform {

// The key's value as a decimal number: its leading digits, 0 when there are
// none or the value is negative; `fallback` when the key is missing.
uint32_t IniReadInt(const char* section, const char* key, const char* file, uint32_t fallback);

// The key's value (empty when missing), cut to size - 1 characters, into the
// caller's buffer, or, without one (or with size 0), into this thread's buffer of
// 256 bytes. Returns the buffer.
const char* IniReadText(const char* section, const char* key, const char* file, char* buffer, uint32_t size);

}  // namespace platform

}  // namespace qxa
