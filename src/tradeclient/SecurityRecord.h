#pragma once
// One security as the server's R_SEC_NEW record announces it (the same record
// answers the securities inquiry), decoded and checked, with the fields the
// reader derives, and its boards in the order the reader places them.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/TimeZone.h"
#include "model/ReferenceRecords.h"

namespace qxa {

class CSocketStream;

// One board of the record, with what the board list adds by board id.
struct CSecNewPit {
    uint16_t m_BoardID = kNoBoard;
    uint32_t lotSize = 0;
    int32_t minStep = 0;
    uint8_t decimals = 0;
    uint8_t boardByte = 0;
    double pointCost = 0.0;
    std::array<char, 13> settleCode{};
    uint8_t primary = 0;
    int32_t accruedInt = 0;
    std::array<char, 5> settleCurrency{};  // the server's text, when it sends one
    // From the board list.
    std::array<char, 8> boardCode{};
    uint16_t boardKinds = 0;
    uint8_t boardListByte = 0;
    std::array<char, 9> boardListText{};
    uint8_t boardListByte2 = 0;
    uint8_t boardFlags = 0;
    uint8_t signPrice = 0;
    int32_t currency = -1;  // dictionary index; -2: the security's
};

struct CSecNewRecord {
    uint16_t secid = 0xFFFF;
    uint8_t market = 0;
    uint8_t secType = 0;
    char instrClass = 0;
    std::array<char, 26> code{};
    std::array<char, 31> shortName{};
    std::array<char, 13> isin{};
    uint8_t decimals = 0;
    int32_t priceValue = 0;
    uint8_t statusFlags = 0;
    int32_t rateValue = 0;
    uint8_t derivativesFlags = 0;
    std::array<char, 26> underlying{};
    uint8_t extraFlags = 0;
    std::vector<CSecNewPit> pits;
    std::array<char, 5> currencyCode{};
    uint8_t quotesType = 0;
    uint8_t market14Kind = 0;
    int32_t basePrice = 0;
    TimeZoneRecord zone{};
    std::array<char, 6> mic{};
    std::array<char, 26> ticker{};
    int32_t previousClose = 0;
    int32_t expiryDate = 0;
    std::array<char, 26> furtherText1{};
    std::array<char, 7> furtherText2{};
    // Derived.
    uint8_t orderOptions = 0;
    int32_t currency = -1;
    uint8_t keyParameter = 0;
    int32_t keyColumn = 0;
    uint8_t changeColumn = 255;
    std::string secondName;
    int32_t strike = 0;
    uint8_t securityBoardByte = 0;
    std::array<char, 13> settleCode{};  // the primary board's
    int32_t timeOffset = -1;            // the zone's local time minus UTC now, seconds
};

// What the reader needs of the cache and the session, as copies.
struct SecurityReadLists {
    std::vector<CMarket> markets;
    std::vector<CSecType> secTypes;
    std::vector<CBoard> boards;
    std::function<int32_t(uint8_t)> columnIndex;  // the position of a parameter column, -1 when absent
    uint32_t systemVersion = 0;
    bool english = false;
    TimeZoneRecord utc{};
    int64_t now = 0;  // UTC seconds, for the zone's offset
    // A server text for a line of the log (the missing currency); may be empty.
    std::function<void(const std::string&)> log;
};

// The labels the reader fails with.
inline constexpr const char* kSecReadId = "RQ_GET_SECURITIES: read m_wSymbol";
inline constexpr const char* kSecReadSymbol = "RQ_GET_SECURITIES: symbol read failed";

// Decodes the record at the stream's cursor, bounded by its open block. A
// failed read or check throws std::runtime_error with the check's label.
CSecNewRecord DecodeSecurityRecord(CSocketStream& stream, const SecurityReadLists& lists);

// Places a pit: primary pits first, then pits taking orders (board kind bit 0)
// without the bits 0x288, then those with one of them, then the rest; arrival
// order within each group.
void PlacePit(std::vector<CSecNewPit>& pits, const CSecNewPit& pit);

}  // namespace qxa
