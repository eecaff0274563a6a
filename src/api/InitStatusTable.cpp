/*
 * Keeps flag bits and a value for each index and derives readiness from them. Every writer marks
 * its entry as written, but only Set and SetValue raise the highest index, and readers treat
 * entries above that index as absent. A new entry therefore needs one of those two calls before
 * its flags can be seen.
 */
#include "api/InitStatusTable.h"

namespace qxa {

bool InitStatusTable::Set(int index, uint32_t flags, int32_t value) {
    if (!Addressable(index)) return false;
    // Replaces all earlier flags, while SetFlags adds to them.
    m_entries[index] = {flags | kWritten, value};
    Raise(index);
    return true;
}

bool InitStatusTable::SetFlags(int index, uint32_t bits) {
    if (!Addressable(index)) return false;
    m_entries[index].flags |= bits | kWritten;
    return true;
}

bool InitStatusTable::ClearFlags(int index, uint32_t bits) {
    if (!Addressable(index)) return false;
    m_entries[index].flags = (m_entries[index].flags & ~bits) | kWritten;
    return true;
}

bool InitStatusTable::SetValue(int index, int32_t value) {
    if (!Addressable(index)) return false;
    m_entries[index].flags |= kWritten;
    m_entries[index].value = value;
    Raise(index);
    return true;
}

uint32_t InitStatusTable::GetFlags(int index) const {
    if (!Addressable(index) || index > m_highestIndex) return 0;
    return m_entries[index].flags;
}

int32_t InitStatusTable::GetValue(int index) const {
    if (!Addressable(index) || index > m_highestIndex) return -1;
    return m_entries[index].value;
}

bool InitStatusTable::Usable(const Entry& e) {
    const uint32_t need = kWritten | kExpected | kStarted;
    if ((e.flags & need) != need) return false;
    // The condition counts only for conditional entries: flags 7 pass, 15 fail and 31 pass.
    return !(e.flags & kConditional) || (e.flags & kConditionHolds);
}

bool InitStatusTable::IsReady(int index) const {
    if (!Addressable(index) || index > m_highestIndex) return false;
    return Usable(m_entries[index]);
}

bool InitStatusTable::AnyReady(int index) const {
    if (index != -1 && !Addressable(index)) return false;
    // Starts at 1, so entry 0 never counts, even for index -1, which accepts any other entry.
    for (int i = 1; i <= m_highestIndex; ++i) {
        if (index != -1 && i != index) continue;
        const Entry& e = m_entries[i];
        if (e.value == 0 && Usable(e)) return true;
    }
    return false;
}

}  // namespace qxa
