#pragma once
// One security as the server's R_SEC_NEW record announces it (the same record
// answers the securities inquiry): decoded into a security record, checked
// against the reference lists, with the fields the reader derives and its
// boards in the securities record's pit order.
#include "model/SecurityData.h"
#include "tradeclient/records/ReaderContext.h"

namespace qxa {

class CSocketStream;

// The labels the reader fails with.
inline constexpr const char* kSecReadId = "RQ_GET_SECURITIES: read m_wSymbol";
inline constexpr const char* kSecReadSymbol = "RQ_GET_SECURITIES: symbol read failed";

// Decodes the record at the stream's cursor, bounded by its open block. A
// failed read or check throws std::runtime_error with the check's label. A
// board with more decimals than prices can carry is left out (logged).
CSecurityData DecodeSecurityRecord(CSocketStream& stream, const ReaderContext& lists);

}  // namespace qxa
