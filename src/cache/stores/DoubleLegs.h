#pragma once
// The double-leg instruments: a composite instrument and its two legs. Each of
// the three finds the other two with their places, so that an order for one
// member of the group can be turned into the order of another. No lock of its
// own: the cache holds it under its lock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

namespace qxa {

inline constexpr uint8_t kLegComposite = 0;
inline constexpr uint8_t kLegFirst = 1;
inline constexpr uint8_t kLegSecond = 2;

struct CLegInstrument {
    uint16_t secid = 0;
    uint16_t board = 0;
    uint8_t place = kLegComposite;  // kLegComposite, kLegFirst or kLegSecond
    friend auto operator<=>(const CLegInstrument&, const CLegInstrument&) = default;
};

class CDoubleLegs {
public:
    // Stores the group under each of its three instruments, replacing what an
    // instrument in that place had before.
    void PutDoubleleg(uint16_t secid, uint16_t board, uint16_t firstSecid, uint16_t firstBoard, uint16_t secondSecid,
                      uint16_t secondBoard);
    // The other two instruments of the group of the instrument in that place,
    // in place order; nullopt when it is in no group in that place.
    std::optional<std::array<CLegInstrument, 2>> FindOthers(uint16_t secid, uint16_t board, uint8_t place) const;
    std::size_t Count() const { return m_entries.size(); }
    void Clear() { m_entries.clear(); }

private:
    std::map<CLegInstrument, std::array<CLegInstrument, 2>> m_entries;
};

}  // namespace qxa
