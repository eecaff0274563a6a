#pragma once
// Cross rates between currencies from the cache's two rate tables (table 1 the
// current rates, table 2 the opening ones), also from a security's currency to
// a client's money currency. The caller holds the cache's lock. A pair never
// stored, an unknown security or an unknown client is reported as missing:
// a rate of 1:1 would value foreign money as if it were the client's own.
#include <cstdint>
#include <optional>

#include "cache/rates/CurrencyRates.h"
#include "cache/stores/CacheStores.h"

namespace qxa {

// From the currency (a dictionary index) to the money currency; 1.0 for the same one.
std::optional<double> GetCrossRate(const CacheStores& stores, CurrencyIndex currency, MoneyId moneyId);
std::optional<double> GetCrossRate2(const CacheStores& stores, CurrencyIndex currency, MoneyId moneyId);
// From the security's currency to the client's money currency.
std::optional<double> GetSecToClientRate(const CacheStores& stores, uint16_t secid, uint32_t clientId);
std::optional<double> GetSecToClientRate2(const CacheStores& stores, uint16_t secid, uint32_t clientId);
// From the security's currency to the money currency (table 1).
std::optional<double> GetSecToCurrencyRate(const CacheStores& stores, uint16_t secid, MoneyId moneyId);

}  // namespace qxa
