/*
 * Appends fixed-size records to a deque and returns copies of them by position, checking the index
 * before `out` is written.
 */
#include "cache/stores/RecordLists.h"

namespace qxa {

int32_t CListRecords::AddListRecord(const CListRecord& record) {
    m_records.push_back(record);
    return static_cast<int32_t>(m_records.size()) - 1;
}

bool CListRecords::GetListRecord(int32_t index, CListRecord& out) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_records.size()) return false;
    out = m_records[static_cast<std::size_t>(index)];
    return true;
}

}  // namespace qxa
