#pragma once
// The client-facing order and stop-order records: prices and amounts in
// currency units, codes and names as texts, times as texts, the server's result
// text in the user's language and flags for the record's state. The working
// forms (tagCWebOrder, tagCWebStop) keep the result text as a string; the flat
// forms (CWebOrder, CWebStop), fixed-size texts only, are the bodies of the
// order and stop-order events. The caller holds the cache's lock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cache/stores/CacheStores.h"
#include "model/ClientRecord.h"
#include "model/TradeOrder.h"
#include "model/TradeStop.h"

namespace qxa {

// The part of the order record both forms share.
struct CWebOrderBase {
    double accruedInt = 0.0;
    uint64_t orderNo = 0;
    uint32_t transactionId = 0;
    double price = 0.0;
    double value = 0.0;
    double yield = 0.0;
    uint8_t active = 0;
    uint8_t closed = 0;
    uint8_t status11 = 0;
    uint8_t sell = 0;
    uint8_t notByMarket = 0;
    uint8_t flag8Clear = 0;
    uint8_t flag2Set = 0;
    uint32_t totalQuantity = 0;
    uint32_t balance = 0;
    uint32_t time = 0;
    uint32_t acceptTime = 0;
    uint32_t withdrawTime = 0;
    std::array<char, 8> boardCode{};
    std::array<char, 26> secCode{};
    std::array<char, 13> clientCode{};
    std::array<char, 21> brokerRef{};
    uint8_t flag1 = 0;
    uint8_t conditionKind = 0;
    double conditionValue = 0.0;
    uint32_t validBefore = 0;
    uint32_t validAfter = 0;
    uint8_t withinPos = 0;
    double maxCommission = 0.0;
    uint8_t flag16 = 0;
    uint8_t flag32 = 0;
    uint32_t expDate = 0;
    std::array<char, 13> route{};
    std::array<char, 21> unionCode{};
};

struct tagCWebOrder {
    CWebOrderBase base;
    std::string result;
    uint64_t originOrderNo = 0;
    std::array<char, 13> settleCode{};
    int32_t timeAtSecurity = -1;
    int32_t withdrawTimeAtSecurity = -1;
    uint32_t marketBit = 0;
    std::array<char, 4> currency{};
    uint64_t quantity = 0;
    uint64_t balance = 0;
};

struct CWebOrder {
    CWebOrderBase base;
    std::array<char, 512> result{};
    std::array<char, 20> timeText{};
    std::array<char, 20> acceptTimeText{};
    std::array<char, 20> withdrawTimeText{};
    std::array<char, 20> validBeforeText{};
    std::array<char, 20> validAfterText{};
    std::array<char, 20> conditionValueText{};
    uint64_t originOrderNo = 0;
    std::array<char, 11> expDateText{};
    uint8_t routeIndex = 0;
    std::array<char, 13> settleCode{};
    int32_t timeAtSecurity = -1;
    int32_t withdrawTimeAtSecurity = -1;
    int32_t acceptTimeAtServer = -1;
    uint32_t marketBit = 0;
    std::array<char, 4> currency{};
    uint64_t quantity = 0;
    uint64_t balance = 0;
};

// The part of the stop-order record both forms share.
struct CWebStopBase {
    std::array<char, 8> boardCode{};
    std::array<char, 26> secCode{};
    std::array<char, 13> clientCode{};
    uint8_t optionFlag = 0;
    uint8_t sell = 0;
    uint8_t slPresent = 0;
    double slActivationPrice = 0.0;
    double slOrderPrice = 0.0;
    uint8_t slByMarket = 0;
    double slQuantity = 0.0;
    uint8_t slQuantityInLots = 0;
    uint32_t slGuardTime = 0;
    uint8_t slUseCredit = 0;
    std::array<char, 21> slBrokerRef{};
    uint8_t tpPresent = 0;
    double tpActivationPrice = 0.0;
    double tpCorrection = 0.0;
    uint8_t tpCorrectionInPrice = 0;
    double tpGuardSpread = 0.0;
    uint8_t tpSpreadInPrice = 0;
    uint8_t tpByMarket = 0;
    double tpQuantity = 0.0;
    uint8_t tpQuantityInLots = 0;
    uint32_t tpGuardTime = 0;
    uint8_t tpUseCredit = 0;
    std::array<char, 21> tpBrokerRef{};
    std::array<char, 18> expDateText{};
    uint64_t linkedOrderNo = 0;
    std::array<char, 20> validityText{};
    uint8_t active = 0;
    uint8_t closed = 0;
    uint8_t status17or20 = 0;
    std::array<char, 21> unionCode{};
};

struct tagCWebStop {
    CWebStopBase base;
    uint32_t transactionId = 0;
    std::string result;
    uint32_t acceptTime = 0;
    uint32_t withdrawTime = 0;
    double extremum = 0.0;
    double level = 0.0;
    uint64_t allTradeNo = 0;
    uint64_t activeOrderNo = 0;
    uint8_t status = 0;
    std::array<char, 13> author{};
    std::array<char, 13> canceller{};
};

struct CWebStop {
    CWebStopBase base;
    uint32_t transactionId = 0;
    std::array<char, 512> result{};
    std::array<char, 20> acceptTimeText{};
    std::array<char, 20> withdrawTimeText{};
    double extremum = 0.0;
    double level = 0.0;
    uint64_t allTradeNo = 0;
    uint64_t activeOrderNo = 0;
    int32_t acceptTimeAtServer = -1;
    int32_t withdrawTimeAtServer = -1;
    uint32_t marketBit = 0;
    std::array<char, 4> currency{};
    std::array<char, 13> author{};
};

// Picks one language out of a text of the form "English\fRussian" into `out`
// (`size` bytes, always NUL-terminated when size > 0): mode 0 Russian (after a
// leading "(...)" or "[...]" group of the text), 1 English, 2 both. 0 when a
// part was taken, 1 when the whole text was copied (mode 2, a text beginning
// with '!', a text with one language only).
int32_t ExtractLangPart(std::size_t size, const char* text, char* out, int32_t mode);
std::string ExtractLangPart(const std::string& text, int32_t mode);

// The order as a working record; false when its security is unknown. Without
// `client` the order's client is looked up ("?????" when unknown).
bool Order2WEB(const CacheStores& stores, const CTradeOrder& order, tagCWebOrder& out, const CClient* client);
void FillWebOrder(const CacheStores& stores, const tagCWebOrder& in, CWebOrder& out);
// False when the stop order's security or client is unknown.
bool Stop2WEB(const CacheStores& stores, const CTradeStop& stop, tagCWebStop& out, const CClient* client);
void FillWebStop(const CacheStores& stores, const tagCWebStop& in, CWebStop& out, uint16_t secId);

// What the order and stop-order lists are asked for.
struct CWebQuery {
    static constexpr uint32_t kUseClientSet = 4294967295u;
    uint32_t id = kUseClientSet;  // a client, a union in union mode, or the client set
    uint16_t secId = 65535;       // 65535: all securities
    uint16_t includeActive = 1;
    uint16_t includeThird = 1;  // orders: status 11; stop orders: 17 and 20
    uint16_t includeClosed = 1;
    uint16_t changedOnly = 0;
    std::map<uint32_t, int32_t>* versions = nullptr;  // record key -> version the caller has seen
    std::set<uint32_t>* clients = nullptr;
    uint16_t boardId = 65534;  // 65534: all boards
    uint8_t unionMode = 0;
};

// False for an unknown client or union, or a record that cannot be converted
// (the records already listed stay in `out`).
bool GetWebOrders(const CacheStores& stores, const CWebQuery& query, std::vector<CWebOrder>& out);
bool GetWebStops(const CacheStores& stores, const CWebQuery& query, std::vector<CWebStop>& out);
bool GetWebStopDetails(const CacheStores& stores, const CWebQuery& query, std::vector<tagCWebStop>& out);

}  // namespace qxa
