#pragma once
// The stop order as the server sends it and as a transaction carries it: a
// stop-loss part and a take-profit part. Prices are mantissas with the
// decimals of the security's board, times are server times.
#include <cstdint>
#include <string>

namespace qxa {

struct CStopBody {
    uint32_t stopKey = 0;
    uint16_t secId = 65535;
    uint16_t boardId = 0;
    int32_t client = -1;
    uint8_t optionFlag = 0;
    char buySell = 0;  // 'B' or 'S'

    uint8_t slPresent = 0;
    int32_t slActivationPrice = 0;
    int32_t slOrderPrice = 0;
    int32_t slQuantity = 0;
    int32_t slGuardTime = 0;
    uint8_t slByMarket = 0;
    uint8_t slUseCredit = 0;
    uint8_t slQuantityInLots = 0;  // 1 lots, 0 a percentage with two decimals
    std::string slBrokerRef;       // at most 20 characters on the wire

    uint8_t tpPresent = 0;
    int32_t tpActivationPrice = 0;
    int32_t tpCorrection = 0;
    int32_t tpQuantity = 0;
    int32_t tpGuardTime = 0;
    uint8_t tpByMarket = 0;
    uint8_t tpUseCredit = 0;
    uint8_t tpQuantityInLots = 0;
    std::string tpBrokerRef;
    uint8_t tpCorrectionFlag = 0;  // 1 absolute, 0 a percentage
    int32_t tpGuardSpread = 0;
    uint8_t tpGuardSpreadFlag = 0;  // 1 absolute, 0 a percentage

    int32_t validBefore = 0;  // 0 none; 0xFFFFFFFF as u32: good till cancelled
    int64_t linkedOrderNo = 0;
    int32_t expDate = 0;
    int32_t stopTag = -1;
    uint32_t stopPacketId = 0;
    uint8_t venue = 0;
    int32_t otherId = -1;  // a second id of the server's stop record

    void Reset() { *this = CStopBody{}; }
    // Same result as Reset: the record is always whole.
    void Init() { Reset(); }
};

}  // namespace qxa
