#pragma once
// What the portfolio calculation asks of the cache: a currency's rate, the
// server's class letters, a security and a client. Each answer is a copy; the
// cache's side takes its read lock for each question, so the calculation never
// holds a pointer into the cache.
#include <cstdint>
#include <optional>

#include "model/ClientRecord.h"
#include "model/SecurityData.h"

namespace qxa {

class IPortfolioMarket {
public:
    virtual ~IPortfolioMarket() = default;
    // The rate of the currency (a dictionary index) in the base currency;
    // false, with `rate` 1.0, when there is none.
    virtual bool GetCurrencyRate(int32_t currency, double& rate) const = 0;
    // The letter is in the set the server sent at login.
    virtual bool HasServerFlagLetter(char letter) const = 0;
    virtual std::optional<CSecurityData> GetSecurity(uint16_t secid) const = 0;
    // True with a copy of the client; false leaves `out` as it was.
    virtual bool GetClient(uint32_t id, CClient& out) const = 0;
};

}  // namespace qxa
