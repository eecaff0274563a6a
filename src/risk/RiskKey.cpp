/*
 * Orders risk keys by comparing one property at a time, each step deciding only when the two keys
 * differ in it, so the sequence of the steps is the filing order. RUR is recognised by money id 1,
 * through the currency dictionary's translation between indexes and ids.
 */
#include "risk/RiskKey.h"

#include "cache/rates/CurrencyRates.h"

namespace qxa {

uint8_t RurCurrencyIndex() { return static_cast<uint8_t>(CurrencyIndexOf(MoneyId(1)).value); }

namespace {

bool IsRur(uint8_t currency) { return CurrencyIdOf(CurrencyIndex(currency)) == MoneyId(1); }

// Of two keys that both have one of the money sub-kinds, the one with bit 4 first.
bool MoneyPartLess(const CRiskKey& a, const CRiskKey& b) {
    const bool plainA = !a.KindBit4() && !a.KindBit5();
    const bool plainB = !b.KindBit4() && !b.KindBit5();
    if (plainA != plainB) return plainA;
    // Kinds 64, 80 and 96 sort in that sequence; two plain parts tie here.
    if (plainA) return false;
    return a.KindBit4() && !b.KindBit4();
}

}  // namespace

bool operator<(const CRiskKey& a, const CRiskKey& b) {
    if (a.KindBit7() != b.KindBit7()) return b.KindBit7();
    if (a.currency != b.currency) {
        const bool rurA = IsRur(a.currency);
        const bool rurB = IsRur(b.currency);
        if (rurA != rurB) return rurA;
        return a.currency < b.currency;
    }
    const bool totalA = a.IsCurrencyTotal();
    const bool totalB = b.IsCurrencyTotal();
    if (totalA != totalB) return totalA;
    // Compared as signed, so id 0xFFFFFFFF counts as -1 and precedes id 1.
    if (a.id != b.id) return static_cast<int32_t>(a.id) < static_cast<int32_t>(b.id);
    if (a.KindBit6Clear() != b.KindBit6Clear()) return a.KindBit6Clear();
    const bool moneyA = a.IsMarketLevel();
    const bool moneyB = b.IsMarketLevel();
    if (moneyA != moneyB) return moneyA;
    if (a.market != b.market) return a.market < b.market;
    if (moneyA && moneyB) {
        if (MoneyPartLess(a, b)) return true;
        // Asked both ways, because only a tie may fall through to secid.
        if (MoneyPartLess(b, a)) return false;
    }
    return a.secid < b.secid;
}

}  // namespace qxa
