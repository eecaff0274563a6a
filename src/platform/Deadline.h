#pragma once
// The end of a wait on the one millisecond clock, so that a wait made of
// several steps (a signal, a lost race, a reply in pieces) keeps its total
// time-out instead of starting it again.
#include <cstdint>

#include "platform/Tick.h"

namespace qxa {

namespace platform {

class Deadline {
public:
    // A negative time-out never passes; 0 has passed already.
    explicit Deadline(int64_t timeoutMs) noexcept : m_never(timeoutMs < 0) {
        if (m_never) return;
        const uint64_t now = MonotonicMilliseconds();
        const uint64_t span = static_cast<uint64_t>(timeoutMs);
        m_end = span > UINT64_MAX - now ? UINT64_MAX : now + span;
    }

    bool IsNever() const noexcept { return m_never; }

    // Milliseconds left, 0 once passed; -1 when it never passes.
    int64_t LeftMs() const noexcept {
        if (m_never) return -1;
        const uint64_t now = MonotonicMilliseconds();
        if (now >= m_end) return 0;
        const uint64_t left = m_end - now;
        return left > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(left);
    }

    bool Passed() const noexcept { return LeftMs() == 0; }

private:
    bool m_never;
    uint64_t m_end = 0;
};

}  // namespace platform

}  // namespace qxa
