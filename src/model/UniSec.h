#pragma once
// The key of a security on a board: what a subscription names and what the
// pits message writes per instrument. As a subscription change it also carries
// the wish for each market-data kind: +1 subscribe, -1 unsubscribe, 0 none.
#include <array>
#include <cstdint>
#include <string_view>

#include "model/FixedChars.h"

namespace qxa {

// The market-data kinds of a board, in the order the subscription change
// carries them; the request's mask bits are 1, 2 and 4 in the same order.
enum class SubscriptionKind : uint8_t { Quotations = 0, Quotes = 1, AllTrades = 2 };

inline constexpr uint8_t kMaskQuotations = 1;
inline constexpr uint8_t kMaskQuotes = 2;
inline constexpr uint8_t kMaskAllTrades = 4;

struct CUniSec {
    static constexpr std::size_t kCodeMax = 25;
    static constexpr std::size_t kBoardCodeMax = 7;
    // Board ids from this one up are resolved against the security; this one
    // names its primary board.
    static constexpr uint16_t kPrimaryBoard = 65280;

    // No security: market 0, an empty code and index 65535.
    explicit CUniSec(uint16_t board) : boardId(board) {}
    // A security's market, code (at most 25 characters kept) and index.
    CUniSec(uint8_t securityMarket, std::string_view code, uint16_t securityId, uint16_t board)
        : market(securityMarket), secId(securityId), boardId(board) {
        SetFixedChars(secCode, code, kCodeMax);
    }
    // A security on the board of that code (at most 7 characters kept): board 65535.
    CUniSec(uint16_t securityId, uint8_t securityMarket, std::string_view code, std::string_view board)
        : CUniSec(securityMarket, code, securityId, 65535) {
        SetFixedChars(boardCode, board, kBoardCodeMax);
    }

    bool HasMarketAndCode() const { return market != 0 && secCode[0] != 0; }
    std::string_view Code() const { return FixedCharsView(secCode); }

    int32_t& Change(SubscriptionKind kind) {
        return kind == SubscriptionKind::Quotations ? quotations
               : kind == SubscriptionKind::Quotes   ? quotes
                                                    : allTrades;
    }
    int32_t Change(SubscriptionKind kind) const {
        return kind == SubscriptionKind::Quotations ? quotations
               : kind == SubscriptionKind::Quotes   ? quotes
                                                    : allTrades;
    }
    bool HasChange() const { return quotations != 0 || quotes != 0 || allTrades != 0; }
    // Adds n to the quotations change; the change before.
    int32_t AddQuotationsChange(int32_t n) {
        const int32_t before = quotations;
        quotations += n;
        return before;
    }

    // The same security on the same board: by market and code when both keys
    // carry them, else by known and equal security ids.
    friend bool operator==(const CUniSec& a, const CUniSec& b) {
        if (a.HasMarketAndCode() && b.HasMarketAndCode())
            return a.market == b.market && a.Code() == b.Code() && a.boardId == b.boardId;
        return a.secId != 65535 && b.secId != 65535 && a.secId == b.secId && a.boardId == b.boardId;
    }

    uint8_t market = 0;
    std::array<char, kCodeMax + 1> secCode{};
    uint16_t secId = 65535;
    int32_t quotations = 0;
    int32_t quotes = 0;
    int32_t allTrades = 0;
    uint16_t boardId = 0;
    std::array<char, 8> boardCode{};
};

}  // namespace qxa
