#pragma once
// The bytes of a multileg order (event 117), its change (118) and a multileg
// trade (119). Each goes with a 2-byte size after its code. The legs follow the
// fixed fields: up to four, and fewer end with the security id 65535.
#include <cstdint>
#include <string>
#include <vector>

#include "testserver/EventEncoders.h"

namespace qxa {

namespace testserver {

inline constexpr uint8_t kEventMultilegOrder = 117;
inline constexpr uint8_t kEventMultilegChange = 118;
inline constexpr uint8_t kEventMultilegTrade = 119;
inline constexpr size_t kMostLegs = 4;

struct MultilegLeg {
    uint16_t security = 0;
    char side = 'B';
    int32_t ratio = 0;
    int32_t figure = 0;  // of an order its leg figure, of a trade its price
};

struct MultilegOrderEvent {
    uint32_t transactionId = 0;
    int64_t number = 0;
    std::string textA;  // at most 32
    uint16_t security = 65535;
    uint32_t client = 0;
    char side = 'B';
    uint8_t option = 0;
    std::string textB;  // at most 12
    int32_t figure1 = 0;
    int32_t figure2 = 0;
    uint16_t word1 = 0;
    uint8_t status = 0;
    int64_t price = 0;
    int32_t balance = 0;
    int32_t figure3 = 0;
    std::string textC;  // at most 12
    int32_t figure4 = 0;
    uint16_t word2 = 0;
    std::vector<MultilegLeg> legs;  // at most four
};
EventBytes EncodeMultilegOrder(const MultilegOrderEvent& order);

// The fields a change carries.
struct MultilegChange {
    uint32_t transactionId = 0;
    uint8_t status = 0;
    int32_t figure3 = 0;
    std::string textC;  // at most 12
    int32_t figure4 = 0;
    uint16_t word2 = 0;
};
EventBytes EncodeMultilegChange(const MultilegChange& change);

struct MultilegTradeEvent {
    int64_t numberA = 0;
    int64_t numberB = 0;
    int32_t figure = 0;
    uint16_t word = 0;
    std::string text;  // at most 12
    uint16_t security = 65535;
    uint32_t client = 0;
    char side = 'B';
    int64_t numberC = 0;
    int32_t quantity = 0;
    std::string longText;           // at most 61
    std::vector<MultilegLeg> legs;  // at most four
};
EventBytes EncodeMultilegTrade(const MultilegTradeEvent& trade);

}  // namespace testserver

}  // namespace qxa
