#pragma once
// The fixed texts of the money position lines: the currency codes of the client
// records' money ids and the account names by the client's market.
#include <cstdint>
#include <string>
#include <string_view>

namespace qxa {

// 0 "N/A", 1 "RUR", 2 "EUR", 3 "USD", 4 "CNY", 5 "INR", 6 "UAH", 7 "MBC", 8 "MET";
// "N/A" for any other id, which names no currency.
std::string_view PredefinedCurrencyCode(uint32_t moneyId);

// The asset and the short name of a money line (Windows-1251, not escaped):
// `currency` is the position's own code, `clientCurrency` the code of the
// client's money id, which the US and MCT accounts are named by.
struct MoneyAssetTexts {
    std::string asset;
    std::string shortName;
};
MoneyAssetTexts MoneyAssetTextsOf(uint8_t clientMarket, std::string_view currency, std::string_view clientCurrency);

}  // namespace qxa
