#pragma once
// The cache's EDP rates: at most one per code (the first 4 characters, any
// letter case), in order of arrival. No lock of its own: the cache holds it
// under its lock.
#include <cstddef>
#include <optional>
#include <vector>

#include "model/EdpRate.h"

namespace qxa {

class CEdpRates {
public:
    // Keyed by the first 4 characters of the code, any letter case: replaces the
    // record of the same key or appends it.
    void PutEdpRate(const CEdpRate& rate);
    // By the whole code, any letter case; a null code finds nothing.
    std::optional<CEdpRate> GetEdpRecord(const char* code) const;
    // Records still without a security.
    std::size_t GetUnresolvedEdpRateCount() const;
    std::size_t Count() const { return m_rates.size(); }
    // Runs `link` on each record still without a security, which may give it
    // one; true when one was given.
    template <typename Link>
    bool LinkUnresolved(Link link) {
        bool linked = false;
        for (CEdpRate& rate : m_rates) {
            if (rate.HasSecurity()) continue;
            link(rate);
            linked = linked || rate.HasSecurity();
        }
        return linked;
    }
    void Clear() { m_rates.clear(); }

private:
    std::vector<CEdpRate> m_rates;
};

}  // namespace qxa
