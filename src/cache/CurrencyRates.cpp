/*
 * Converts between money ids, dictionary indexes and output codes through the currency dictionary;
 * an id of 9 becomes index -1 and ends as an empty code.
 */
#include "cache/CurrencyRates.h"

#include "common/CurrencyDict.h"

namespace qxa {

int32_t CurrencyIndexOf(uint32_t moneyId) { return CCurrencyDict::FromTableIndex(moneyId); }

uint32_t CurrencyIdOf(int32_t index) { return CCurrencyDict::ToTableIndex(index); }

std::string CurrencyCodeOfId(uint8_t moneyId) {
    // Caught first, since the index lookup would turn 0 into -1 and so into an empty code.
    if (moneyId == 0) return "N/A";
    return CurrencyCodeOf(CurrencyIndexOf(moneyId));
}

std::string CurrencyCodeOf(int32_t index) {
    if (index < 0) return {};
    return CurrencyDictionary().GetOutputCode(index, false);
}

}  // namespace qxa
