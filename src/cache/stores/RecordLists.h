#pragma once
// Two lists the cache keeps for its users without reading them itself: the
// record list (112-byte records) and the index values of the index request
// (80-byte records). No lock of their own: the cache holds them under its lock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace qxa {

using CListRecord = std::array<uint8_t, 112>;
using CIndexValue = std::array<uint8_t, 80>;

class CListRecords {
public:
    // Appends a copy; its index.
    int32_t AddListRecord(const CListRecord& record);
    int32_t GetListRecordCount() const { return static_cast<int32_t>(m_records.size()); }
    // False, `out` unchanged, for an index below 0 or not below the count.
    bool GetListRecord(int32_t index, CListRecord& out) const;
    std::deque<CListRecord> CopyListRecords() const { return m_records; }
    // Releases the storage too.
    void Clear() { std::deque<CListRecord>().swap(m_records); }

private:
    std::deque<CListRecord> m_records;
};

class CIndexValueList {
public:
    void AddIndexValue(const CIndexValue& value) { m_values.push_back(value); }
    std::size_t Count() const { return m_values.size(); }
    void Clear() { m_values.clear(); }

private:
    std::vector<CIndexValue> m_values;
};

}  // namespace qxa
