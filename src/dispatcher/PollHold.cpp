/*
 * Decides with two pairs of marks whether polling waits, and logs only the changes between waiting
 * and polling.
 */
#include "dispatcher/PollHold.h"

#include <string>

#include "common/Log.h"

namespace qxa {

namespace {

std::string Waiting(size_t messages, uint64_t bytes) {
    return std::to_string(messages) + " messages (" + std::to_string(bytes) + " bytes) wait for the callback";
}

}  // namespace

bool PollHold::Hold(size_t messages, uint64_t bytes) {
    // Either high mark starts the hold, but both low marks are needed to end it. With the default
    // marks 10000 messages start it, 5000 change nothing, and 2500 end it if the bytes are low
    // too.
    if (!m_held && (messages >= m_marks.highMessages || bytes >= m_marks.highBytes)) {
        m_held = true;
        xclog::LogQuietly(xclog::warning, "Polling held: " + Waiting(messages, bytes));
    } else if (m_held && messages <= m_marks.lowMessages && bytes <= m_marks.lowBytes) {
        m_held = false;
        xclog::LogQuietly(xclog::info, "Polling resumed: " + Waiting(messages, bytes));
    }
    return m_held;
}

}  // namespace qxa
