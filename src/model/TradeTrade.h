#pragma once
// The client's own trade: a fill of one of its orders as the server reports it.
// A trade is identified by its number and side (CTradeKey): the same fill may
// come again (a snapshot replayed after a recovery, a repeated event) and then
// names the record held, never a second one. Fields "as sent" are kept with
// the record and passed on unchanged; nothing here interprets them. Prices are
// mantissas in the decimals of the trade's board; money values have 2 decimals.
#include <array>
#include <compare>
#include <cstdint>

namespace qxa {

// What identifies a trade (own or US form): its exchange number and side.
struct CTradeKey {
    int64_t tradeNo = 0;
    char side = 0;  // 'B' or 'S'
    friend auto operator<=>(const CTradeKey&, const CTradeKey&) = default;
};

struct CTradeTrade {
    uint16_t secId = 0;
    uint16_t boardId = 0;
    uint32_t client = 0;
    char tradeType = 0;  // 'G' and 'I' are settlement trades for the positions
    int64_t tradeNo = 0;
    int64_t orderNo = 0;
    uint32_t time = 0;  // server seconds since 1970 (US form: the trade date as a day count)
    char side = 0;      // 'B' bought, 'S' sold
    std::array<char, 21> brokerRef{};
    int32_t price = 0;
    int32_t yield = 0;     // 2 decimals
    int64_t quantity = 0;  // lots
    int64_t value = 0;
    int64_t accruedInt = 0;
    int64_t commission = 0;
    std::array<char, 13> secondCode{};
    uint32_t settleDate = 0;  // days since 1970; 0 none
    int32_t secondPrice = 0;
    std::array<char, 13> settleCode{};
    int32_t thirdPrice = 0;
    int64_t settleAmount = 0;
    int64_t repoValue = 0;
    int64_t repoBackValue = 0;
    std::array<int32_t, 4> settleValues{};  // as sent
    char settleLetter = 0;                  // as sent
    std::array<int32_t, 3> extraA{};        // as sent
    std::array<int32_t, 2> extraB{};        // as sent
    int64_t extraAmountB = 0;               // as sent
    uint16_t extraWordC = 0;                // as sent
    int64_t extraAmountC = 0;               // as sent
    uint32_t sessionNo = 0;                 // derivatives trading session of the trade
    uint8_t extraByteD = 0;                 // as sent
    std::array<char, 13> venue{};
    uint8_t tailByte1 = 0;    // as sent
    uint8_t tailByte2 = 0;    // as sent
    uint8_t bypass = 0;       // shown to the client when not 0
    double tailDouble = 0.0;  // as sent
    char tailLetter = 0;      // as sent
    int64_t tailAmount = 0;   // as sent
    uint16_t milliseconds = 0;

    CTradeKey Key() const { return {tradeNo, side}; }
};

}  // namespace qxa
