#pragma once
// A client's derivatives holdings as the server answers them on request
// (RQ_CLIENT_HOLDINGS): the money and collateral figures and one record per
// position. Nothing of it is kept in the cache; the output writes messages
// straight from it.
#include <cstdint>
#include <vector>

namespace qxa {

struct CClientHoldingsRequest {
    static constexpr uint16_t kAllSecurities = 65535;

    uint8_t kind = 0;                      // sent; 0 asks for the money block too
    uint32_t clientId = 0;                 // sent
    uint32_t callerValue = 0;              // not sent; copied into the result
    uint8_t callerByte = 0;                // not sent; copied into the result
    uint16_t securityId = kAllSecurities;  // sent

    // Only a request of kind 0 for all securities brings the money block.
    bool WantsMoney() const { return kind == 0 && securityId == kAllSecurities; }

    friend bool operator==(const CClientHoldingsRequest&, const CClientHoldingsRequest&) = default;
};

// One position. Money amounts are hundredths; quantities are pieces.
struct CHoldingsRecord {
    static constexpr uint32_t kListEnd = 0xFFFFFFFF;
    static constexpr int32_t kNoExpirationPart = -1;

    uint32_t clientId = 0;  // the position's client, which may differ from the asked one; kListEnd ends the list
    uint16_t securityId = 0;
    int64_t startNet = 0;
    int64_t todayBuy = 0;
    int64_t todaySell = 0;
    int64_t totalNet = 0;
    int64_t openBuys = 0;
    int64_t openSells = 0;
    int64_t extra1 = 0;
    int64_t extra2 = 0;
    int64_t varMargin = 0;
    int64_t extra3 = 0;
    int64_t extra4 = 0;
    int32_t extra5 = 0;
    int64_t expirationPos = 0;  // -1: none
    int32_t expirationExtra = kNoExpirationPart;
    int64_t extra6 = 0;
    int64_t optMargin = 0;
    int64_t netto = 0;
    int64_t sellSpotLimit = 0;
    int64_t usedSellSpotLimit = 0;
    int64_t kgo = 0;

    bool IsListEnd() const { return clientId == kListEnd; }

    friend bool operator==(const CHoldingsRecord&, const CHoldingsRecord&) = default;
};

// The eight money figures, in reply order, hundredths. Filled only for a
// request of kind 0 for all securities; 0 otherwise.
struct CHoldingsMoney {
    int64_t moneyCurrent = 0;
    int64_t moneyBlocked = 0;  // the second figure: shown as the money's blocked part
    int64_t moneyFree = 0;
    int64_t collateralCurrent = 0;
    int64_t collateralBlocked = 0;
    int64_t collateralFree = 0;
    int64_t spotBuyLimit = 0;
    int64_t spotBuyLimitUsed = 0;

    friend bool operator==(const CHoldingsMoney&, const CHoldingsMoney&) = default;
};

struct CClientHoldings {
    // The request's fields as asked.
    uint8_t kind = 0;
    uint32_t clientId = 0;
    uint32_t callerValue = 0;
    uint8_t callerByte = 0;
    uint16_t securityId = 0;

    CHoldingsMoney money;
    // In reply order; a list the server ended with its end record holds that
    // record last (client id kListEnd, every other field 0).
    std::vector<CHoldingsRecord> records;
};

}  // namespace qxa
