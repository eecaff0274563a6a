#pragma once
// The client-facing own-trade record: prices and money in currency units,
// codes as texts, the trade's further values copied as they are. It is the
// body of the own-trade event of the cache's queue and what GetWebTrades
// lists. The caller holds the cache's lock.
#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "cache/stores/CacheStores.h"
#include "model/ClientRecord.h"
#include "model/TradeTrade.h"

namespace qxa {

struct tagCWebTrade {
    std::array<char, 8> boardCode{};
    std::array<char, 26> secCode{};
    std::array<char, 13> clientCode{};
    std::array<char, 21> brokerRef{};
    uint8_t tradeType = 0;
    uint8_t reserved = 0;
    uint64_t tradeNo = 0;
    uint64_t orderNo = 0;
    uint32_t time = 0;  // server seconds since 1970
    uint8_t sell = 0;
    double price = 0.0;
    double yield = 0.0;
    uint32_t quantity = 0;  // the low 32 bits; fullQuantity has them all
    double value = 0.0;
    double accruedInt = 0.0;
    double commission = 0.0;
    uint32_t settleDate = 0;
    double secondPrice = 0.0;
    std::array<double, 2> unfilled{};
    double thirdPrice = 0.0;
    std::array<double, 3> amounts{};  // settlement amount, repo value, repo back value
    uint32_t settleValue = 0;
    uint8_t settleLetter = 0;
    std::array<char, 15> venue{};
    int32_t timeAtSecurity = 0;
    std::array<char, 21> unionCode{};
    uint32_t marketBit = 0;
    std::array<char, 4> currency{};
    std::array<char, 13> secondCode{};
    uint8_t bypass = 0;
    uint64_t fullQuantity = 0;
};

// The trade as a client-facing record; false, nothing filled, when its
// security is unknown. Without `client` the trade's client is looked up
// ("?????" when unknown).
bool Trade2WEB(const CacheStores& stores, const CTradeTrade& trade, tagCWebTrade& out, const CClient* client);

// What GetWebTrades is asked for.
struct CWebTradeQuery {
    static constexpr uint32_t kUseClientSet = 4294967295u;
    uint32_t id = kUseClientSet;  // a client, a union in union mode, or the client set
    uint16_t secId = 65535;       // 65535: all securities
    int32_t* start = nullptr;     // the position in the trade list to list from; moved past the list
    const std::set<uint32_t>* clients = nullptr;
    uint16_t boardId = 65534;  // 65534: all boards
    uint8_t unionMode = 0;
};

// The trades from the start position on of the client, the union's members or
// the client set; the start moves to the end of the list, so the next call
// lists only newer trades. False for a start beyond the list or an unknown
// client or union. A trade whose security is unknown is passed over.
bool GetWebTrades(const CacheStores& stores, const CWebTradeQuery& query, std::vector<tagCWebTrade>& out);

}  // namespace qxa
