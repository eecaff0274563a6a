#pragma once
// One tick of the TICK event, as the batch carries it to the ticks message.
#include <cstddef>
#include <cstdint>

namespace qxa {

// The newest ticks the tick table keeps per security and board unless the
// session record says otherwise: a busy pair trades all day long.
inline constexpr std::size_t kDefaultTicksKept = 10000;

struct CTickRecord {
    static constexpr uint16_t kNoBoard = 65535;
    static constexpr uint16_t kNoMilliseconds = 1000;

    uint16_t secid = 0;
    int64_t tradeNo = 0;
    int32_t time = 0;   // server wall seconds since 1970
    int32_t price = 0;  // mantissa, in the decimals of the security's board
    int32_t quantity = 0;
    char period = 0;
    char side = 0;  // buy or sell
    int32_t openInterest = 0;
    uint16_t board = kNoBoard;
    uint16_t milliseconds = kNoMilliseconds;
};

}  // namespace qxa
