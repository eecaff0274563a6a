#pragma once
// The fields of a security's details (the reply of RQ_SEC_SPEC), by the
// bit of the record's field mask that announces each one.
#include <cstdint>

namespace qxa {

class CSecurityData;
class CSocketStream;

inline constexpr int kSecSpecFieldBits = 42;  // bits 42 to 63 carry no field

// Reads the field of the bit from the stream into `to`; false when it cannot be read.
bool ReadSecSpecField(int bit, CSocketStream& stream, CSecurityData& to);
// Copies the field of the bit from one record into another.
void CopySecSpecField(int bit, const CSecurityData& from, CSecurityData& to);

}  // namespace qxa
