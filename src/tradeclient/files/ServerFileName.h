#pragma once
// Whether a file name the server gives may be used inside a folder of ours:
// a bare name only, never a path that reaches out of the folder, and never a
// hidden name (a host's settings files are named so).
#include <string_view>

namespace qxa {

// Why the name is refused, none when it may be used: an empty name, "." and
// "..", and any name holding a path separator ('/' or '\'), a drive (':') or a
// control character would leave its folder; any other name starting with "."
// is hidden.
const char* ServerFileNameRefusal(std::string_view name);
bool IsSafeServerFileName(std::string_view name);

}  // namespace qxa
