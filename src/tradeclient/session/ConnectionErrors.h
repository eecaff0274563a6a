#pragma once
// The time-out family of the executor's results and the texts the trade log
// gives them and the connect failures.
#include <cstdint>
#include <string>

namespace qxa {

// True for -18 to -15.
bool IsConnectionError(int32_t result);
// "Wait", "Recv", "Send", "Reconnect" for -15 to -18; empty otherwise.
const char* ConnectionErrorName(int32_t result);
// The text of a NetConnect result for the trade log, on one line.
std::string ConnectErrorText(int32_t code);

}  // namespace qxa
