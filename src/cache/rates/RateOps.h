#pragma once
// The operations on currency rates that span stores (the rate tables with the
// securities and the events), and the choice of table by number. They take the
// stores, not the cache: the caller holds the cache's lock.
#include <cstdint>
#include <optional>

#include "cache/rates/CurrencyRates.h"
#include "cache/stores/CacheStores.h"

namespace qxa {

// The security's rate and its pair's rate in table 1; a secid not held changes nothing.
void SetSecurityRate(CacheStores& stores, uint16_t secid, double rate);
// The same in table 2, and a rate event for each all-clients subscriber of rates.
void SetSecurityRate2(CacheStores& stores, uint16_t secid, double rate);
// From a security's currency to a money currency (table 1, respectively 2);
// none for a security not held or a pair never stored: a missing rate is
// reported as missing, never taken as 1:1.
std::optional<double> GetSecToMoneyRate(const CacheStores& stores, uint16_t secid, MoneyId moneyId);
std::optional<double> GetSecToMoneyRate2(const CacheStores& stores, uint16_t secid, MoneyId moneyId);

// The rate event of the pair (the currencies' output codes and the rate): one
// per all-clients subscriber of rates, true when any; or for one subscriber.
bool QueueRateEvent(CacheStores& stores, CurrencyIndex first, CurrencyIndex second, double rate);
bool PutRateEvent(CacheStores& stores, CurrencyIndex first, CurrencyIndex second, double rate, uint64_t pointer,
                  int32_t id);

// Table 2 for `table` 2, table 1 for any other number.
void PutPairRate(CacheStores& stores, uint32_t table, CurrencyIndex first, CurrencyIndex second, double rate);
std::optional<double> FindPairRate(const CacheStores& stores, uint32_t table, CurrencyIndex first,
                                   CurrencyIndex second);

}  // namespace qxa
