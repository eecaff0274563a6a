#pragma once
// Line input and small output helpers for a console program: a line read key by
// key from the controlling terminal (a password shown as '*'), line breaks and
// carriage returns on the standard output, a text cut to a width.
#include <cstdint>

namespace qxa {

namespace platform {

// Reads one line from the controlling terminal into `buffer` (room for size
// characters and the terminator), keys one at a time without the terminal's own
// echo. With echo the buffer's present text is shown first and kept as the start
// of the line, and each key is shown; without it the buffer starts empty and each
// key shows as '*', and after Enter the stars are made up to 10. A printable key
// is added (the bell when the buffer is full), Backspace takes one back, Escape
// all (the bell when there is nothing to take), Enter ends the line. Returns the
// line's length, or -1 when there is no terminal.
int32_t ConsoleReadLine(char* buffer, int32_t size, bool echo);
// The same on a terminal the caller opened: keys from `in`, what is shown to `out`.
int32_t ConsoleReadLineOn(int in, int out, char* buffer, int32_t size, bool echo);

// A line break on the standard output when the stored state is set, otherwise a
// carriage return when asked; then the new state is stored.
void ConsoleLineBreak(uint32_t newState, uint32_t carriageReturn);
// A carriage return on the standard output when the flag is set.
void ConsoleCarriageReturn(uint32_t flag);
// With cut, a text longer than width characters ends there.
void CutText(char* buffer, int32_t width, bool cut);

}  // namespace platform

}  // namespace qxa
