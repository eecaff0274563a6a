/*
 * Converts between money ids and dictionary indexes through CCurrencyDict and gives the display
 * code for either, an id being turned into an index first.
 */
#include "cache/rates/CurrencyRates.h"

#include "common/CurrencyDict.h"

namespace qxa {

CurrencyIndex CurrencyIndexOf(MoneyId moneyId) { return CurrencyIndex(CCurrencyDict::FromTableIndex(moneyId.value)); }

MoneyId CurrencyIdOf(CurrencyIndex index) { return MoneyId(CCurrencyDict::ToTableIndex(index.value)); }

std::string CurrencyCodeOfId(MoneyId moneyId) {
    // Tested before the conversion, which gives -1 for 0 and would end in an empty string.
    if (moneyId.value == 0) return "N/A";
    return CurrencyCodeOf(CurrencyIndexOf(moneyId));
}

std::string CurrencyCodeOf(CurrencyIndex index) {
    if (!index.IsValid()) return {};
    return CurrencyDictionary().GetOutputCode(index.value, false);
}

}  // namespace qxa
