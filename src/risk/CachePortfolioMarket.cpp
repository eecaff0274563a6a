#include "risk/CachePortfolioMarket.h"

#include <algorithm>

#include "common/CurrencyDict.h"
#include "model/FixedChars.h"
#include "model/Pit.h"

namespace qxa {

namespace {

constexpr double kNegativePowersOfTen[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};
constexpr uint8_t kMaxRateDecimals = 9;

uint8_t PrimaryDecimals(const CSecurityData& security) {
    const CPit* primary = security.FindPit(kBoardPrimary);
    return primary ? primary->decimals : security.m_defaultDecimals;
}

}  // namespace

std::optional<double> GetCurrencyRate(const CacheStores& stores, int32_t currency) {
    const char* code = CurrencyDictionary().GetCode(currency, false);
    if (!code || !*code) return std::nullopt;
    const std::optional<CEdpRate> record = stores.edpRates.GetEdpRecord(code);
    if (!record) return std::nullopt;
    std::optional<CSecurityData> security =
        record->HasSecurity() ? stores.securities.GetSecurityData(record->secid)
                              : stores.securities.FindSecurity(record->market, FixedCharsView(record->secCode));
    if (!security) return record->rate * 0.0001;
    const uint8_t decimals = record->HasSecurity() ? record->decimals : PrimaryDecimals(*security);
    return security->m_priceValue * kNegativePowersOfTen[std::min(decimals, kMaxRateDecimals)];
}

bool StoresPortfolioMarket::GetCurrencyRate(int32_t currency, double& rate) const {
    const std::optional<double> found = qxa::GetCurrencyRate(m_stores, currency);
    rate = found.value_or(1.0);
    return found.has_value();
}

bool StoresPortfolioMarket::HasServerFlagLetter(char letter) const {
    return m_stores.session.HasServerFlagLetter(letter);
}

std::optional<CSecurityData> StoresPortfolioMarket::GetSecurity(uint16_t secid) const {
    return m_stores.securities.GetSecurityData(secid);
}

bool StoresPortfolioMarket::GetClient(uint32_t id, CClient& out) const {
    const std::optional<CClient> client = m_stores.clients.GetClient(id);
    if (!client) return false;
    out = *client;
    return true;
}

bool CachePortfolioMarket::GetCurrencyRate(int32_t currency, double& rate) const {
    return m_cache.Read([&](const CacheStores& s) { return StoresPortfolioMarket(s).GetCurrencyRate(currency, rate); });
}

bool CachePortfolioMarket::HasServerFlagLetter(char letter) const {
    return m_cache.Read([&](const CacheStores& s) { return s.session.HasServerFlagLetter(letter); });
}

std::optional<CSecurityData> CachePortfolioMarket::GetSecurity(uint16_t secid) const {
    return m_cache.Read([&](const CacheStores& s) { return s.securities.GetSecurityData(secid); });
}

bool CachePortfolioMarket::GetClient(uint32_t id, CClient& out) const {
    return m_cache.Read([&](const CacheStores& s) { return StoresPortfolioMarket(s).GetClient(id, out); });
}

}  // namespace qxa
