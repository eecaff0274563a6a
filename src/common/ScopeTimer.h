#pragma once
// Logs how long a block took: at destruction, the time from the last Start to the
// last Stop in microseconds ("<n> us", severity info), tagged with the timer's tag.
// Nothing is logged when the stop is not after the start.
#include <cstdint>
#include <ctime>
#include <string>

namespace qxa {

class ScopeTimer {
public:
    using Clock = uint64_t (*)();  // nanoseconds of a steady clock

    explicit ScopeTimer(std::string tag, bool startNow = true, Clock clock = SteadyNanoseconds);
    ~ScopeTimer();
    ScopeTimer(const ScopeTimer&) = delete;
    ScopeTimer& operator=(const ScopeTimer&) = delete;

    void Start();
    // Takes a new stop time, running or not.
    void Stop();

    // The record's text and its tag, as the destructor writes them ("" when none).
    std::string RecordText() const;
    const std::string& Tag() const { return m_tag; }

    static uint64_t SteadyNanoseconds();

private:
    Clock m_clock;
    uint64_t m_start = 0;
    uint64_t m_stop = 0;
    bool m_running = false;
    std::string m_tag;
};

// The line of a timing record: local time "%H%M%S.%f", " [" thread name (or its id
// with at least four digits) "]", the tag and the text, each after a blank.
std::string FormatTimingLine(const std::tm& localTime, uint32_t microseconds, const std::string& threadName,
                             uint64_t threadId, const std::string& tag, const std::string& text);

}  // namespace qxa
