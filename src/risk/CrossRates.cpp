/*
 * Answers rate questions from the cache's two tables; the functions ending in 2 differ from their
 * namesakes only in the table they read. The lookups from security to client share one helper,
 * which resolves both currencies before it asks the table.
 */
#include "risk/CrossRates.h"

#include "cache/rates/RateOps.h"

namespace qxa {

namespace {

// An unknown security, an unknown client and a pair without a rate all come back as none, so the
// caller cannot tell them apart.
std::optional<double> SecToClient(const CacheStores& stores, const CRateTable& table, uint16_t secid,
                                  uint32_t clientId) {
    const CSecurity* security = stores.securities.Get(secid);
    if (!security) return std::nullopt;
    const CClient* client = stores.clients.Find(clientId);
    if (!client) return std::nullopt;
    // The security holds a dictionary index and the client a money id; the two wrapper types keep
    // these numbers from being swapped.
    return table.GetCrossRate(CurrencyIndex(security->m_currency), MoneyId(client->m_moneyId));
}

}  // namespace

std::optional<double> GetCrossRate(const CacheStores& stores, CurrencyIndex currency, MoneyId moneyId) {
    return stores.rates1.GetCrossRate(currency, moneyId);
}

std::optional<double> GetCrossRate2(const CacheStores& stores, CurrencyIndex currency, MoneyId moneyId) {
    return stores.rates2.GetCrossRate(currency, moneyId);
}

std::optional<double> GetSecToClientRate(const CacheStores& stores, uint16_t secid, uint32_t clientId) {
    return SecToClient(stores, stores.rates1, secid, clientId);
}

std::optional<double> GetSecToClientRate2(const CacheStores& stores, uint16_t secid, uint32_t clientId) {
    return SecToClient(stores, stores.rates2, secid, clientId);
}

std::optional<double> GetSecToCurrencyRate(const CacheStores& stores, uint16_t secid, MoneyId moneyId) {
    return GetSecToMoneyRate(stores, secid, moneyId);
}

}  // namespace qxa
