#pragma once
// The cache's answers to the portfolio calculation (IPortfolioMarket): a
// currency's rate from the cache's EDP rates, the server's class letters, a
// security and a client, each a copy.
//
// StoresPortfolioMarket answers from stores the caller holds under the cache's
// lock (the loading of holdings, which holds it throughout); CachePortfolioMarket
// takes the cache's read lock for each question, so a calculation that runs on a
// snapshot of its holdings never holds the cache while it computes.
#include <optional>

#include "cache/stores/CacheStores.h"
#include "cache/stores/TSCache.h"
#include "risk/PortfolioMarket.h"

namespace qxa {

// The rate of the currency (a dictionary index) in the base currency from the
// EDP rate of its code: the linked security's current price in its decimals,
// else the record's own rate in ten-thousandths. None without a record.
std::optional<double> GetCurrencyRate(const CacheStores& stores, int32_t currency);

class StoresPortfolioMarket final : public IPortfolioMarket {
public:
    explicit StoresPortfolioMarket(const CacheStores& stores) : m_stores(stores) {}
    bool GetCurrencyRate(int32_t currency, double& rate) const override;
    bool HasServerFlagLetter(char letter) const override;
    std::optional<CSecurityData> GetSecurity(uint16_t secid) const override;
    bool GetClient(uint32_t id, CClient& out) const override;

private:
    const CacheStores& m_stores;
};

class CachePortfolioMarket final : public IPortfolioMarket {
public:
    explicit CachePortfolioMarket(const CTSCache& cache) : m_cache(cache) {}
    bool GetCurrencyRate(int32_t currency, double& rate) const override;
    bool HasServerFlagLetter(char letter) const override;
    std::optional<CSecurityData> GetSecurity(uint16_t secid) const override;
    bool GetClient(uint32_t id, CClient& out) const override;

private:
    const CTSCache& m_cache;
};

}  // namespace qxa
