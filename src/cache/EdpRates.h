#pragma once
// The cache's EDP rates: at most one per code (the first 4 characters, any
// letter case), in order of arrival. No lock of its own: the cache holds it
// under its lock.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "model/EdpRate.h"

namespace qxa {

class CEdpRates {
public:
    // Replaces the record of the same code or appends it.
    void Put(const CEdpRate& rate);
    std::optional<CEdpRate> Find(std::string_view code) const;
    // Records still without a security.
    std::size_t UnresolvedCount() const;
    std::size_t Count() const { return m_rates.size(); }
    void Clear() { m_rates.clear(); }

private:
    std::vector<CEdpRate> m_rates;
};

}  // namespace qxa
