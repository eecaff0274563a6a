#pragma once
// A shutdown asked from another thread, without the client's lock: what is in
// flight gets a short grace (kGraceMs) to be answered, then every socket wait
// gives up, and no reconnection starts, until it is cleared (the next Close or
// the next connection's start).
#include <atomic>
#include <cstdint>

#include "platform/Tick.h"

namespace qxa {

class GiveUpSignal {
public:
    static constexpr uint32_t kGraceMs = 3000;

    void Ask() noexcept {
        // A second give-up does not lengthen the first one's grace.
        if (m_asked.load()) return;
        m_tick.store(platform::TickCount32());
        m_asked.store(true);
    }
    void Clear() noexcept { m_asked.store(false); }
    bool Asked() const noexcept { return m_asked.load(); }
    // Asked, and its grace has run out.
    bool Due() const noexcept { return Asked() && platform::TickCount32() - m_tick.load() >= kGraceMs; }

private:
    std::atomic<bool> m_asked{false};
    std::atomic<uint32_t> m_tick{0};
};

}  // namespace qxa
