#pragma once
// The position events of the main data request as the test server writes
// them: a client's money or security position by registers (59), a client's
// membership in an aggregate client (60), the operations value of a
// derivatives position (69), an initial position (108), a client's derivatives
// money (109), the number of a new derivatives session (107), and the notices
// that a client's security positions or money changed (50, 51).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testserver/EventEncoders.h"

namespace qxa {

namespace testserver {

inline constexpr uint8_t kEventDepoChange = 50;
inline constexpr uint8_t kEventMoneyChange = 51;
inline constexpr uint8_t kEventClientAsset = 59;
inline constexpr uint8_t kEventClientBelongs = 60;
inline constexpr uint8_t kEventOperations = 69;
inline constexpr uint8_t kEventDerivativesSession = 107;
inline constexpr uint8_t kEventInitialPosition = 108;
inline constexpr uint8_t kEventDerivativesMoney = 109;

// The security id of a money position.
inline constexpr uint16_t kMoneyPosition = 65535;
// From this system version on the register list ends with 255, before it with 7.
inline constexpr uint32_t kAssetEnd255Version = 617;

// The figure bits of a register block, in the order their values follow.
inline constexpr uint8_t kFigureOpening = 0x1;
inline constexpr uint8_t kFigureBalance = 0x2;
inline constexpr uint8_t kFigureBought = 0x4;
inline constexpr uint8_t kFigureSold = 0x8;
inline constexpr uint8_t kFigureMoneyOut = 0x10;
inline constexpr uint8_t kFigureMoneyIn = 0x20;

// One register of a position: the figures its mask names go out, the rest not.
// Money in hundredths of the currency unit, securities in pieces.
struct AssetRegister {
    uint8_t number = 1;  // 0 "C" to 7 "W"
    uint8_t mask = 0;
    int64_t opening = 0;
    int64_t balance = 0;
    int64_t bought = 0;  // money: paid out
    int64_t sold = 0;    // money: received
    int64_t moneyOut = 0;
    int64_t moneyIn = 0;
};

struct ClientAssetEvent {
    uint32_t client = 0;
    uint16_t security = kMoneyPosition;
    std::vector<AssetRegister> registers;
    // The header: each present one sets its bit (0x1, 0x2, 0x4).
    std::optional<int64_t> commission;        // hundredths
    std::optional<std::string> averagePrice;  // a decimal number as text, at most 15
    std::optional<std::string> currency;      // at most 4: the money's code
};

// Event 59 with its 2-byte size. Throws std::invalid_argument for the register
// number that ends the list in that system version; a number above 7 is sent
// as it is, for the tests of a client that refuses it.
EventBytes EncodeClientAsset(const ClientAssetEvent& event, uint32_t systemVersion);

// Event 60: the client joins (add) or leaves the aggregate client.
EventBytes EncodeClientBelongs(uint32_t client, uint32_t aggregate, bool add);
// Event 69.
EventBytes EncodeOperations(uint32_t client, uint16_t security, int64_t value);
// Event 108: the position in pieces.
EventBytes EncodeInitialPosition(uint32_t client, uint16_t security, int32_t position);

// Hundredths; each present one sets its bit of the mask (0x1, 0x2, 0x4).
struct DerivativesMoneyEvent {
    uint32_t client = 0;
    std::optional<int64_t> variationMargin;
    std::optional<int64_t> marginRequirement;
    std::optional<int64_t> financialResult;
};
// Event 109 with its 1-byte size.
EventBytes EncodeDerivativesMoney(const DerivativesMoneyEvent& event);
// Event 107.
EventBytes EncodeDerivativesSession(int32_t session);

// Events 50 and 51: the client's security positions, or its money, changed
// (the kind is the server's own; a test queues them).
EventBytes EncodeDepoChange(uint32_t client, uint8_t kind);
EventBytes EncodeMoneyChange(uint32_t client, uint8_t kind);

}  // namespace testserver

}  // namespace qxa
