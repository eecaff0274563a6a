/*
 * Supplies the fixed texts for money positions: a currency code by numeric id, and an asset name
 * with a label by the client's market. Both lookups answer unknown input with a placeholder
 * instead of failing.
 */
#include "output/PositionTexts.h"

#include <array>

#include "platform/Cp1251Literal.h"

namespace qxa {

using namespace platform::literals;

namespace {

// The position is the money id, so entries must not be reordered.
constexpr std::array<std::string_view, 9> kPredefined = {"N/A", "RUR", "EUR", "USD", "CNY", "INR", "UAH", "MBC", "MET"};

// The prefix brings the opening bracket and this adds the closing one: "Money MCT (" with USD
// gives "Money MCT (USD)".
MoneyAssetTexts Named(std::string_view asset, std::string_view prefix, std::string_view code) {
    std::string name(prefix);
    name.append(code).append(")");
    return {std::string(asset), std::move(name)};
}

}  // namespace

std::string_view PredefinedCurrencyCode(uint32_t moneyId) {
    // Ids from 9 up give N/A, the same as id 0.
    return moneyId < kPredefined.size() ? kPredefined[moneyId] : kPredefined[0];
}

MoneyAssetTexts MoneyAssetTextsOf(uint8_t clientMarket, std::string_view currency, std::string_view clientCurrency) {
    // Markets 10, 12 and 14 show the client's currency, the other known ones the position's.
    switch (clientMarket) {
        case 1: return Named("FOND_MICEX", u8"Деньги КЦБ ММВБ ("_w1251, currency);
        case 7: return Named("MoneyFOND_SPBEX", u8"Деньги SPBEX ("_w1251, currency);
        case 9: return Named("MoneyFrankfurt", "Money Frankfurt (", currency);
        case 10:
        case 12: return Named("MoneyUSD", "Money US Stock Markets (", clientCurrency);
        case 14: return Named("MoneyMCT", "Money MCT (", clientCurrency);
        case 15: return Named("MoneyETS", u8"Деньги ЕТС ММВБ ("_w1251, currency);
        default: return {"unknown_asset (error)", "unknown_asset (error)"};
    }
}

}  // namespace qxa
