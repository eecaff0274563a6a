#pragma once
// The client-facing multileg order and multileg trade records: amounts in
// currency units, codes as texts, times also at the server's and the
// security's clock. They are the bodies of the multileg events of the cache's
// queue. The caller holds the cache's lock.
#include <array>
#include <cstdint>

#include "cache/stores/CacheStores.h"
#include "model/ClientRecord.h"
#include "model/MultilegOrder.h"

namespace qxa {

struct CWebMultilegLeg {
    std::array<char, 8> boardCode{};  // empty for an unknown security
    std::array<char, 26> secCode{};
    uint8_t side = 0;
    uint32_t ratio = 0;
    double figure = 0.0;  // / 100
};

struct CWebMultilegOrder {
    std::array<char, 8> boardCode{};
    std::array<char, 26> secCode{};
    std::array<char, 13> clientCode{};
    uint8_t side = 0;
    std::array<uint8_t, 3> flags{};  // option byte bits 1, 2 and 4
    double amount = 0.0;
    uint32_t headValue = 0;
    uint8_t legCount = 0;
    std::array<CWebMultilegLeg, kMultilegLegs> legs{};
    uint32_t id = 0;
    uint64_t orderNo = 0;
    std::array<char, 33> comment{};
    std::array<char, 13> user{};
    std::array<char, 13> secondText{};
    uint8_t status = 0;
    uint32_t balance = 0;
    uint32_t marketBit = 0;
    std::array<char, 4> currency{};
    std::array<char, 512> text{};
    int32_t time1 = 0;
    int32_t time1AtServer = -1;
    int32_t time2 = 0;
    int32_t time2AtSecurity = -1;
    uint16_t valueAfterTime2 = 0;
    int32_t time3 = 0;
    int32_t time3AtSecurity = -1;
    uint16_t valueAfterTime3 = 0;
};

struct CWebMultilegTrade {
    std::array<char, 8> boardCode{};
    std::array<char, 26> secCode{};
    std::array<char, 13> clientCode{};
    uint8_t side = 0;
    double amount = 0.0;
    uint32_t value = 0;
    uint64_t tradeNo = 0;
    uint64_t orderNo = 0;
    uint32_t time = 0;
    int32_t timeAtSecurity = -1;
    uint16_t valueAfterTime = 0;
    std::array<char, 61> text{};
    std::array<char, 13> user{};
    uint8_t legCount = 0;
    std::array<CWebMultilegLeg, kMultilegLegs> legs{};
};

// Always true. Without `client` the record's client is looked up (its code
// stays empty when unknown).
bool MultilegOrder2WEB(const CacheStores& stores, const CMultilegOrder& order, CWebMultilegOrder& out,
                       const CClient* client);
bool MultilegTrade2WEB(const CacheStores& stores, const CMultilegTrade& trade, CWebMultilegTrade& out,
                       const CClient* client);

}  // namespace qxa
