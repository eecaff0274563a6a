#pragma once
// One request of the transaction function, filled by the order commands: the
// kind, the order and stop bodies, what a cancel or a group cancel acts on, and
// the multileg head with its four legs.
#include <array>
#include <cstdint>

#include "model/OrderBody.h"
#include "model/StopBody.h"

namespace qxa {

struct CTransactionLeg {
    uint16_t secId = 65535;  // 65535 ends the legs
    char buySell = 0;
    uint32_t quantity = 0;
    int32_t price = 0;
};

struct CTransactionLegs {
    static constexpr std::size_t kLegs = 4;

    uint8_t headerByte = 30;  // 30 on a new record
    uint16_t secId = 65535;
    int32_t client = -1;
    char buySell = 0;
    uint8_t multilegByte = 0;
    uint64_t multilegNumber = 0;
    uint32_t multilegWord = 0;
    std::array<CTransactionLeg, kLegs> legs{};

    void ResetHeader() {
        auto keep = legs;
        *this = CTransactionLegs{};
        legs = keep;
    }
    void ResetLegs() { legs.fill(CTransactionLeg{}); }
    void Init() { *this = CTransactionLegs{}; }
};

struct CTransaction {
    uint8_t kind = 0;  // TRN_ transaction kind
    COrderBody order;
    CStopBody stop;
    uint32_t targetTransactionId = 0;  // the order, stop, report or multileg order acted on
    uint16_t groupFlags = 0;           // group cancel
    uint16_t groupSecId = 0;
    int32_t groupClient = 0;
    uint8_t groupMarket = 0;
    int32_t groupTag = -1;
    CTransactionLegs legs;
    uint8_t flags = 0;  // bit 0: kill the order outright
};

}  // namespace qxa
