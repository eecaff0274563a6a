#pragma once
// The margin coefficients of a risk template entry (nine rates, each with a
// presence bit, and the minimum price) and the k block of a market entry.
#include <array>
#include <cstddef>
#include <cstdint>

namespace qxa {

// The nine values in field order; the presence bit of value i is 1 << i.
enum RiskCoef : std::size_t {
    kCoefLong,
    kCoefShort,
    kCoefLongX,
    kCoefShortX,
    kCoefRLong,
    kCoefRShort,
    kCoefRLongX,
    kCoefRShortX,
    kCoefW,
    kCoefCount
};
inline constexpr uint32_t CoefBit(std::size_t i) { return 1u << i; }
inline constexpr uint32_t kCoefAllPresent = 511;
// The mask of the built-in block of a security: long, short, Rlong, Rshort, W.
inline constexpr uint32_t kCoefBuiltInMask = 307;

class CRiskCoefficients {
public:
    CRiskCoefficients() { Reset(false); }

    // Nothing present; long and short 1.0 (0.0 with `zeroBase`), the extended
    // and reserve values 0.0, W 1.0, no minimum price.
    void Reset(bool zeroBase);
    // long = short = value, both present; true when complete then.
    bool SetBase(double value);
    // The built-in block of an instrument: base 1.0 with `unit`, else risk rate
    // (ten-thousandths) x risk percent (percent); W = weight percent; mask 307.
    void FromSecurity(uint16_t riskRate, uint16_t riskPercent, uint8_t weightPercent, bool unit);
    // Fills what is absent here from `other`; with `derive`, an extended value
    // absent in both becomes its base x factor when the base is here. The
    // minimum price is taken when 0 here. True when complete then.
    bool Merge(const CRiskCoefficients& other, bool derive, double factor);
    // Each absent extended value whose base is present becomes base x factor;
    // then all four extended values count as present.
    void DeriveExtended(double factor);
    // The long (short) value of the extended and reserve switches, when present.
    bool GetLong(double& out, bool extended, bool reserve) const;
    bool GetShort(double& out, bool extended, bool reserve) const;
    // long, short, Rlong, Rshort; 0.0 for an absent one; null outputs skipped.
    void GetBaseRates(double* longRate, double* shortRate, double* rLong, double* rShort) const;
    // long + Rlong and short + Rshort, each term only when present.
    void GetTotals(double& longTotal, double& shortTotal) const;
    // Any of long, short, Rlong, Rshort present.
    bool HasBase() const { return (m_mask & 51) != 0; }
    bool IsComplete() const { return m_mask == kCoefAllPresent; }

    double Value(std::size_t i) const { return m_values[i]; }
    bool Has(std::size_t i) const { return (m_mask & CoefBit(i)) != 0; }
    void Set(std::size_t i, double value) {
        m_values[i] = value;
        m_mask |= CoefBit(i);
    }

    std::array<double, kCoefCount> m_values{};
    uint32_t m_mask = 0;
    double m_minPrice = 0.0;  // price units, not scaled; 0 for none
};

inline constexpr uint32_t kKLong = 1;
inline constexpr uint32_t kKShort = 2;
inline constexpr uint32_t kKLongX = 4;
inline constexpr uint32_t kKShortX = 8;

// The k block of a market entry: factors of the deposit ratios (markets 4, 5).
struct CRiskMultipliers {
    uint32_t m_mask = 0;
    double m_kLong = 0.0;
    double m_kShort = 0.0;
    double m_kLongX = 0.0;
    double m_kShortX = 0.0;
};

}  // namespace qxa
