#pragma once
// The bytes of a stop order's event (84): its transaction id and the fields
// that are new or changed, each announced by its bit of a 32-bit field mask
// (the mask is built from the fields present), in bit order.
#include <cstdint>
#include <optional>
#include <string>

#include "testserver/EventEncoders.h"
#include "testserver/OrderEvents.h"

namespace qxa {

namespace testserver {

inline constexpr uint8_t kEventStop = 84;

// Stop statuses the server reports.
inline constexpr uint8_t kStopWatching = 1;
inline constexpr uint8_t kStopDenied = 4;
inline constexpr uint8_t kStopRejected = 6;
inline constexpr uint8_t kStopCancelled = 9;
inline constexpr uint8_t kStopLossExecuted = 17;
inline constexpr uint8_t kTakeProfitExecuted = 20;
inline constexpr uint8_t kTakeProfitCorrection = 21;

// The option word: the parts present and how their figures read.
inline constexpr uint16_t kStopLossPresent = 0x001;
inline constexpr uint16_t kStopLossByMarket = 0x002;
inline constexpr uint16_t kStopLossPercent = 0x004;
inline constexpr uint16_t kStopLossCredit = 0x008;
inline constexpr uint16_t kTakeProfitPresent = 0x010;
inline constexpr uint16_t kTakeProfitByMarket = 0x020;
inline constexpr uint16_t kTakeProfitPercent = 0x040;
inline constexpr uint16_t kTakeProfitCredit = 0x080;
inline constexpr uint16_t kCorrectionPercent = 0x100;
inline constexpr uint16_t kSpreadPercent = 0x200;

struct StopChange {
    uint32_t transactionId = 0;
    std::optional<uint8_t> status;              // bit 1
    std::optional<int32_t> takeProfitExtremum;  // bit 2
    std::optional<int32_t> takeProfitLevel;     // bit 4
    std::optional<int32_t> withdrawTime;        // bit 8
    std::optional<std::string> canceller;       // bit 16, at most 12
    std::optional<int64_t> activeOrderNo;       // bit 32
    std::optional<int64_t> allTradeNo;          // bit 64
    // Bit 128: with status 4 the denial code, its sub-broker mark when set, and
    // its figures in the stop form; with 6 the rejection text; else nothing.
    struct Details {
        uint8_t status = 0;
        Refusal denial;
        std::string rejection;  // at most 512
    };
    std::optional<Details> details;
    std::optional<uint16_t> security;                // bit 256
    std::optional<uint16_t> board;                   // bit 512
    std::optional<uint32_t> client;                  // bit 1024
    std::optional<char> side;                        // bit 2048
    std::optional<uint16_t> options;                 // bit 4096
    std::optional<int32_t> validBefore;              // bit 8192
    std::optional<std::string> author;               // bit 16384, at most 12
    std::optional<int32_t> acceptTime;               // bit 32768
    std::optional<int64_t> linkedOrderNo;            // bit 65536
    std::optional<int32_t> stopLossPrice;            // bit 131072: the price of its order
    std::optional<int32_t> stopLossActivation;       // bit 262144
    std::optional<int32_t> stopLossGuardTime;        // bit 524288
    std::optional<int32_t> stopLossQuantity;         // bit 1048576
    std::optional<std::string> stopLossBrokerRef;    // bit 2097152, at most 20
    std::optional<int32_t> takeProfitCorrection;     // bit 4194304
    std::optional<int32_t> takeProfitSpread;         // bit 8388608
    std::optional<int32_t> takeProfitActivation;     // bit 16777216
    std::optional<int32_t> takeProfitGuardTime;      // bit 33554432
    std::optional<int32_t> takeProfitQuantity;       // bit 67108864
    std::optional<std::string> takeProfitBrokerRef;  // bit 134217728, at most 20
    std::optional<int32_t> expiry;                   // bit 268435456
    std::optional<int32_t> figure29;                 // bit 536870912
    std::optional<uint8_t> routingScheme;            // bit 1073741824
};

uint32_t StopChangeMask(const StopChange& change);
// Event 84: the code, a 2-byte size, the transaction id, the mask (packed),
// then the fields of its bits.
EventBytes EncodeStop(const StopChange& change);

}  // namespace testserver

}  // namespace qxa
