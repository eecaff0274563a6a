#pragma once
// A multileg order: one order over up to four legs, each a security bought or
// sold in a fixed ratio, and a multileg trade, one fill of such an order. The
// cache keeps the orders by transaction id and the trades in arrival order.
#include <array>
#include <cstdint>
#include <string>

#include "model/SecurityData.h"

namespace qxa {

inline constexpr uint8_t kKindMultilegOrder = 30;
inline constexpr std::size_t kMultilegLegs = 4;

struct CMultilegLeg {
    uint16_t secId = kNoSecurity;  // kNoSecurity: no leg here, nor after it
    char buySell = 0;
    int32_t ratio = 0;
    int32_t figure = 0;  // an order leg's figure; a trade leg's price (two decimals)
    friend bool operator==(const CMultilegLeg&, const CMultilegLeg&) = default;
};

using CMultilegLegs = std::array<CMultilegLeg, kMultilegLegs>;

// The legs in use: those before the first without a security, at most four.
std::size_t LegsInUse(const CMultilegLegs& legs);

struct CMultilegOrder {
    uint8_t kind = kKindMultilegOrder;
    uint16_t secId = kNoSecurity;  // the security of the combination
    int32_t client = -1;
    char buySell = 0;
    uint8_t optionByte = 0;
    int64_t price = 0;
    int32_t balance = 0;  // remaining quantity
    CMultilegLegs legs{};
    uint32_t transactionId = 0;
    int64_t multilegNo = 0;
    std::array<char, 33> comment{};
    std::array<char, 13> user{};
    int32_t figure1 = 0;
    int32_t figure2 = 0;
    uint16_t word1 = 0;
    uint8_t status = 0;  // numbered as an order's status
    int32_t figure3 = 0;
    std::array<char, 13> secondText{};
    int32_t figure4 = 0;
    uint16_t word2 = 0;
    // Kept by the cache only: 0 as read from an event, 1 created or answered by
    // a transaction, 3 its cancel was sent; 2 counts as active.
    uint8_t stateClass = 0;
    std::string result;
};

struct CMultilegTrade {
    int64_t tradeNo = 0;
    int64_t orderNo = 0;
    int32_t figure = 0;
    uint16_t word = 0;
    std::array<char, 13> user{};
    uint16_t secId = kNoSecurity;  // the security of the combination
    int32_t client = -1;
    char buySell = 0;
    int64_t number = 0;
    int32_t quantity = 0;
    std::array<char, 62> longText{};
    CMultilegLegs legs{};
};

}  // namespace qxa
