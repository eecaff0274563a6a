#pragma once
// The bytes of an own trade (event 4): one fill of an order of a client the
// connection serves. The body flags word is built from the optional groups
// present; both tails always go out, as the client requires them. And the
// US-form trade (46) and its update (47), the report (48) and its update (49):
// these four carry no size, every field always goes out.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "testserver/EventEncoders.h"

namespace qxa {

namespace testserver {

inline constexpr uint8_t kEventOwnTrade = 4;
inline constexpr uint8_t kEventUsTrade = 46;
inline constexpr uint8_t kEventUsTradeUpdate = 47;
inline constexpr uint8_t kEventReport = 48;
inline constexpr uint8_t kEventReportUpdate = 49;

struct OwnTradeEvent {
    uint16_t security = 0;
    uint16_t board = 0;
    uint32_t client = 0;
    char tradeType = 0;
    int64_t tradeNo = 0;
    int64_t orderNo = 0;
    int32_t time = 0;  // server seconds
    char side = 'B';
    std::string brokerRef;  // at most 20
    int32_t price = 0;
    struct Yield {
        int32_t yield = 0;
        int64_t accruedInterest = 0;
    };
    std::optional<Yield> yield;  // flag 1: the yield and the accrued interest
    int64_t quantity = 0;
    int64_t value = 0;  // hundredths
    int64_t commission = 0;
    std::string secondCode;                        // at most 12
    std::optional<std::array<int32_t, 3>> groupA;  // flag 2
    std::string settleCode;                        // at most 12
    struct Settlement {
        int32_t date = 0;
        int32_t secondPrice = 0;
        int32_t thirdPrice = 0;
        int64_t amount = 0;
        int64_t repoValue = 0;
        int64_t repoBackValue = 0;
        std::array<int32_t, 4> values{};
        char letter = 0;
    };
    std::optional<Settlement> settlement;  // flag 4
    struct GroupB {
        int32_t first = 0;
        int32_t second = 0;
        int64_t amount = 0;
    };
    std::optional<GroupB> groupB;  // flag 8
    struct GroupC {
        uint16_t word = 0;
        int64_t amount = 0;
    };
    std::optional<GroupC> groupC;          // flag 16
    std::optional<int32_t> sessionNumber;  // flag 32
    std::optional<uint8_t> groupD;         // flag 64
    std::array<uint8_t, 3> tail{};         // the last is the bypass mark
    double tailDouble = 0;
    char tailLetter = 0;
    int64_t tailAmount = 0;
    std::optional<uint16_t> milliseconds;  // flag 128
    std::optional<std::string> venue;      // flag 256, at most 12
};

uint16_t OwnTradeFlags(const OwnTradeEvent& trade);
// Event 4: the code, a 2-byte size and the body.
EventBytes EncodeOwnTrade(const OwnTradeEvent& trade);

// The US-form trade in wire order. The firm codes go as exactly 12 bytes.
struct UsTradeEvent {
    uint16_t security = 0;
    uint16_t board = 0;
    uint32_t client = 0;
    int64_t tradeNo = 0;
    int32_t tradeDate = 0;   // days since 1970
    int32_t settleDate = 0;  // days since 1970
    char side = 'B';
    int32_t price = 0;
    int64_t quantity = 0;
    int64_t volume = 0;      // hundredths
    std::string settleCode;  // at most 12
    std::string firm;        // 12 bytes, padded with zero bytes
    std::string counterparty;
    std::string thirdFirm;
    int64_t linked = 0;
    int64_t secondLinked = 0;
    uint8_t status = 0;
    std::string brokerRef;  // at most 20
    int64_t repoTradeNo = 0;
    std::array<int32_t, 2> values1{};
    int32_t secondPrice = 0;
    int32_t matchTime = 0;
    int64_t amount1 = 0;
    int64_t repoValue = 0;
    std::array<int32_t, 4> settleValues{};  // the first goes before the repo back value
    int64_t repoBackValue = 0;
    char settleLetter = 0;
    char letter1 = 0;
    char tradeKind = 0;
    int64_t commission = 0;
    std::array<int64_t, 2> amounts2{};
    char letter2 = 0;
    int32_t value2 = 0;
    std::array<int64_t, 4> amounts3{};
    int64_t accruedInterest = 0;
    char letter3 = 0;
    int64_t orderNo = 0;
    int32_t value3 = 0;
    char settled = 0;
    char clearingType = 0;
    int32_t value4 = 0;
    std::array<int64_t, 2> amounts5{};
    int32_t value5 = 0;
    int64_t amount6 = 0;
    int32_t value6 = 0;
};
EventBytes EncodeUsTrade(const UsTradeEvent& trade);

// The changed fields of a US-form trade, named by its number and side; the
// mask byte is built from the fields present.
struct UsTradeUpdate {
    int64_t tradeNo = 0;
    char side = 'B';
    std::optional<int64_t> linked;        // 0x01
    std::optional<int64_t> secondLinked;  // 0x02
    std::optional<uint8_t> status;        // 0x04
    std::optional<int32_t> matchTime;     // 0x08
};
EventBytes EncodeUsTradeUpdate(const UsTradeUpdate& update);

struct ReportEvent {
    uint32_t transactionId = 0;
    uint16_t security = 0;
    uint16_t board = 0;
    int64_t reportNo = 0;
    int32_t time = 0;
    std::string firm;  // 12 bytes
    uint8_t inOut = 0;
    std::string counterparty;  // 12 bytes
    std::string thirdFirm;     // 12 bytes
    int64_t quantity = 0;
    int64_t volume = 0;  // hundredths
    uint8_t status = 0;  // a letter or a number
    std::string author;  // at most 12
    int32_t commission = 0;
    int32_t withdrawTime = 0;
    int32_t value = 0;
    char type = 0;
    char kind = 0;
};
EventBytes EncodeReport(const ReportEvent& report);

struct ReportUpdate {
    uint32_t transactionId = 0;
    uint8_t status = 0;
    int32_t withdrawTime = 0;
};
EventBytes EncodeReportUpdate(const ReportUpdate& update);

}  // namespace testserver

}  // namespace qxa
