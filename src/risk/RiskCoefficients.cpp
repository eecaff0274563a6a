/*
 * Stores nine rates with a presence bit each and fills them from a security, another block or a
 * base rate times a factor. A value and its bit are separate: Reset leaves long at 1.0 but absent,
 * so Value returns 1.0 while GetBaseRates reports 0.0. The getters go by the bits, and a block is
 * complete only when all nine are set.
 */
#include "risk/RiskCoefficients.h"

namespace qxa {

namespace {

// The base of each extended value.
constexpr std::size_t BaseOf(std::size_t extended) {
    // The default branch also catches indexes that are not extended, so Merge checks IsExtended
    // first.
    switch (extended) {
        case kCoefLongX: return kCoefLong;
        case kCoefShortX: return kCoefShort;
        case kCoefRLongX: return kCoefRLong;
        default: return kCoefRShort;
    }
}

constexpr std::size_t kExtended[] = {kCoefLongX, kCoefShortX, kCoefRLongX, kCoefRShortX};

constexpr bool IsExtended(std::size_t i) {
    return i == kCoefLongX || i == kCoefShortX || i == kCoefRLongX || i == kCoefRShortX;
}

std::size_t Pick(bool longSide, bool extended, bool reserve) {
    if (reserve) {
        if (extended) return longSide ? kCoefRLongX : kCoefRShortX;
        return longSide ? kCoefRLong : kCoefRShort;
    }
    if (extended) return longSide ? kCoefLongX : kCoefShortX;
    return longSide ? kCoefLong : kCoefShort;
}

}  // namespace

void CRiskCoefficients::Reset(bool zeroBase) {
    m_values.fill(0.0);
    m_values[kCoefLong] = m_values[kCoefShort] = zeroBase ? 0.0 : 1.0;
    m_values[kCoefW] = 1.0;
    m_mask = 0;
    m_minPrice = 0.0;
}

bool CRiskCoefficients::SetBase(double value) {
    Set(kCoefLong, value);
    Set(kCoefShort, value);
    return IsComplete();
}

void CRiskCoefficients::FromSecurity(uint16_t riskRate, uint16_t riskPercent, uint8_t weightPercent, bool unit) {
    Reset(false);
    // A rate of 2500 at 120 percent gives 0.25 x 1.2 = 0.3 for both sides.
    SetBase(unit ? 1.0 : riskRate * 0.0001 * riskPercent * 0.01);
    m_values[kCoefW] = weightPercent * 0.01;
    // Rlong and Rshort count as present with their reset value 0.
    m_mask = kCoefBuiltInMask;
}

bool CRiskCoefficients::Merge(const CRiskCoefficients& other, bool derive, double factor) {
    for (std::size_t i = 0; i < kCoefCount; ++i) {
        if (Has(i)) continue;
        if (other.Has(i)) {
            Set(i, other.m_values[i]);
        } else if (derive && IsExtended(i) && Has(BaseOf(i))) {
            // Each base precedes its extended value in RiskCoef, so a base taken from `other`
            // earlier in this loop can already be used here.
            Set(i, m_values[BaseOf(i)] * factor);
        }
    }
    // The minimum price has no presence bit and does not affect completeness.
    if (m_minPrice == 0.0 && other.m_minPrice != 0.0) m_minPrice = other.m_minPrice;
    return IsComplete();
}

void CRiskCoefficients::DeriveExtended(double factor) {
    for (const std::size_t i : kExtended) {
        if (!Has(i) && Has(BaseOf(i))) m_values[i] = m_values[BaseOf(i)] * factor;
        // The bit is set even without a base; the stored value then stays as it was, 0.0 after a
        // Reset.
        m_mask |= CoefBit(i);
    }
}

bool CRiskCoefficients::GetLong(double& out, bool extended, bool reserve) const {
    const std::size_t i = Pick(true, extended, reserve);
    // When the value is absent, `out` keeps what the caller had in it.
    if (!Has(i)) return false;
    out = m_values[i];
    return true;
}

bool CRiskCoefficients::GetShort(double& out, bool extended, bool reserve) const {
    const std::size_t i = Pick(false, extended, reserve);
    if (!Has(i)) return false;
    out = m_values[i];
    return true;
}

void CRiskCoefficients::GetBaseRates(double* longRate, double* shortRate, double* rLong, double* rShort) const {
    const auto value = [this](std::size_t i) { return Has(i) ? m_values[i] : 0.0; };
    if (longRate) *longRate = value(kCoefLong);
    if (shortRate) *shortRate = value(kCoefShort);
    if (rLong) *rLong = value(kCoefRLong);
    if (rShort) *rShort = value(kCoefRShort);
}

void CRiskCoefficients::GetTotals(double& longTotal, double& shortTotal) const {
    double l = 0, s = 0, rl = 0, rs = 0;
    GetBaseRates(&l, &s, &rl, &rs);
    longTotal = l + rl;
    shortTotal = s + rs;
}

}  // namespace qxa
