#pragma once
// The trade client's own text log of its exchanges with the server.
// Each entry starts on a new line with "hh:mm:ss.mmm {TID} "; the file is
// rolled over to "<name>.bak" when an open finds it at 1 MiB or more.
#include <cstdint>
#include <ctime>
#include <ostream>
#include <string>

#include "common/TradeClientLogStream.h"

namespace qxa {

constexpr uint64_t kTradeClientLogRollSize = 1048576;
constexpr const char* kDefaultTradeClientLog = "tsclient.log";

// Names, rolls over and opens the log, then writes the header: mode 0 the
// start line (after two line breaks when appending), mode 2 a ".", others
// nothing. An empty or null name is "tsclient.log". A name holding "%y%m%d"
// becomes today's date in that form and is never rolled over. With
// `truncate` the file is emptied and not rolled over. False when the name is
// empty after formatting or the file cannot be opened. The file is opened
// close-on-exec: the programs the host starts do not inherit it.
bool OpenTradeClientLog(TradeClientLogStream& stream, const char* name, int32_t truncate, int32_t headerMode);

// Replaces name + ".bak" by the file; true when the rename succeeded.
bool RollOverLogFile(const std::string& name);

// The entry prefix, the date prefix, the time of day's line break and a line break
// of their own are the log's structure: written raw on a TradeClientLogStream.
// Writes the entry prefix (local time, this thread's id) and flushes.
std::ostream& TsLogLinePrefix(std::ostream& stream);
// The prefix text itself: "\n09:05:07.042 {1A2C} ".
std::string TsLogLinePrefixText(int hour, int minute, int second, int millisecond, uint64_t threadId);
// "\n" MM/DD/YY " " HH:MM:SS " ", then flushes.
std::ostream& TsLogDateTimePrefix(std::ostream& stream);
// An optional line break, then the local time as "%2d:%02d:%02d", then flushes.
std::ostream& TsLogTimeOfDay(std::ostream& stream, bool newLine);
// A line break inside an entry.
std::ostream& TsLogLineBreak(std::ostream& stream);

void ClearBrokenDownTime(std::tm* time);

// Text in the OEM code page (866), for a log read on a console: a text of 520
// characters or more is cut to its first 516, followed by "+++".
std::ostream& TsLogOemText(std::ostream& stream, const char* text);
std::ostream& TsLogOemChar(std::ostream& stream, char c);
// Numbers beside them, through the stream's own number output.
std::ostream& TsLogOemNumber(std::ostream& stream, uint32_t value);
std::ostream& TsLogOemNumber(std::ostream& stream, int64_t value);
std::ostream& TsLogOemNumber(std::ostream& stream, int32_t value);

}  // namespace qxa
