#pragma once
// The order as the server sends it and as a transaction carries it. Indexes of
// clients are -1 when none, times are server times, prices are mantissas with
// the decimals of the order's board.
#include <array>
#include <cstdint>

namespace qxa {

struct COrderBody {
    uint16_t secId = 0;
    uint16_t boardId = 0;
    int32_t client = -1;
    char buySell = 0;                  // 'B' or 'S'
    uint8_t flags = 0;                 // order property flags
    std::array<char, 22> brokerRef{};  // at most 21 characters
    int32_t price = 0;
    int32_t yield = 0;      // two decimals
    int64_t quantity = 0;   // lots
    int32_t hidden = 0;     // hidden quantity
    uint32_t packetId = 0;  // the caller's number of the request
    // The counterparty firm: 12 characters on the wire of a negotiated order,
    // 7 of an OTC transaction, up to 20 in the OTC events.
    std::array<char, 21> cpFirmId{};
    std::array<char, 11> matchRef{};
    std::array<char, 13> settleCode{};
    int32_t refundRate = 0;  // two decimals
    uint32_t repoTerm = 0;
    int32_t startDiscount = 0;
    int32_t lowerDiscount = 0;
    int32_t upperDiscount = 0;
    char blockSecurities = 0;
    int64_t orderValue = 0;  // two decimals
    int32_t repoRate = 0;
    int32_t price2 = 0;
    int32_t cpClient = -1;  // counterparty client index
    uint8_t unconditional = 0;
    int64_t value = 0;  // hundredths (whole units for an auction order)
    std::array<uint64_t, 4> tradeNo{};
    std::array<char, 4> tradeKind{};
    uint8_t condition = 0;  // condition kind
    int32_t conditionValue = 0;
    int32_t validAfter = 0;
    int32_t validBefore = 0;  // 0xFFFFFFFF as u32: forever
    uint8_t withinPos = 0;
    uint32_t ocoId = 0;  // one-cancels-all id
    int32_t orderTag = -1;
    uint32_t auxNumber = 0;
    int32_t expDate = 0;   // seconds since 1970
    uint64_t orderNo = 0;  // the order a move acts on
    uint8_t moveFlag = 0;  // 0 to 3
    uint8_t venue = 0;     // routing scheme id
    char auxChar = 0;
    std::array<char, 4> currency{};  // three letters

    void Reset() { *this = COrderBody{}; }
};

}  // namespace qxa
