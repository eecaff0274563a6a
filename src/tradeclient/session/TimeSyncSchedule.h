#pragma once
// When the poll measures the server's clock again: once the period has passed
// since the last measurement. Written by the exchanges under the client's lock;
// a test may shorten the period from any thread.
#include <atomic>
#include <cstdint>

namespace qxa {

class TimeSyncSchedule {
public:
    static constexpr uint32_t kPeriodMs = 60000;

    // The tick count of a measurement of the server's clock.
    void Note(uint32_t tick) { m_last.store(tick); }
    bool Due(uint32_t now) const { return now - m_last.load() >= m_period.load(); }
    void SetPeriod(uint32_t ms) { m_period.store(ms); }

private:
    std::atomic<uint32_t> m_last{0};
    std::atomic<uint32_t> m_period{kPeriodMs};
};

}  // namespace qxa
