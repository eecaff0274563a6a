#pragma once
// The bodies of the bilateral transactions as the test server reads them: a
// negotiated order (kind 4), its REPO forms (5 and 14), an OTC order (21), a
// trade report (7), the cancels that name a transaction id (6, 8 and 22) and
// the cancel of a multileg order (31, its kill byte last).
// The server announces no mode 'm', so no unconditional byte comes; a REPO
// order of kind 14 brings its refund rate on a security of market 1 only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace qxa {

class CSocketStream;

namespace testserver {

inline constexpr uint8_t kTransactNegotiated = 4;
inline constexpr uint8_t kTransactNegotiatedRepo = 5;
inline constexpr uint8_t kTransactCancelNegotiated = 6;
inline constexpr uint8_t kTransactReport = 7;
inline constexpr uint8_t kTransactCancelReport = 8;
inline constexpr uint8_t kTransactValueRepo = 14;
inline constexpr uint8_t kTransactOtc = 21;
inline constexpr uint8_t kTransactCancelOtc = 22;
inline constexpr uint8_t kTransactCancelMultileg = 31;

// Every field any of the order kinds carries; those a kind does not send stay 0.
struct NegotiatedRequest {
    uint16_t security = 0;
    uint16_t board = 0;
    uint32_t client = 0;
    char side = 0;
    std::string counterparty;  // the 12 bytes up to the first zero byte (an OTC order: at most 7)
    int32_t price = 0;
    int32_t quantity = 0;
    std::string brokerRef;   // at most 21
    std::string matchRef;    // at most 10
    std::string settleCode;  // at most 12
    int32_t refundRate = 0;
    int64_t orderValue = 0;   // kind 4
    int32_t repoRate = 0;     // kinds 5 and 14
    int32_t secondPrice = 0;  // kind 5
    int64_t value = 0;        // kind 14, hundredths
    int32_t repoTerm = 0;
    int32_t startDiscount = 0;
    int32_t lowerDiscount = 0;
    int32_t upperDiscount = 0;
    char blockSecurities = 0;
};

// The four trade entries of a report: number and side.
using ReportTrades = std::array<std::pair<int64_t, char>, 4>;

// `marketOne` tells of a security id whether it is of market 1 (kind 14 only).
bool ReadNegotiated(CSocketStream& in, uint8_t kind, NegotiatedRequest& o,
                    const std::function<bool(uint16_t)>& marketOne);
bool ReadReportTrades(CSocketStream& in, ReportTrades& trades);

}  // namespace testserver

}  // namespace qxa
