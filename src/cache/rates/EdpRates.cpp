/*
 * Keeps the records in a vector that is searched from the front, storing and reading through the
 * same comparison at different lengths. A record that replaces another takes over its position.
 */
#include "cache/rates/EdpRates.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "model/FixedChars.h"

namespace qxa {

namespace {

constexpr std::size_t kKeyLength = 4;

// Cuts both codes to `max` characters before comparing: "usdx1" and "USDX2" are the same at 4, but
// differ at npos.
bool SameCode(std::string_view a, std::string_view b, std::size_t max) {
    a = a.substr(0, std::min(a.size(), max));
    b = b.substr(0, std::min(b.size(), max));
    // The casts are needed because tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void CEdpRates::PutEdpRate(const CEdpRate& rate) {
    const std::string_view code = FixedCharsView(rate.code);
    for (CEdpRate& held : m_rates) {
        if (SameCode(FixedCharsView(held.code), code, kKeyLength)) {
            held = rate;
            return;
        }
    }
    m_rates.push_back(rate);
}

std::optional<CEdpRate> CEdpRates::GetEdpRecord(const char* text) const {
    // A string_view must not be built from a null pointer.
    const std::string_view code = text ? text : "";
    for (const CEdpRate& held : m_rates) {
        if (SameCode(FixedCharsView(held.code), code, std::string_view::npos)) return held;
    }
    return std::nullopt;
}

std::size_t CEdpRates::GetUnresolvedEdpRateCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_rates.begin(), m_rates.end(), [](const CEdpRate& r) { return !r.HasSecurity(); }));
}

}  // namespace qxa
