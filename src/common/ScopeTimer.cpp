/*
 * Measures the time between two readings of an injectable clock and logs it with the tag in front
 * when the object goes away. The destructor stops a timer that is still running before it builds
 * the text, so a plain scoped object needs no explicit call.
 */
#include "common/ScopeTimer.h"

#include <chrono>
#include <cstdio>

#include "common/Log.h"

namespace qxa {

ScopeTimer::ScopeTimer(std::string tag, bool startNow, Clock clock) : m_clock(clock), m_tag(std::move(tag)) {
    if (startNow) Start();
}

ScopeTimer::~ScopeTimer() {
    if (m_running) Stop();
    const std::string text = RecordText();
    if (!text.empty()) xclog::LogQuietly(xclog::info, m_tag.empty() ? text : m_tag + " " + text);
}

void ScopeTimer::Start() {
    m_start = m_clock();
    m_running = true;
}

void ScopeTimer::Stop() {
    m_running = false;
    m_stop = m_clock();
}

std::string ScopeTimer::RecordText() const {
    // A timer neither started nor stopped holds 0 in both fields and gives no text; nor does one
    // restarted without a new Stop.
    if (m_stop <= m_start) return {};
    // Whole microseconds, cut rather than rounded: 1999 ns gives "1 us".
    return std::to_string((m_stop - m_start) / 1000) + " us";
}

uint64_t ScopeTimer::SteadyNanoseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

std::string FormatTimingLine(const std::tm& localTime, uint32_t microseconds, const std::string& threadName,
                             uint64_t threadId, const std::string& tag, const std::string& text) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d.%06u", localTime.tm_hour, localTime.tm_min, localTime.tm_sec,
                  microseconds);
    char id[24];
    std::snprintf(id, sizeof id, "%04llu", static_cast<unsigned long long>(threadId));
    return std::string(stamp) + " [" + (threadName.empty() ? std::string(id) : threadName) + "] " + tag + " " + text;
}

}  // namespace qxa
