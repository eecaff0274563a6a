#pragma once
// An entry of the tick-subscription table: how many subscribers a security's
// board has and the number of the last trade kept for them, so that a tick
// older than that is not kept twice.
#include <cstdint>

namespace qxa {

struct CTickSubscription {
    uint32_t count = 1;
    uint64_t lastTradeNo = 0;

    CTickSubscription() = default;
    // A new subscription: one subscriber, from the given trade on.
    explicit CTickSubscription(uint64_t firstTradeNo) : lastTradeNo(firstTradeNo) {}

    uint32_t Increment() { return ++count; }
    // Never below 0; the new count.
    uint32_t Decrement() { return count == 0 ? 0 : --count; }
    // True, the number kept, only for a trade after the last one.
    bool Advance(uint64_t tradeNo) {
        if (tradeNo <= lastTradeNo) return false;
        lastTradeNo = tradeNo;
        return true;
    }
};

}  // namespace qxa
