#pragma once
// The number of stored orders and stop orders per group of order kinds:
// ordinary (1, 10, 26), negotiated (4), repo (5, 14, 15, 27), reports (7, 16,
// 17, 18), stop orders (20), OTC (21). Other kinds are not counted. No lock of
// its own: the cache holds it under its lock.
#include <array>
#include <cstdint>

namespace qxa {

class COrderCounters {
public:
    static constexpr int32_t kGroups = 6;

    // The group of a kind, 0 to 5; -1 for a kind that is not counted.
    static int32_t GroupOf(uint8_t kind);
    // Adds the delta (-1 subtracts) to the kind's group.
    void AddOrderKindCount(uint8_t kind, uint32_t delta);
    // The count of the kind's group; 0 for a kind that is not counted.
    uint32_t GetOrderCount(uint8_t kind) const;
    void Clear() { m_counts.fill(0); }

private:
    std::array<uint32_t, kGroups> m_counts{};
};

}  // namespace qxa
