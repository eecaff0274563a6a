#pragma once
// Hides secrets in command text before it is logged.
#include <string>

namespace qxa {

// Replaces the content of every password element with "*" (up to its end tag, or to
// the end of the text when there is none) and the value of every attribute named
// password, oldpass, newpass or pin, in any element, with "*". Works on text that is
// not well-formed too, so that a refused command is hidden the same way as one that
// runs; the rest of the text is kept byte for byte.
void MaskPasswords(std::string& text);

}  // namespace qxa
