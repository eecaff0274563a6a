#pragma once
// The text boundary of every export: the client speaks UTF-8, the library works in
// Windows-1251, and each string handed to the client is a heap copy that the client
// returns through FreeMemory.
#include <string>
#include <string_view>

#include "platform/CodePage.h"

namespace qxa {

// UTF-8 to Windows-1251 and back; NULL or empty gives "". Invalid input and
// characters the code page lacks become '?'. Safe on any number of threads at once.
using platform::Cp1251ToUtf8;
using platform::Utf8ToCp1251;

// The client's C string as Windows-1251: the text itself when it is ASCII (the same in
// both), else its conversion in `storage`. The view is followed by a NUL either way.
std::string_view ClientTextToCp1251(const char* utf8, std::string& storage);

// A NUL-terminated UTF-8 heap copy of the Windows-1251 text, for the client; NULL
// only when memory is exhausted. Released with FreeClientString (FreeMemory). Never
// throws: it is the last step of every export, also of their failure paths.
char* ToClientString(std::string_view cp1251) noexcept;
void FreeClientString(char* buffer) noexcept;

}  // namespace qxa
