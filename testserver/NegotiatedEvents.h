#pragma once
// The bytes of the bilateral orders in the main data reply: a whole negotiated
// order (event 26) and its change (27), a whole OTC order (88) and its change
// (89). None of the four carries a size; every field always goes out, save the
// negotiated order's commission, which only an active order (status 8) carries.
#include <array>
#include <cstdint>
#include <string>

#include "testserver/EventEncoders.h"

namespace qxa {

namespace testserver {

inline constexpr uint8_t kEventNegotiatedOrder = 26;
inline constexpr uint8_t kEventNegotiatedChange = 27;
inline constexpr uint8_t kEventOtcOrder = 88;
inline constexpr uint8_t kEventOtcChange = 89;

// The negotiated body in wire order.
struct NegotiatedOrderEvent {
    uint16_t security = 0;
    uint16_t board = 0;
    uint32_t client = 0;
    char side = 'B';
    int32_t price = 0;
    int32_t yield = 0;
    int64_t quantity = 0;
    std::string brokerRef;  // at most 20
    std::string author;     // at most 12
    int64_t orderNo = 0;
    uint8_t status = 0;
    int32_t time = 0;
    uint8_t inOut = 0;
    std::string counterparty;  // 12 bytes, padded with zero bytes
    std::string matchRef;      // at most 10
    int32_t secondPrice = 0;
    std::string settleCode;  // at most 12
    int64_t value = 0;
    std::array<int64_t, 4> figures64{};  // the first goes after the value, the others as the table says
    int32_t repoRate = 0;
    std::array<int32_t, 3> figures32{};
    uint8_t kind = 4;  // 4, 5, 14 or 15
    uint8_t figureByte = 0;
    int64_t repoValue = 0;
    int64_t secondRepoValue = 0;
    int32_t repoTerm = 0;
    int32_t startDiscount = 0;
    int32_t lowerDiscount = 0;
    int32_t upperDiscount = 0;
    char blockSecurities = 0;
    char settleChar = 0;
    int32_t withdrawTime = 0;
    int32_t commission = 0;  // sent with status 8 only
    int64_t balance = 0;
    int32_t activationTime = 0;
    uint8_t tail = 0;
};
// Event 26: the code, the transaction id and the body.
EventBytes EncodeNegotiatedOrder(uint32_t transactionId, const NegotiatedOrderEvent& order);

struct NegotiatedChange {
    uint32_t transactionId = 0;
    uint8_t status = 0;
    int32_t withdrawTime = 0;
    int64_t balance = 0;
    int32_t activationTime = 0;
};
EventBytes EncodeNegotiatedChange(const NegotiatedChange& change);

// The OTC body in wire order. Bit 1 of the in/out flags tells which of the two
// firm texts names the counterparty: the first when clear, the second when set.
struct OtcOrderEvent {
    uint16_t security = 0;
    uint16_t board = 0;
    uint32_t client = 0;
    int64_t orderNo = 0;
    int32_t time = 0;
    uint8_t status = 0;
    std::string author;  // at most 12
    char side = 'B';
    std::string brokerRef;  // at most 20
    int32_t price = 0;
    int32_t quantity = 0;
    int32_t balance = 0;
    int32_t withdrawTime = 0;
    int32_t expiry = 0;
    int64_t originOrderNo = 0;
    std::string firstFirm;   // at most 20
    std::string secondFirm;  // at most 20
    uint8_t inOut = 0;
};
// Event 88: the code, the transaction id and the body.
EventBytes EncodeOtcOrder(uint32_t transactionId, const OtcOrderEvent& order);

struct OtcChange {
    uint32_t transactionId = 0;
    uint8_t status = 0;
    int32_t withdrawTime = 0;
    int32_t balance = 0;
    uint8_t inOut = 0;
    std::string brokerRef;  // at most 20
    uint32_t client = 0;
    int32_t expiry = 0;
    int64_t originOrderNo = 0;
};
EventBytes EncodeOtcChange(const OtcChange& change);

}  // namespace testserver

}  // namespace qxa
