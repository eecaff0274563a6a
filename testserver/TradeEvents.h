#pragma once
// The bytes of an own trade (event 4): one fill of an order of a client the
// connection serves. The body flags word is built from the optional groups
// present; both tails always go out, as the client requires them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "testserver/EventEncoders.h"

namespace qxa {

namespace testserver {

inline constexpr uint8_t kEventOwnTrade = 4;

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

}  // namespace testserver

}  // namespace qxa
