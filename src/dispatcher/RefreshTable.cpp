/*
 * Spreads poll intervals over the load levels, then picks one by level and takes off the time
 * already spent.
 */
#include "dispatcher/RefreshTable.h"

#include <algorithm>

namespace qxa {

RefreshTable BuildRefreshTable(uint16_t period) {
    const uint32_t p = period;
    const uint32_t step = p < 1000 ? static_cast<uint32_t>((1000.0 - p) / 7.0 + 0.5) : 0;
    RefreshTable table{};
    for (uint32_t i = 0; i < table.size(); ++i) {
        auto value = static_cast<uint16_t>(p + i * step);
        if (value < p) value = period;  // wrapped in 16 bits
        // Rounding can miss 1000: for a period of 100 the step is 129 and the sum 1003; for 998
        // the step is 0 and the sum 998.
        if (i == table.size() - 1 && (value < 1000 || step > 0)) value = 1000;
        table[i] = value;
    }
    return table;
}

int64_t NextRefreshInterval(const RefreshTable& table, uint16_t period, int32_t level, int64_t elapsedMs) {
    if (level < 0) return 1;
    int64_t due = period;
    if (period < 1000) {
        // Levels above 7 use the last entry.
        const auto index = std::min<std::size_t>(static_cast<std::size_t>(level), table.size() - 1);
        due = std::min<int64_t>(std::max<int64_t>(table[index], period), 1000);
    }
    const int64_t left = due - elapsedMs;
    return left > 1 ? left : 1;
}

}  // namespace qxa
