#pragma once
// The rates of the EDP records: a currency's rate is the current price of the
// security its record names once the cache holds that security, else the
// record's own rate (4 decimals). They take the stores, not the cache: the
// caller holds the cache's lock.
#include <cstdint>
#include <optional>

#include "cache/stores/CacheStores.h"

namespace qxa {

class CSecurityData;

inline constexpr int32_t kEdpDefaultRate = 10000;  // 1.0 at 4 decimals
inline constexpr uint8_t kEdpRecordDecimals = 4;

struct EdpRateValue {
    int32_t rate = kEdpDefaultRate;
    uint8_t decimals = kEdpRecordDecimals;  // of `rate`
    double Value() const;
};

// By the whole code, any letter case; none for a code without a record.
std::optional<EdpRateValue> GetEdpRate(const CacheStores& stores, const char* code);
// The record's currency code when it has one, else the security's.
std::optional<EdpRateValue> GetEdpRateFor(const CacheStores& stores, const char* recordCode,
                                          const CSecurityData* security);
// By the predefined currency number 1..8, respectively the dictionary's index.
std::optional<EdpRateValue> GetEdpRateByTableIndex(const CacheStores& stores, uint32_t moneyId);
std::optional<EdpRateValue> GetEdpRateByIndex(const CacheStores& stores, int32_t currencyIndex);

// The same rates as numbers.
std::optional<double> GetCurrencyRateByCode(const CacheStores& stores, const char* code);
std::optional<double> GetCurrencyRateFor(const CacheStores& stores, const char* recordCode,
                                         const CSecurityData* security);
std::optional<double> GetCurrencyRateByTableIndex(const CacheStores& stores, uint32_t moneyId);
std::optional<double> GetCurrencyRateByIndex(const CacheStores& stores, int32_t currencyIndex);

}  // namespace qxa
