/*
 * Stores and reads currency rates on behalf of securities, in two separate tables. The setters
 * take the currency pair from the security, then write the rate to both the security and the
 * table; the one for table 2 goes on to QueueRateEvent, which has PutRateEvent build an event per
 * subscriber. The getters start from the security's own currency instead of its pair.
 */
#include "cache/rates/RateOps.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cache/rates/CurrencyRates.h"
#include "model/FixedChars.h"

namespace qxa {

bool PutRateEvent(CacheStores& stores, CurrencyIndex first, CurrencyIndex second, double rate, uint64_t pointer,
                  int32_t id) {
    CCacheEvent event(kEventRate, pointer, id);
    // The body has to be filled before the event is moved into the queue; `event` is not to be
    // used after that.
    CRateEventBody& body = *event.Body<CRateEventBody>();
    SetFixedChars(body.currency1, CurrencyCodeOf(first));
    SetFixedChars(body.currency2, CurrencyCodeOf(second));
    body.rate = rate;
    stores.events.QueueEvent(std::move(event));
    return true;
}

bool QueueRateEvent(CacheStores& stores, CurrencyIndex first, CurrencyIndex second, double rate) {
    bool queued = false;
    // The call stands to the left of || so that it runs for each subscriber. The other way round,
    // the first true would short-circuit and the remaining subscribers would get no event.
    for (const auto& [id, pointer] : stores.events.SubscribersOf(kAllClients, kEventRate))
        queued = PutRateEvent(stores, first, second, rate, pointer, id) || queued;
    return queued;
}

void SetSecurityRate(CacheStores& stores, uint16_t secid, double rate) {
    CSecurity* s = stores.securities.Get(secid);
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
    QueueRateEvent(stores, first, second, rate);
}

std::optional<double> GetSecToMoneyRate(const CacheStores& stores, uint16_t secid, MoneyId moneyId) {
    const CSecurity* s = stores.securities.Get(secid);
    if (!s) return std::nullopt;
    // When both are the same currency the answer is 1.0 without a stored rate: index 0 and money
    // id 1 match, since id 1 converts to index 0.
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
    // The order of the pair matters: a rate put as {0, 1} is not found as {1, 0}.
    return (table == 2 ? stores.rates2 : stores.rates1).Find(first, second);
}

}  // namespace qxa
