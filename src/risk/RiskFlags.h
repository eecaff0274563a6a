#pragma once
// The four trading flags of a risk template entry in one byte: each flag is a
// value bit (low nibble) and a "given" bit (high nibble). A value bit without
// its given bit means nothing.
#include <cstdint>

namespace qxa {

inline constexpr uint8_t kFlagTradeable = 0x01;
inline constexpr uint8_t kFlagMarketable = 0x02;
inline constexpr uint8_t kFlagShortable = 0x04;
inline constexpr uint8_t kFlagLongable = 0x08;
// A flag's given bit is its value bit four places up.
inline constexpr uint8_t GivenBit(uint8_t valueBit) { return static_cast<uint8_t>(valueBit << 4); }
inline constexpr uint8_t kFlagsAllGiven = 0xF0;

struct CRiskFlags {
    uint8_t m_byte = 0;

    // Both bits of the flag are set.
    bool Holds(uint8_t valueBit) const {
        const uint8_t both = valueBit | GivenBit(valueBit);
        return (m_byte & both) == both;
    }
    bool IsComplete() const { return (m_byte & kFlagsAllGiven) == kFlagsAllGiven; }
    // Gives the flag with the value.
    void Give(uint8_t valueBit, bool value);
    // Takes every flag given there and not here; true when complete then.
    bool Merge(const CRiskFlags& other);
    // The same with the flag byte of an entry.
    template <class Entry>
    bool MergeFrom(const Entry& entry) {
        return Merge(entry.m_flags);
    }
};

}  // namespace qxa
