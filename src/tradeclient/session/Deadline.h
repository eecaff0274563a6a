#pragma once
// A start tick and a budget in milliseconds on the 32-bit tick, which wraps:
// the elapsed time is the unsigned difference, so a deadline stays right
// across the wrap.
#include <cstdint>

#include "platform/Tick.h"

namespace qxa {

class CDeadline {
public:
    explicit CDeadline(uint32_t budgetMs = 0) { Start(budgetMs); }

    void Start(uint32_t budgetMs) { StartAt(platform::TickCount32(), budgetMs); }
    void StartAt(uint32_t tick, uint32_t budgetMs) {
        m_start = tick;
        m_budget = budgetMs;
    }
    bool IsExpired() const { return IsExpiredAt(platform::TickCount32()); }
    // The budget less the elapsed time; negative once the deadline has passed.
    int32_t Remaining() const { return RemainingAt(platform::TickCount32()); }

    bool IsExpiredAt(uint32_t tick) const { return tick - m_start >= m_budget; }
    int32_t RemainingAt(uint32_t tick) const {
        return static_cast<int32_t>(static_cast<int64_t>(m_budget) - static_cast<int64_t>(tick - m_start));
    }
    uint32_t Budget() const { return m_budget; }

private:
    uint32_t m_start = 0;
    uint32_t m_budget = 0;
};

// A remaining time as a budget: nothing left is 0.
inline uint32_t BudgetOf(int32_t remainingMs) { return remainingMs > 0 ? static_cast<uint32_t>(remainingMs) : 0u; }

}  // namespace qxa
