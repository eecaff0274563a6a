/*
 * Keeps the arithmetic of one position: trades, order reserves, server corrections and the
 * roll-over to a new session change its register blocks, header totals and tail values. A change
 * to a register reads a copy of its block with GetFigures, alters the copy and hands it back
 * through SetFigures, which drops a block that became zero, so a missing register and a zero one
 * mean the same. Sums over registers are worked out on reading and cannot be written back.
 * UpdateAveragePrice reads the balance and amounts that ApplyTrade leaves, so the trade has to be
 * applied first.
 */
#include "cache/positions/Asset.h"

#include <cmath>

#include "cache/positions/AssetChange.h"
#include "model/DecimalScale.h"

namespace qxa {

namespace {

// The registers a sum takes: those below the limit.
uint32_t SumLimit(int64_t reg) {
    // The limit is exclusive: 10 gives 8 and takes registers 0 to 7, 9 gives 3 and takes 0 to 2.
    // Registers 6 and 7 enter a sum only through 10.
    if (reg == kRegisterAll) return kLastStoredRegister + 1;
    if (reg == kRegisterSumToY0) return 3;
    return 6;
}

// The signed 64-bit parameter holds both the unsigned and the signed register numbers of the
// callers unchanged. A negative number given to IsEmpty is thus not stored and is treated as the
// sum of 0 to 5.
bool IsStored(int64_t reg) { return reg >= 0 && reg <= kLastStoredRegister; }

}  // namespace

const char* RegisterName(uint32_t reg) {
    // The index is the register number, so this list and kLastStoredRegister have to change
    // together.
    static const char* const kNames[] = {"C", "T0", "Y0", "Y1", "Y2", "Y3", "R", "W"};
    return reg <= kLastStoredRegister ? kNames[reg] : "--";
}

// Registers and tail stay as they are. With the commission at 0, GetSaldo no longer takes off the
// charges gathered so far.
void CAsset::ClearHeader() {
    buyAmount = sellAmount = netQuantity = spareTotal = netMoney = commission = 0;
    averagePrice = 0.0;
    priceFixed = 0;
    openingPrice = 0.0;
}

void CAsset::Reset() {
    m_registers.clear();
    moneyTotal = variationMargin = marginRequirement = financialResult = 0;
    operationsValue = register7Value = foreignBuyMoney = foreignSellMoney = 0;
}

bool CAsset::GetFigures(uint32_t reg, CAssetFigures& out) const {
    // Cleared before the lookup, so a register that is not held reads as zeros and a sum starts
    // from nothing.
    out.Clear();
    if (IsStored(reg)) {
        const auto it = m_registers.find(reg);
        if (it == m_registers.end()) return false;
        out = it->second;
        return true;
    }
    const uint32_t limit = SumLimit(reg);
    bool found = false;
    for (const auto& [number, block] : m_registers) {
        // The map is ordered by register number, so the first one at the limit ends the sum.
        if (number >= limit) break;
        out.Add(block, false, 1, false);
        found = true;
    }
    return found;
}

CAssetFigures CAsset::GetFigures(uint32_t reg) const {
    CAssetFigures out;
    GetFigures(reg, out);
    return out;
}

bool CAsset::SetFigures(uint32_t reg, const CAssetFigures& block) {
    if (!IsStored(reg)) return false;
    // Conditional reserves count here: a register holding nothing but a conditional order must
    // survive. False after an erase means that nothing is stored, not that the call failed.
    if (block.IsZero(true)) {
        m_registers.erase(reg);
        return false;
    }
    m_registers[reg] = block;
    return true;
}

int64_t CAsset::GetBuyReserve(uint32_t reg, bool withConditional) const {
    const CAssetFigures b = GetFigures(reg);
    return b[kFigBuyReserve] + (withConditional ? b[kFigCondBuy] : 0);
}

int64_t CAsset::GetSellReserve(uint32_t reg, bool withConditional) const {
    const CAssetFigures b = GetFigures(reg);
    return b[kFigSellReserve] + (withConditional ? b[kFigCondSell] : 0);
}

// On a money account a purchase spends and a sale brings in, hence the signs. The commission is
// kept once per position, so it comes off in full whichever register is asked for.
int64_t CAsset::GetSaldo(uint32_t reg) const {
    const CAssetFigures b = GetFigures(reg);
    return b[kFigOpening] - b[kFigBought] + b[kFigSold] + b[kFigMoneyIn] - commission;
}

bool CAsset::IsEmpty(int32_t reg, bool checkRegister7, bool includeConditional, bool checkTail) const {
    if (moneyTotal != 0 || commission != 0) return false;
    if (checkTail && (variationMargin != 0 || marginRequirement != 0 || financialResult != 0 || operationsValue != 0))
        return false;
    if (checkRegister7 && register7Value != 0) return false;
    if (foreignBuyMoney != 0 || foreignSellMoney != 0) return false;
    if (IsStored(reg)) {
        const auto it = m_registers.find(static_cast<uint32_t>(reg));
        return it == m_registers.end() || it->second.IsZero(includeConditional);
    }
    const uint32_t limit = SumLimit(reg);
    for (const auto& [number, block] : m_registers) {
        if (number >= limit) break;
        if (!block.IsZero(includeConditional)) return false;
    }
    return true;
}

void CAsset::Add(const CAsset& other, bool skipOpening) {
    if (!skipOpening) moneyTotal += other.moneyTotal;
    variationMargin += other.variationMargin;
    marginRequirement += other.marginRequirement;
    financialResult += other.financialResult;
    operationsValue += other.operationsValue;
    for (uint32_t reg = 0; reg <= kLastStoredRegister; ++reg) {
        CAssetFigures mine, theirs;
        const bool here = GetFigures(reg, mine);
        // A register held by either side is processed; the missing one counts as zeros.
        if (!other.GetFigures(reg, theirs) && !here) continue;
        mine.Add(theirs, skipOpening, 1, false);
        SetFigures(reg, mine);
    }
    // The flag can be raised here but not lowered, and the other position's prices and traded
    // amounts are not taken over.
    if (other.priceFixed != 0) priceFixed = 1;
    if (register7Value == 0) register7Value = other.register7Value;
    foreignBuyMoney += other.foreignBuyMoney;
    foreignSellMoney += other.foreignSellMoney;
}

void CAsset::Subtract(const CAsset& other, bool skipOpening) {
    if (!skipOpening) moneyTotal -= other.moneyTotal;
    variationMargin -= other.variationMargin;
    marginRequirement -= other.marginRequirement;
    financialResult -= other.financialResult;
    operationsValue -= other.operationsValue;
    for (uint32_t reg = 0; reg <= kLastStoredRegister; ++reg) {
        CAssetFigures mine, theirs;
        const bool here = GetFigures(reg, mine);
        if (!other.GetFigures(reg, theirs) && !here) continue;
        mine.Subtract(theirs, skipOpening, 1, false);
        SetFigures(reg, mine);
    }
    // Never negative: the value only tells whether a permission is granted.
    register7Value = register7Value - other.register7Value > 0 ? register7Value - other.register7Value : 0;
    foreignBuyMoney -= other.foreignBuyMoney;
    foreignSellMoney -= other.foreignSellMoney;
}

void CAsset::ApplyTrade(uint32_t reg, bool buy, int64_t pieces, double price, int64_t commissionValue, bool replace,
                        int64_t replaceValue, bool skipFigures, bool skipHeader, uint8_t market) {
    if (pieces == 0 && commissionValue == 0 && replaceValue == 0) return;
    CAssetFigures b = GetFigures(reg);
    // Rounded once per trade, before it joins the totals, so buyAmount and sellAmount are sums of
    // rounded amounts.
    const int64_t amount = RoundHalfAway(price * static_cast<double>(pieces));
    const bool movesBalance = market != 15;
    if (!skipFigures) {
        if (buy) {
            b[kFigBought] += pieces;
            if (!skipHeader) {
                if (movesBalance) b[kFigBalance] += pieces;
                netQuantity += pieces;
                buyAmount += amount;
                netMoney -= amount;
            }
        } else {
            b[kFigSold] += pieces;
            if (!skipHeader) {
                if (movesBalance) b[kFigBalance] -= pieces;
                netQuantity -= pieces;
                sellAmount += amount;
                netMoney += amount;
            }
        }
    }
    // Charged even when the figures or the header are skipped.
    commission += commissionValue;
    if (replace) {
        b[kFigBalance] = replaceValue;
        // Uses bought and sold with this trade already in them, so that opening + bought - sold
        // gives the balance. With 10 bought, 0 sold and a replacement of 100, the opening becomes
        // 90.
        b[kFigOpening] = replaceValue + b[kFigSold] - b[kFigBought];
    }
    SetFigures(reg, b);
}

void CAsset::UpdateAveragePrice(char side, double price, int64_t pieces, double divisor, double factor, uint8_t mode) {
    const CAssetFigures all = GetFigures(kRegisterAll);
    const int64_t balance = all[kFigBalance];
    const bool buy = side == 'B';
    const int64_t signedPieces = buy ? pieces : -pieces;
    // The position before the trade is worked back from the balance after it: 30 after a buy of 10
    // means 20 before, and -5 after a sale of 15 means 10.
    const int64_t previous = balance - signedPieces;
    const double traded = price * factor;
    // Weighted by signed pieces, so it serves short positions too: 20 held at 100 and 10 bought at
    // 110 give (2000 + 1100) / 30, about 103.33. It divides by the balance and may be called only
    // when that is not 0.
    const auto averaged = [&] {
        return (averagePrice * double(previous) + traded * double(signedPieces)) / double(balance);
    };
    switch (mode) {
        case 0:
            if (balance == 0) {
                averagePrice = 0.0;
            } else if ((buy && previous > 0) || (!buy && previous < 0)) {
                // An average of 0 stays 0 while the position grows.
                if (averagePrice != 0.0) averagePrice = averaged();
            } else if (previous == 0 || (buy && previous < 0 && balance > 0) || (!buy && previous > 0 && balance < 0)) {
                // Opened from nothing or turned over: 10 held and 15 sold leave -5, all of it at
                // the trade's price. A sale that merely reduces a long position matches no branch
                // and keeps the average.
                averagePrice = traded;
            }
            break;
        case 1:
            if (balance != 0) {
                // Opening 10 at 100 plus buys of 1200, with factor and divisor 1, give (1000 +
                // 1200) / 20 = 110. At a zero balance the last average stays.
                averagePrice = (double(all[kFigOpening]) * openingPrice + double(buyAmount) * factor / divisor -
                                double(sellAmount) * factor / divisor) /
                               double(balance);
            }
            break;
        case 2:
            if (balance == 0) {
                averagePrice = 0.0;
            } else if (previous == 0 || !((previous > 0 && balance > 0) || (previous < 0 && balance < 0))) {
                averagePrice = traded;
            } else {
                // Reached on a reduction as well, unlike mode 0: 20 held at 100 and 10 sold at 110
                // give (2000 - 1100) / 10 = 90.
                averagePrice = averaged();
            }
            break;
        default: break;
    }
}

// The balance does not move. Taking off the last reserve of an otherwise zero register removes the
// register.
void CAsset::AddOrderReserve(uint32_t reg, bool buy, bool conditional, int64_t quantity) {
    if (quantity == 0) return;
    CAssetFigures b = GetFigures(reg);
    b[buy ? (conditional ? kFigCondBuy : kFigBuyReserve) : (conditional ? kFigCondSell : kFigSellReserve)] += quantity;
    SetFigures(reg, b);
}

void CAsset::ApplyMoneyChange(uint32_t reg, uint32_t mask, const CAssetFigures& values, bool skip,
                              const CAssetFigures* base) {
    if (skip) return;
    CAssetFigures b = GetFigures(reg);
    const CAssetFigures& from = base ? *base : b;
    // All differences are taken before the block changes, because without a base `from` is that
    // same block. With base 100, new value 150 and a current 130, the opening becomes 180 and
    // keeps the 30 that came in since the base; without a base it becomes 150.
    const int64_t opening = values[kFigOpening] - from[kFigOpening];
    const int64_t bought = values[kFigBought] - from[kFigBought];
    const int64_t sold = values[kFigSold] - from[kFigSold];
    const int64_t moneyIn = values[kFigMoneyIn] - from[kFigMoneyIn];
    const int64_t moneyOut = values[kFigMoneyOut] - from[kFigMoneyOut];
    if (mask & kChangeOpening) {
        b[kFigOpening] += opening;
        b[kFigBalance] += opening;
    }
    if (mask & kChangeBought) {
        b[kFigBought] += bought;
        // Money bought for leaves the account, so the balance moves against this figure.
        b[kFigBalance] -= bought;
    }
    if (mask & kChangeSold) {
        b[kFigSold] += sold;
        b[kFigBalance] += sold;
    }
    if (mask & kChangeMoneyIn) {
        b[kFigMoneyIn] += moneyIn;
        b[kFigSellReserve] += moneyIn;
    }
    if (mask & kChangeMoneyOut) {
        b[kFigMoneyOut] += moneyOut;
        b[kFigBuyReserve] += moneyOut;
    }
    SetFigures(reg, b);
}

void CAsset::ApplySecurityChange(uint32_t reg, uint32_t mask, const CAssetFigures& values, bool skip,
                                 const CAssetFigures* base) {
    if (skip || !(mask & kChangeOpening)) return;
    CAssetFigures b = GetFigures(reg);
    // A base lets changes made since it survive; without one the opening becomes the given value,
    // and the balance moves by the same difference.
    const int64_t d = values[kFigOpening] - (base ? *base : b)[kFigOpening];
    b[kFigOpening] += d;
    b[kFigBalance] += d;
    SetFigures(reg, b);
}

void CAsset::ApplyMoneyHeaderChange(uint32_t mask, const CAsset& values, bool skip, const CAsset* base) {
    if (skip || !(mask & kChangeCommission)) return;
    if (base)
        commission += values.commission - base->commission;
    else
        commission = values.commission;
}

void CAsset::ApplySecurityHeaderChange(uint32_t mask, const CAsset& values, bool skip, const CAsset* base) {
    if (skip) return;
    ApplyMoneyHeaderChange(mask, values, false, base);
    // Once there are traded amounts, the average comes from trades and the given price is ignored.
    // Keeping the flag means the opening price follows only while priceFixed is 0.
    if ((mask & kChangePrice) && !HasTradedAmounts()) SetPrice(values.averagePrice, kPriceKeepFlag);
    if (mask & kChangeRegister7) register7Value = values.register7Value;
}

void CAsset::SetPrice(double price, uint8_t kind) {
    averagePrice = price;
    // The flag is set before it is tested: kind 1 leaves the opening price as it was, kind 0 lets
    // this very price become it.
    if (kind != kPriceKeepFlag) priceFixed = kind;
    if (priceFixed == 0) openingPrice = price;
}

void CAsset::Rescale(bool clearTrading, bool convert) {
    // Walks a copy, since SetFigures may erase the register being visited.
    const std::map<uint32_t, CAssetFigures> registers = m_registers;
    for (auto [reg, figures] : registers) {
        figures.Rescale(clearTrading, convert);
        SetFigures(reg, figures);
    }
    if (convert) commission = static_cast<int64_t>(std::llround(static_cast<double>(commission) * 0.01));
}

void CAsset::AddMoneyRow(const CMoneyRow& row) {
    commission += row.charge;
    CAssetFigures figures = GetFigures(kRegisterT0);
    figures[kFigOpening] += row.opening;
    figures[kFigBought] += row.bought;
    figures[kFigSold] += row.sold;
    // The balance is added as the row gives it, not derived from the other figures.
    figures[kFigBalance] += row.balance;
    figures[kFigBuyReserve] += row.buyReserve;
    figures[kFigSellReserve] += row.sellReserve;
    SetFigures(kRegisterT0, figures);
}

// Unlike ApplyTrade, this leaves the balance, the header totals and the commission alone.
void CAsset::AddBoughtSold(uint32_t reg, bool buy, int64_t quantity) {
    if (quantity == 0) return;
    CAssetFigures figures = GetFigures(reg);
    figures[buy ? kFigBought : kFigSold] += quantity;
    SetFigures(reg, figures);
}

void CAsset::RollOver(std::vector<CRollOverChange>* changes) {
    const std::map<uint32_t, CAssetFigures> registers = m_registers;
    for (auto [reg, figures] : registers) {
        // Noted before the opening is overwritten: opening 100 and balance 130 are listed as such,
        // then the register opens at 130. Entries are appended to what the list already holds, and
        // reserves carry over.
        if (changes && figures[kFigOpening] != figures[kFigBalance])
            changes->push_back({reg, figures[kFigOpening], figures[kFigBalance]});
        figures[kFigOpening] = figures[kFigBalance];
        figures[kFigBought] = 0;
        figures[kFigSold] = 0;
        SetFigures(reg, figures);
    }
    operationsValue = 0;
}

}  // namespace qxa
