#pragma once
// One security as the server's R_SEC_NEW record announces it (the same record
// answers the securities inquiry): decoded into a security record, checked
// against the reference lists, with the fields the reader derives and its
// boards in the securities record's pit order.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/TimeZone.h"
#include "model/ReferenceRecords.h"
#include "model/SecurityData.h"

namespace qxa {

class CSocketStream;

// What the reader needs of the cache and the session, as copies.
struct SecurityReadLists {
    std::vector<CMarket> markets;
    std::vector<CSecType> secTypes;
    std::vector<CBoard> boards;
    std::function<int32_t(uint8_t)> columnIndex;  // the position of a parameter column, -1 when absent
    uint32_t systemVersion = 0;
    bool english = false;
    TimeZoneRecord utc{};
    int64_t now = 0;  // UTC seconds of the zone's offset, 0 for now
    // A line for the trade log (a currency not found, a board refused).
    std::function<void(const std::string&)> log;
};

// The labels the reader fails with.
inline constexpr const char* kSecReadId = "RQ_GET_SECURITIES: read m_wSymbol";
inline constexpr const char* kSecReadSymbol = "RQ_GET_SECURITIES: symbol read failed";

// Decodes the record at the stream's cursor, bounded by its open block. A
// failed read or check throws std::runtime_error with the check's label. A
// board with more decimals than prices can carry is left out (logged).
CSecurityData DecodeSecurityRecord(CSocketStream& stream, const SecurityReadLists& lists);

}  // namespace qxa
