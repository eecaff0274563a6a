/*
 * Give overwrites a flag; Merge only fills gaps, so the first source to give a flag wins.
 */
#include "risk/RiskFlags.h"

#include <initializer_list>

namespace qxa {

void CRiskFlags::Give(uint8_t valueBit, bool value) {
    // The old value is cleared first: Give(0x04, false) turns 0x44 into 0x40.
    m_byte = static_cast<uint8_t>((m_byte & ~valueBit) | GivenBit(valueBit) | (value ? valueBit : 0));
}

bool CRiskFlags::Merge(const CRiskFlags& other) {
    for (const uint8_t bit : {kFlagTradeable, kFlagMarketable, kFlagShortable, kFlagLongable}) {
        const uint8_t given = GivenBit(bit);
        if (!(m_byte & given) && (other.m_byte & given)) Give(bit, other.m_byte & bit);
    }
    return IsComplete();
}

}  // namespace qxa
