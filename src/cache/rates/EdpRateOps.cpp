/*
 * Finds a currency's rate by reducing any key to a currency code, looking up the EDP record by
 * that code and then the security the record names. Table numbers and indexes become codes through
 * DictionaryCode, a record and security pair through CodeOf. The functions that return a plain
 * number take the same route and end by scaling the integer rate. A missing code or record comes
 * back as nullopt, not as the default rate of EdpRateValue.
 */
#include "cache/rates/EdpRateOps.h"

#include <algorithm>

#include "common/CurrencyDict.h"
#include "model/FixedChars.h"
#include "model/Pit.h"
#include "model/SecurityData.h"

namespace qxa {

namespace {

// Entry n is ten to the power -n, so the last index has to stay equal to kMaxRateDecimals.
constexpr double kNegativePowersOfTen[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};
constexpr uint8_t kMaxRateDecimals = 9;

uint8_t PrimaryDecimals(const CSecurityData& security) {
    const CPit* primary = security.FindPit(kBoardPrimary);
    return primary ? primary->decimals : security.m_defaultDecimals;
}

// The result points into one of the arguments and is valid no longer than they are; null means
// that neither has a code.
const char* CodeOf(const char* recordCode, const CSecurityData* security) {
    if (recordCode && *recordCode) return recordCode;
    if (security && security->m_currencyCode[0]) return security->m_currencyCode.data();
    return nullptr;
}

// An empty code is turned into null, so callers need a single test before the lookup.
const char* DictionaryCode(int32_t index) {
    const char* code = CurrencyDictionary().GetCode(index, false);
    return code && *code ? code : nullptr;
}

}  // namespace

// Decimals above 9 are clamped to keep the index inside the table. A rate of 923456 with 4
// decimals gives 92.3456.
double EdpRateValue::Value() const { return rate * kNegativePowersOfTen[std::min(decimals, kMaxRateDecimals)]; }

std::optional<EdpRateValue> GetEdpRate(const CacheStores& stores, const char* code) {
    const std::optional<CEdpRate> record = stores.edpRates.GetEdpRecord(code);
    if (!record) return std::nullopt;
    // A record the cache has not linked yet may name a security it holds now.
    const std::optional<CSecurityData> security =
        record->HasSecurity() ? stores.securities.GetSecurityData(record->secid)
                              : stores.securities.FindSecurity(record->market, FixedCharsView(record->secCode));
    EdpRateValue value;
    if (!security) {
        value.rate = record->rate;
        value.decimals = kEdpRecordDecimals;
        return value;
    }
    value.rate = security->m_priceValue;
    // A linked record brings the decimals of the price; for a security found here by market and
    // code they come from its primary board, or from its default when it has no such board.
    value.decimals = record->HasSecurity() ? record->decimals : PrimaryDecimals(*security);
    return value;
}

std::optional<EdpRateValue> GetEdpRateFor(const CacheStores& stores, const char* recordCode,
                                          const CSecurityData* security) {
    const char* code = CodeOf(recordCode, security);
    return code ? GetEdpRate(stores, code) : std::nullopt;
}

std::optional<EdpRateValue> GetEdpRateByTableIndex(const CacheStores& stores, uint32_t moneyId) {
    return GetEdpRateByIndex(stores, CCurrencyDict::FromTableIndex(moneyId));
}

std::optional<EdpRateValue> GetEdpRateByIndex(const CacheStores& stores, int32_t currencyIndex) {
    const char* code = DictionaryCode(currencyIndex);
    return code ? GetEdpRate(stores, code) : std::nullopt;
}

std::optional<double> GetCurrencyRateByCode(const CacheStores& stores, const char* code) {
    const std::optional<EdpRateValue> value = GetEdpRate(stores, code);
    if (!value) return std::nullopt;
    return value->Value();
}

std::optional<double> GetCurrencyRateFor(const CacheStores& stores, const char* recordCode,
                                         const CSecurityData* security) {
    const char* code = CodeOf(recordCode, security);
    return code ? GetCurrencyRateByCode(stores, code) : std::nullopt;
}

std::optional<double> GetCurrencyRateByTableIndex(const CacheStores& stores, uint32_t moneyId) {
    return GetCurrencyRateByIndex(stores, CCurrencyDict::FromTableIndex(moneyId));
}

std::optional<double> GetCurrencyRateByIndex(const CacheStores& stores, int32_t currencyIndex) {
    const char* code = DictionaryCode(currencyIndex);
    return code ? GetCurrencyRateByCode(stores, code) : std::nullopt;
}

}  // namespace qxa
