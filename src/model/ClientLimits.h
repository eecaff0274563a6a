#pragma once
// A client's limits as the server answers them on request (RQ_CLIENT_LIMITS).
// Nothing of it is kept in the cache; the output writes the limits message
// straight from it.
#include <cstdint>
#include <vector>

namespace qxa {

struct CClientLimitsRequest {
    uint8_t kind = 0;          // not sent
    uint32_t clientId = 0;     // the only field sent
    uint32_t callerValue = 0;  // not sent
    uint8_t callerByte = 0;    // not sent

    friend bool operator==(const CClientLimitsRequest&, const CClientLimitsRequest&) = default;
};

// One limit record. Amounts are hundredths of the currency unit.
struct CLimitRecord {
    static constexpr uint32_t kListEnd = 0xFFFFFFFF;

    uint32_t clientId = 0;  // kListEnd ends the list
    uint16_t coverage = 0;  // tenths
    int64_t cbpLimit = 0;
    int64_t cbpUsed = 0;
    int64_t cbpPlanned = 0;
    int64_t fobVarMargin = 0;
    int32_t liquidityC = 0;  // hundred-thousandths
    int64_t profit = 0;
    int64_t moneyCurrent = 0;
    int64_t moneyReserve = 0;
    int64_t moneyFree = 0;
    int64_t collatCurrent = 0;
    int64_t collatBlocked = 0;
    int64_t collatFree = 0;
    int64_t optionsPremium = 0;
    int64_t exchangeFee = 0;
    int64_t fortsVarMargin = 0;
    int64_t varMargin = 0;
    int64_t pclMargin = 0;
    int64_t optionsVm = 0;
    int64_t spotBuyLimit = 0;
    int64_t usedSpotBuyLimit = 0;

    bool IsListEnd() const { return clientId == kListEnd; }

    friend bool operator==(const CLimitRecord&, const CLimitRecord&) = default;
};

struct CClientLimits {
    // The request's fields as asked.
    uint8_t kind = 0;
    uint32_t clientId = 0;
    uint32_t callerValue = 0;
    uint8_t callerByte = 0;

    // In reply order; a list the server ended with its end record holds that
    // record last (client id kListEnd, every other field 0).
    std::vector<CLimitRecord> records;
};

}  // namespace qxa
