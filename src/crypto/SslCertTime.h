#pragma once
// The SSL library's date texts, "Mon dd hh:mm:ss yyyy".
#include <ctime>

namespace qxa {

namespace QCRYPTO {

// The month from the text's first three characters, the day at character 4
// (a leading blank allowed), the hour at 7, the minute at 10, the second at 13
// and the year at 16 (less 1900); the other fields 0. False, every field 0,
// for no text, an empty one, an unknown month name or a field out of range.
bool parseCertTime(const char* text, std::tm& fields);

}  // namespace QCRYPTO

}  // namespace qxa
