#pragma once
// One position of a client: one money account or one security. Its figures are
// kept per settlement register (0 to 7, a block of ten figures each), with a
// header of traded totals and prices and a tail of values that are not kept
// per register. A value: the positions table stores it, hands out copies and
// takes changed copies back; it has no lock.
#include <cstdint>
#include <map>
#include <vector>

#include "cache/positions/AssetFigures.h"

namespace qxa {

// Registers 0 to 7 are stored ("C", "T0", "Y0", "Y1", "Y2", "Y3", "R", "W").
// 8 and up are sums: 9 of registers 0 to 2, 10 of 0 to 7, any other of 0 to 5.
inline constexpr uint32_t kLastStoredRegister = 7;
inline constexpr uint32_t kRegisterT0 = 1;
inline constexpr uint32_t kRegisterR = 6;
inline constexpr uint32_t kRegisterW = 7;
inline constexpr uint32_t kRegisterSum = 8;      // registers 0 to 5; the header in a change list
inline constexpr uint32_t kRegisterSumToY0 = 9;  // registers 0 to 2
inline constexpr uint32_t kRegisterAll = 10;     // registers 0 to 7

// The register's name in the position messages; "--" for any other number.
const char* RegisterName(uint32_t reg);

// The kinds of CAsset::SetPrice: 0 and 1 set the price-fixed flag to themselves;
// kPriceKeepFlag leaves it alone.
inline constexpr uint8_t kPriceKeepFlag = 2;

// A row of money figures added into register 1: the charge goes to the
// commission, the six values to the figures they name.
struct CMoneyRow {
    int64_t charge = 0;
    int64_t opening = 0;
    int64_t bought = 0;
    int64_t sold = 0;
    int64_t balance = 0;
    int64_t buyReserve = 0;
    int64_t sellReserve = 0;
};

// What a roll-over moved: the register's opening balance before and its balance.
struct CRollOverChange {
    uint32_t reg = 0;
    int64_t opening = 0;
    int64_t balance = 0;
    friend bool operator==(const CRollOverChange&, const CRollOverChange&) = default;
};

class CAsset {
public:
    // --- header ---
    int64_t buyAmount = 0;    // rounded amounts of buy trades
    int64_t sellAmount = 0;   // rounded amounts of sell trades
    int64_t netQuantity = 0;  // pieces bought minus pieces sold by trades
    int64_t spareTotal = 0;   // cleared with the header, otherwise untouched
    int64_t netMoney = 0;     // sell amounts minus buy amounts
    int64_t commission = 0;   // trade commissions and the server's value; hundredths
    double averagePrice = 0.0;
    uint8_t priceFixed = 0;  // 0: every price set is also the opening price
    double openingPrice = 0.0;
    // --- tail ---
    int64_t moneyTotal = 0;
    int64_t variationMargin = 0;    // derivatives money (VM) of a money position
    int64_t marginRequirement = 0;  // derivatives money (GO)
    int64_t financialResult = 0;    // derivatives money (FR)
    int64_t operationsValue = 0;    // of a derivatives security position
    int64_t register7Value = 0;     // the server's first register-7 figure; > 0 grants a permission
    int64_t foreignBuyMoney = 0;    // active buy orders on a board of another currency
    int64_t foreignSellMoney = 0;

    CAsset() = default;

    void ClearHeader();
    // The tail 0 and no register; the header is left alone.
    void Reset();

    // The stored block of register 0..7, or the sum for 8 and up, in `out`
    // (cleared first); true when a stored block took part.
    bool GetFigures(uint32_t reg, CAssetFigures& out) const;
    CAssetFigures GetFigures(uint32_t reg) const;
    // Stores the block of register 0..7, or erases the register when the block
    // is zero (conditional figures included); true when stored. A register
    // above 7 is never stored: false and nothing changes.
    bool SetFigures(uint32_t reg, const CAssetFigures& block);
    const std::map<uint32_t, CAssetFigures>& Registers() const { return m_registers; }

    int64_t GetOpeningBalance(uint32_t reg) const { return GetFigures(reg)[kFigOpening]; }
    int64_t GetBoughtFigure(uint32_t reg) const { return GetFigures(reg)[kFigBought]; }
    int64_t GetSoldFigure(uint32_t reg) const { return GetFigures(reg)[kFigSold]; }
    int64_t GetBalanceFigure(uint32_t reg, bool suppress) const { return suppress ? 0 : GetFigures(reg)[kFigBalance]; }
    int64_t GetBuyReserve(uint32_t reg, bool withConditional) const;
    int64_t GetSellReserve(uint32_t reg, bool withConditional) const;
    int64_t GetCondBuy(uint32_t reg) const { return GetFigures(reg)[kFigCondBuy]; }
    int64_t GetCondSell(uint32_t reg) const { return GetFigures(reg)[kFigCondSell]; }
    // The money balance: opening - bought + sold + order money in - commission.
    int64_t GetSaldo(uint32_t reg) const;
    // The opening balance of register 6.
    int64_t GetSaldoMin() const { return GetOpeningBalance(kRegisterR); }

    // Empty unless one of these holds: money total or commission non-zero; with
    // checkTail a derivatives value or the operations value non-zero; with
    // checkRegister7 the register-7 value non-zero; foreign money non-zero; a
    // non-zero block in register `reg` (0..7) or in the registers its sum takes.
    // Header amounts and prices never make a position non-empty.
    bool IsEmpty(int32_t reg, bool checkRegister7, bool includeConditional, bool checkTail) const;
    bool IsEmpty() const { return IsEmpty(int32_t(kRegisterAll), true, true, true); }
    bool HasTradedAmounts() const { return buyAmount != 0 || sellAmount != 0; }

    // Membership: the other position's registers and tail added into (taken off)
    // this one; the opening balance and the money total left out with skipOpening.
    void Add(const CAsset& other, bool skipOpening);
    void Subtract(const CAsset& other, bool skipOpening);

    // A trade of `pieces` at `price` (per piece, as the amount is reckoned) in
    // the register. skipFigures leaves bought, sold and the balance (settlement
    // trades); skipHeader the balance, net quantity and amounts (swaps); on
    // market 15 the balance does not move. With `replace` the balance becomes
    // `replaceValue` and the opening balance follows.
    void ApplyTrade(uint32_t reg, bool buy, int64_t pieces, double price, int64_t commissionValue, bool replace,
                    int64_t replaceValue, bool skipFigures, bool skipHeader, uint8_t market);
    // The average price after a trade of `pieces` on `side` at `price` x
    // `factor`, from the balance of all registers after it. Mode 0 keeps the
    // average of a reduced position and starts afresh on a reversal; mode 1
    // reckons from the opening and the traded amounts; mode 2 like 0 but also
    // averages from a zero average.
    void UpdateAveragePrice(char side, double price, int64_t pieces, double divisor, double factor, uint8_t mode);
    // An order's reserve: figure 4 (buy), 5 (sell), 6 or 7 when conditional;
    // a negative quantity takes it off.
    void AddOrderReserve(uint32_t reg, bool buy, bool conditional, int64_t quantity);

    // The server's new figures of a register applied as a difference against
    // `base` (the current figures when none): money bits 1 opening, 4 bought,
    // 8 sold, 16 order money out, 32 order money in, each moving the balance or
    // the reserve it holds; a security change takes bit 1 only. Nothing with skip.
    void ApplyMoneyChange(uint32_t reg, uint32_t mask, const CAssetFigures& values, bool skip,
                          const CAssetFigures* base);
    void ApplySecurityChange(uint32_t reg, uint32_t mask, const CAssetFigures& values, bool skip,
                             const CAssetFigures* base);
    // The header row of a change list: bit 1 the commission (difference against
    // the base, or taken over without one); a security's bit 2 the average
    // price while nothing was traded, bit 128 the register-7 value.
    void ApplyMoneyHeaderChange(uint32_t mask, const CAsset& values, bool skip, const CAsset* base);
    void ApplySecurityHeaderChange(uint32_t mask, const CAsset& values, bool skip, const CAsset* base);

    void SetPrice(double price, uint8_t kind);

    // CAssetFigures::Rescale of every register; with `convert` the commission
    // x 0.01 too, rounded half away from zero.
    void Rescale(bool clearTrading, bool convert);
    void AddMoneyRow(const CMoneyRow& row);
    // Bought (buy) or sold of the register += quantity.
    void AddBoughtSold(uint32_t reg, bool buy, int64_t quantity);
    // A new session: each register opens at its balance, with nothing bought or
    // sold (a register left zero goes), and the operations value is cleared;
    // the registers whose opening moved are listed in `changes` when given.
    void RollOver(std::vector<CRollOverChange>* changes);

    friend bool operator==(const CAsset&, const CAsset&) = default;

private:
    std::map<uint32_t, CAssetFigures> m_registers;
};

}  // namespace qxa
