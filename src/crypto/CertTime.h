#pragma once
// The date texts of the outside crypto libraries and the calendar times the
// certificate period checks compare.
#include <cstdint>
#include <ctime>

#include "crypto/CryptoInterfaces.h"

namespace qxa {

namespace QCRYPTO {

// "dd.mm.yyyy hh:mm:ss" (the message-protection library's form): the numbers
// at 0, 3, 6, 11, 14 and 17 into calendar fields (month less 1, year less
// 1900). False, the fields left at 0, for a text that is not of that form.
bool ParseMsgProDate(const char* text, std::tm& fields);

// Calendar fields read as local time, in seconds; -1 when they are not a time.
int64_t LocalCalendarTime(std::tm fields);

// A system time record as local calendar seconds; -1 when it is not a time.
int64_t CalendarTimeOf(const SystemTime& time);

}  // namespace QCRYPTO

}  // namespace qxa
