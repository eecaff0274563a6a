#pragma once
// The main data poll waits while the client's callback lags behind: above the high
// mark of messages (or bytes) waiting for the callback the WorkUp thread stops
// polling, so that the server keeps what it has not sent yet instead of the library
// holding it in memory, and it polls again once the queue is below both low marks.
#include <cstddef>
#include <cstdint>

namespace qxa {

struct PollMarks {
    size_t highMessages = 10000;
    uint64_t highBytes = uint64_t(16) << 20;
    size_t lowMessages = 2500;
    uint64_t lowBytes = uint64_t(4) << 20;
};

class PollHold {
public:
    explicit PollHold(const PollMarks& marks = {}) : m_marks(marks) {}

    // Whether the next poll waits, given what waits for the callback; each change is
    // logged.
    bool Hold(size_t messages, uint64_t bytes);
    bool Held() const { return m_held; }

private:
    const PollMarks m_marks;
    bool m_held = false;
};

}  // namespace qxa
