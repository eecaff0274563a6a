#pragma once
// The three names of a currency: the money id of client and position records
// (1..8, 0 none), the process-wide dictionary's index (0-based) and the code
// shown to the client ("RUR" shown as "RUB").
#include <cstdint>
#include <string>

namespace qxa {

// 1..8 give 0..7; anything else -1.
int32_t CurrencyIndexOf(uint32_t moneyId);
// 0..7 give 1..8; anything else 0.
uint32_t CurrencyIdOf(int32_t index);
// 0 gives "N/A"; otherwise the output code of the id's index, empty when unknown.
std::string CurrencyCodeOfId(uint8_t moneyId);
// The output code of the index, empty when unknown.
std::string CurrencyCodeOf(int32_t index);

}  // namespace qxa
