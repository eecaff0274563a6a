#pragma once
// The server's security record (R_SEC_NEW, code 40, in the main data reply and
// in the reply of the securities inquiry), written with the client's own field
// writers, and the records of the market file's securities.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testserver/MarketModel.h"

namespace qxa {

namespace testserver {

inline constexpr uint8_t kEventSecNew = 40;
// The system version the login reply reports: its records carry no settlement currency.
inline constexpr uint32_t kServerSystemVersion = 0;

// The code of a money id 1 to 8 ("RUR" for 1); "" for any other.
const char* MoneyCode(uint8_t moneyId);

struct SecNewBoard {
    uint16_t id = 0;
    int32_t lot = 1;
    int32_t minStep = 1;
    uint8_t decimals = 0;
    uint8_t boardByte = 0;
    double pointCost = 1.0;
    std::string settleCode;  // at most 12
    uint8_t primary = 0;
    int32_t accruedInt = 0;
    std::string settleCurrency;  // at most 4; written only for system versions from 618
};

// The record's fields in wire order. The optional tail groups are written when
// set; a record can be cut after any group to look like an older server's.
struct SecNewRecord {
    uint16_t secid = 0;
    uint8_t market = 0;
    uint8_t kind = 0;
    char instrClass = 0;
    std::string code;       // 25
    std::string shortName;  // 30
    std::string isin;       // 12
    uint8_t decimals = 0;
    int32_t priceValue = 0;
    uint8_t statusFlags = 0;
    int32_t rateValue = 0;
    uint8_t derivativesFlags = 0;  // kinds 4 and 5
    std::string underlying;        // kinds 4 and 5 with flag bits 12
    uint8_t extraFlags = 0;
    std::vector<SecNewBoard> boards;
    bool endBoards = true;  // the board list's end mark 65535
    // Required groups since 03-07-12 and 25-12-12; cut: false drops them.
    bool currencyGroup = true;
    std::string currencyCode;  // 4
    bool typeGroup = true;
    uint8_t quotesType = 0;
    uint8_t market14Kind = 0;
    bool basePriceGroup = true;
    int32_t basePrice = 0;
    std::array<uint8_t, 16> zone{};
    std::optional<std::pair<std::string, std::string>> micTicker;  // 5, 25
    struct Tail {
        int32_t previousClose = 0;
        int32_t expiryDate = 0;
        std::string text1;  // 25
        std::string text2;  // 6
    };
    std::optional<Tail> tail;  // only after micTicker
};

// The record's bytes (inside its size block).
std::vector<uint8_t> EncodeSecNew(const SecNewRecord& record, uint32_t systemVersion);
// The event: code 40, a big-endian 2-byte size, the record.
std::vector<uint8_t> SecNewEvent(const SecNewRecord& record, uint32_t systemVersion);

// The record of one of the market file's securities: its market is its first
// board's, its boards are written in file order with the first as primary.
SecNewRecord SecNewOf(const MarketModel& model, const SecurityRecord& security);
// The events of the file's securities that the snapshot holds, in file order.
std::vector<std::vector<uint8_t>> SecNewEvents(const MarketModel& model, uint32_t systemVersion);

}  // namespace testserver

}  // namespace qxa
