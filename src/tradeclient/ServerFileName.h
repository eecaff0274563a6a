#pragma once
// Whether a file name the server gives may be used inside a folder of ours:
// a bare name only, never a path that reaches out of the folder.
#include <string_view>

namespace qxa {

// False for an empty name, "." and "..", and any name holding a path
// separator ('/' or '\'), a drive (':') or a control character.
bool IsSafeServerFileName(std::string_view name);

}  // namespace qxa
