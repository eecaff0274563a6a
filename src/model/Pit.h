#pragma once
// One board of one security ("pit"): its lot, price step, point cost, decimals,
// settlement code and currency, and the board-list facts copied by board id.
#include <array>
#include <cstdint>
#include <string>

namespace qxa {

// Board ids with a meaning of their own.
inline constexpr uint16_t kBoardNone = 65535;
inline constexpr uint16_t kBoardFirst = 65534;    // the security's first pit
inline constexpr uint16_t kBoardPrimary = 65280;  // the first pit with the primary flag

// Board-kind bits (the transaction kinds a board takes).
inline constexpr uint16_t kBoardKindOrder = 0x001;
inline constexpr uint16_t kBoardKindNegotiated = 0x002;
inline constexpr uint16_t kBoardKindNegRepo = 0x004;
inline constexpr uint16_t kBoardKindAuctionMarket = 0x008;
inline constexpr uint16_t kBoardKindExpiration = 0x020;
inline constexpr uint16_t kBoardKindExtRepo = 0x040;
inline constexpr uint16_t kBoardKindAuction1 = 0x080;
inline constexpr uint16_t kBoardKindOtc = 0x100;
inline constexpr uint16_t kBoardKindAuction2 = 0x200;
inline constexpr uint16_t kBoardKindCcpRepo = 0x400;
inline constexpr uint16_t kBoardKindCcpRepoM = 0x800;

// Pit currencies besides a dictionary index.
inline constexpr int32_t kPitCurrencyNone = -1;
inline constexpr int32_t kPitCurrencyOfSecurity = -2;  // until InheritPitCurrency

// Prices carry at most this many decimals: the powers-of-ten tables end there.
inline constexpr uint8_t kMaxDecimals = 9;

struct CPit {
    uint32_t lotSize = 0;
    int32_t minStep = 0;  // 0: the price-band rule
    double pointCost = 0.0;
    std::array<char, 8> boardCode{};
    uint16_t m_BoardID = kBoardNone;
    uint8_t decimals = 0;
    uint8_t boardByte = 0;
    uint16_t boardKinds = 0;
    std::array<char, 13> settleCode{};
    uint8_t boardListByte = 0;
    uint8_t primary = 0;
    std::array<char, 9> boardListText{};
    uint8_t boardListByte2 = 0;
    uint8_t boardFlags = 0;  // 2: the board has quotes; 4: a second board property
    uint8_t signPrice = 0;   // 1 from the securities record, 2 once a price below 1 was met
    int32_t accruedInt = 0;
    int32_t currency = kPitCurrencyNone;

    bool IsPrimary() const { return primary != 0; }

    // The price step at price p: the fixed step, else the price band (below
    // 10000: 1; 10000..10099: 100 when checking, else 1; from 10100: 100).
    int32_t GetStep(uint32_t price, bool forCheck) const;
    // Step 0: false; step 1: true; else whether p is a multiple of the step.
    bool IsPriceOnStep(int32_t price) const;
    // The price n steps away, counting each side of 10000 with its own step
    // when the pit has no fixed step.
    uint32_t ShiftPrice(uint32_t price, int32_t steps) const;
    // The step at the price as a fixed-point text with the pit's decimals (at
    // most 9 characters); false for an empty text.
    bool GetStepText(uint32_t price, std::string& out) const;
    // The one transaction kind the board-kind bits stand for; 0 for none.
    uint16_t GetTransactionKind() const;
};

// The board-kind mask of a transaction kind; a kind without a bit of its own is
// its own mask.
uint16_t BoardKindMaskOf(uint16_t transactionKind);

}  // namespace qxa
