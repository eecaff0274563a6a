/*
 * Turns a currency text from the server into a dictionary index, checking its form before the
 * dictionary is asked or extended.
 */
#include "model/CurrencyCode.h"

#include <string>

#include "common/CurrencyDict.h"
#include "common/Log.h"

namespace qxa {

bool IsCurrencyCodeText(std::string_view text) {
    if (text.size() != 3) return false;
    for (char c : text) {
        if (c < 'A' || c > 'Z') return false;
    }
    return true;
}

int32_t CurrencyIndexOfServerText(std::string_view text, bool add, int32_t emptyResult) {
    const size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    if (text.empty()) return emptyResult;
    // The aliases must be replaced before the form check, which would refuse "%".
    if (text == "%" || text == "USR") text = "RUR";
    if (!IsCurrencyCodeText(text)) {
        XCLOG(xclog::warning) << "Currency code '" << std::string(text.substr(0, 8)) << "' refused: not three letters";
        return -1;
    }
    CCurrencyDict& dictionary = CurrencyDictionary();
    const std::string code(text);
    const int32_t index = dictionary.GetIndex(code.c_str(), add);
    // Without `add`, a negative index is an ordinary miss and is not logged.
    if (index < 0 && add) XCLOG(xclog::warning) << "Currency code '" << code << "' not kept: the dictionary is full";
    return index;
}

}  // namespace qxa
