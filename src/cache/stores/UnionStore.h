#pragma once
// The cache's unions: their records by id, indexed by code, and the table of
// their member clients. No lock of its own: the cache holds it under its lock.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "cache/stores/UnionTable.h"
#include "model/ClientRecord.h"

namespace qxa {

class CUnionStore {
public:
    // Stores the record under the id and re-keys its code; the replaced
    // record, when there was one. The member table is the caller's.
    std::optional<CUnionRecord> PutRecord(uint32_t unionId, const CUnionRecord& record);
    // The union's record (code, name, category).
    std::optional<CUnionRecord> GetUnionCategory(uint32_t unionId) const;
    std::optional<CUnionEntry> GetUnionEntry(uint32_t unionId) const { return table.Get(unionId); }
    bool HasUnions() const { return !table.IsEmpty(); }
    const CUnionRecord* FindRecord(uint32_t unionId) const;
    // The id of the code; 0 when none (a code longer than a union's finds none).
    uint32_t GetUnionByCode(std::string_view code) const;
    std::size_t RecordCount() const { return m_records.size(); }
    const std::map<uint32_t, CUnionRecord>& Records() const { return m_records; }
    // The unions held with that category.
    uint32_t CountCategory(uint8_t category) const;

    CUnionTable table;

    void Clear();

private:
    std::map<uint32_t, CUnionRecord> m_records;
    std::map<std::string, uint32_t, std::less<>> m_byCode;
};

}  // namespace qxa
