#pragma once
// The texts the negdeal and report elements share. Their moments are calendar
// texts of their own: always "dd.mm.yyyy HH:MM:SS", never milliseconds nor the
// utc_time shift; a moment within the first day is a time of day on the day of
// the last server time.
#include <cstdint>
#include <string>
#include <string_view>

namespace qxa {

// The text of `moment`; `dayStart` is the start of the day of the last server
// time. A negative moment (as the server's signed 32 bits) cannot be shown:
// throws "Failed to format <what> time: gmtime error (<moment>)".
std::string DealTimeText(uint32_t moment, std::string_view what, uint64_t dayStart);
// The same, "0" for a moment of 0.
std::string DealTimeOrZero(uint32_t moment, std::string_view what, uint64_t dayStart);

}  // namespace qxa
