/*
 * Keeps two independent sets of currency rates, fed by securities or directly by pair. A
 * security's rate is written on the security and under its currency pair, and lookups go from the
 * security's own currency to a money id. Storing a security's second rate also queues an event for
 * the all-clients subscribers; the first rate is stored silently.
 */
#include "cache/RateOps.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cache/CurrencyRates.h"

namespace qxa {

namespace {

void QueueRateEvent(CCacheEvents& events, CurrencyIndex first, CurrencyIndex second, double rate) {
    for (const auto& [id, pointer] : events.SubscribersOf(kAllClients, kEventRate)) {
        // char[5] first code, char[5] second code, f64 rate, as the record lays them out.
        uint8_t body[24] = {};
        const std::string a = CurrencyCodeOf(first);
        const std::string b = CurrencyCodeOf(second);
        // At most four characters are copied, so the fifth byte of each code stays zero as its
        // terminator.
        std::memcpy(body, a.data(), std::min<size_t>(a.size(), 4));
        std::memcpy(body + 5, b.data(), std::min<size_t>(b.size(), 4));
        // The codes end at byte 10; the zeros up to byte 16 align the double.
        std::memcpy(body + 16, &rate, sizeof rate);
        CCacheEvent event;
        event.kind = kEventRate;
        event.key = pointer;
        event.subscriber = id;
        event.body.assign(body, body + sizeof body);
        events.QueueEvent(std::move(event));
    }
}

}  // namespace

void SetSecurityRate(CacheStores& stores, uint16_t secid, double rate) {
    CSecurity* s = stores.securities.Get(secid);
    // An unknown security leaves the table untouched too, since the pair is known only through it.
    if (!s) return;
    s->m_rate1 = rate;
    stores.rates1.Put(CurrencyIndex(s->m_pairCurrency1), CurrencyIndex(s->m_pairCurrency2), rate);
}

void SetSecurityRate2(CacheStores& stores, uint16_t secid, double rate) {
    CSecurity* s = stores.securities.Get(secid);
    if (!s) return;
    s->m_rate2 = rate;
    const CurrencyIndex first(s->m_pairCurrency1);
    const CurrencyIndex second(s->m_pairCurrency2);
    stores.rates2.Put(first, second, rate);
    QueueRateEvent(stores.events, first, second, rate);
}

std::optional<double> GetSecToMoneyRate(const CacheStores& stores, uint16_t secid, MoneyId moneyId) {
    const CSecurity* s = stores.securities.Get(secid);
    if (!s) return std::nullopt;
    // Empty means only an unknown security. A pair never stored still gives 1.0, and money id 3
    // looks up index 2.
    return stores.rates1.GetCrossRate(CurrencyIndex(s->m_currency), moneyId);
}

std::optional<double> GetSecToMoneyRate2(const CacheStores& stores, uint16_t secid, MoneyId moneyId) {
    const CSecurity* s = stores.securities.Get(secid);
    if (!s) return std::nullopt;
    return stores.rates2.GetCrossRate(CurrencyIndex(s->m_currency), moneyId);
}

void PutPairRate(CacheStores& stores, uint32_t table, CurrencyIndex first, CurrencyIndex second, double rate) {
    (table == 2 ? stores.rates2 : stores.rates1).Put(first, second, rate);
}

std::optional<double> FindPairRate(const CacheStores& stores, uint32_t table, CurrencyIndex first,
                                   CurrencyIndex second) {
    // Table 2 is the second set; any other number means the first.
    return (table == 2 ? stores.rates2 : stores.rates1).Find(first, second);
}

}  // namespace qxa
