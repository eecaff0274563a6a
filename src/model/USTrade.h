#pragma once
// A trade of the second (US) form: the own-trade fields it fills, then fields
// of its own. It is identified by its number and side like an own trade, and
// its update event changes the linked numbers, the status and the match time.
// Of the own-trade part it fills the ids, numbers, side, broker reference,
// price, quantity, value (the volume), accrued interest, commission, settlement
// date and code, repo values, settlement values and letter; its time holds the
// trade date as a day count since 1970.
#include <array>
#include <cstdint>

#include "model/TradeTrade.h"

namespace qxa {

struct CUSTrade {
    CTradeTrade trade;
    std::array<char, 13> firmCode{};    // exactly 12 characters from the wire
    std::array<char, 13> cpFirmCode{};  // the counterparty's firm
    std::array<char, 13> thirdFirmCode{};
    int64_t linkedNo = 0;
    int64_t secondLinkedNo = 0;
    uint8_t status = 0;  // 'M' settled and 'P' pending drive the positions
    int64_t repoTradeNo = 0;
    std::array<int32_t, 2> values1{};  // as sent
    int32_t secondPrice = 0;
    uint32_t matchTime = 0;  // seconds; 1 to 86399 is a time of day
    int64_t amount1 = 0;     // as sent
    char letter1 = 0;        // as sent
    char tradeKind = 0;
    std::array<int64_t, 2> amounts2{};  // as sent
    char letter2 = 0;                   // as sent
    int32_t value2 = 0;                 // as sent
    std::array<int64_t, 4> amounts3{};  // as sent
    char letter3 = 0;                   // as sent
    int32_t value3 = 0;                 // as sent
    char settled = 0;
    char clearingType = 0;
    int32_t value4 = 0;                 // as sent
    std::array<int64_t, 2> amounts5{};  // as sent
    int32_t value5 = 0;                 // as sent
    int64_t amount6 = 0;                // as sent
    int32_t value6 = 0;                 // as sent

    CTradeKey Key() const { return trade.Key(); }
};

inline constexpr uint8_t kUsTradeSettled = 'M';
inline constexpr uint8_t kUsTradePending = 'P';

}  // namespace qxa
