#pragma once
// Currency codes from the server's texts, before they reach the process-wide
// dictionary: only three letters A-Z are taken, so outside input cannot fill the
// dictionary with junk.
#include <cstdint>
#include <string_view>

namespace qxa {

// Three letters A-Z.
bool IsCurrencyCodeText(std::string_view text);
// The dictionary index of a settlement or position currency text: "%" and "USR"
// stand for "RUR"; an empty text gives `emptyResult`; a text that is not a code
// gives -1 (logged), as does a full dictionary. Codes not held are added when
// `add` is set.
int32_t CurrencyIndexOfServerText(std::string_view text, bool add, int32_t emptyResult = -1);

}  // namespace qxa
