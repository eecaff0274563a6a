#pragma once
// The text boundary of every export: the client speaks UTF-8, the library works in
// Windows-1251, and each string handed to the client is a heap copy that the client
// returns through FreeMemory.
#include <string>
#include <string_view>

// UTF-8 to Windows-1251; NULL or empty gives "". Invalid input and characters the
// code page lacks become '?'. Safe on any number of threads at once.
std::string Utf8ToCp1251(const char* utf8);
std::string Cp1251ToUtf8(const char* cp1251);
std::string Cp1251ToUtf8(std::string_view cp1251);

// A NUL-terminated UTF-8 heap copy of the Windows-1251 text, for the client; NULL
// only when memory is exhausted. Released with FreeClientString (FreeMemory).
char* ToClientString(std::string_view cp1251);
void FreeClientString(char* buffer);
