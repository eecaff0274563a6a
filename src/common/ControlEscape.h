#pragma once
// How a log writes a text that came from outside: a control byte is written as
// characters a terminal shows, never as the byte it would act on.
#include <string>
#include <string_view>

namespace qxa {

// C0 controls and DEL.
bool IsControlByte(char c);
bool HoldsControlByte(std::string_view text);

// Appends the text with each control byte escaped: CR, LF and tab as \r, \n and \t,
// any other (ESC, BEL, DEL, ...) as \xHH.
void AppendControlEscaped(std::string& out, std::string_view text);

}  // namespace qxa
